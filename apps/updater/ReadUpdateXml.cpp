/*
 * Walks the list with Qt's DOM and turns each node under the root's first child into one entry, in
 * document order.
 */
#include "ReadUpdateXml.h"

#include <QDomDocument>
#include <QFile>

UpdateList readUpdateXml(const QString& path)
{
    UpdateList entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return entries;
    // The first child node of the root, whatever its kind, holds the files.
    const QDomNode files = doc.documentElement().firstChild();
    for (QDomNode node = files.firstChild(); !node.isNull(); node = node.nextSibling()) {
        UpdateEntry entry;
        // Tags may come in any order; a repeated one overwrites the earlier text, and unknown ones
        // are ignored.
        for (QDomElement field = node.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
            const QString tag = field.tagName();
            if (tag == QLatin1String("name"))
                entry.name = field.text();
            else if (tag == QLatin1String("md5"))
                entry.md5 = field.text();
            else if (tag == QLatin1String("path"))
                entry.path = field.text();
            else if (tag == QLatin1String("netPath"))
                entry.netPath = field.text();
        }
        // Even a comment node adds an entry, an empty one that isSafeEntry later rejects.
        entries.append(entry);
    }
    return entries;
}
