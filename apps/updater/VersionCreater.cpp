/*
 * Builds an update list in memory from files on disk. createDocument sets up the empty tree,
 * addDirectory walks a folder recursively and passes its files to addFile, and addFile appends one
 * element for each file it can read. Without createDocument first, files are only logged and
 * dropped. Paths are cut and compared as plain strings, so folders must be given with the install
 * root spelled exactly as it is stored.
 */
#include "VersionCreater.h"

#include "UpdateFlow.h"
#include "UpdaterLog.h"
#include "VersionCreaterPrivate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

VersionCreaterPrivate* privatePart(VersionBasePrivate* d)
{
    // The cast is unchecked; it holds because the constructor hands the base a
    // VersionCreaterPrivate.
    return static_cast<VersionCreaterPrivate*>(d);
}

void appendText(QDomDocument& doc, QDomElement& parent, const QString& tag, const QString& text)
{
    QDomElement element = doc.createElement(tag);
    // A text node is escaped on saving, so a file name containing "&" still gives well-formed XML.
    element.appendChild(doc.createTextNode(text));
    parent.appendChild(element);
}

} // namespace

VersionCreater::VersionCreater(const QString& installRoot, QObject* parent)
    : VersionBase(new VersionCreaterPrivate, parent)
{
    privatePart(d_ptr)->installRoot_ = installRoot.isEmpty() ? getInstallRootPath() : installRoot;
}

const QStringList& VersionCreater::dataFolders()
{
    static const QStringList folders = {QStringLiteral("dem"),    QStringLiteral("gdal"),    QStringLiteral("images"),
                                        QStringLiteral("models"), QStringLiteral("samples"), QStringLiteral("shaders"),
                                        QStringLiteral("shps"),   QStringLiteral("splat"),   QStringLiteral("system")};
    return folders;
}

void VersionCreater::createDocument()
{
    auto& doc = d_ptr->pDocument_;
    // A second call drops the earlier tree and starts an empty list; both element handles must
    // then be set again, as below.
    doc = std::make_unique<QDomDocument>();
    doc->appendChild(
        doc->createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    d_ptr->update_ = doc->createElement(QStringLiteral("update"));
    doc->appendChild(d_ptr->update_);
    d_ptr->files_ = doc->createElement(QStringLiteral("files"));
    d_ptr->update_.appendChild(d_ptr->files_);
}

void VersionCreater::addDirectory(const QString& folder)
{
    const QDir dir(folder);
    // Sorting makes the list's order independent of the file system. Hidden files are left out,
    // and a folder that does not exist simply adds nothing.
    const auto files = dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files)
        addFile(folder + QLatin1Char('/') + info.fileName(), info.fileName());

    // The filter applies only directly below data: with root "/opt/q", "/opt/q/data/tmp" is
    // skipped but "/opt/q/data/dem/tmp" is entered. A trailing "/" on the folder would defeat this
    // comparison.
    const bool dataFolder = folder == privatePart(d_ptr)->installRoot_ + QStringLiteral("/data");
    const auto folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : folders) {
        if (dataFolder && !dataFolders().contains(info.fileName()))
            continue;
        addDirectory(folder + QLatin1Char('/') + info.fileName());
    }
}

void VersionCreater::addFile(const QString& filePath, const QString& fileName)
{
    if (!d_ptr->pDocument_) {
        qCWarning(lcUpdater) << "pDocument_ is null!";
        return;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUpdater) << "can't open file:" << filePath;
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QString path = filePath;
    // With root "/opt/q", "/opt/q/bin_64/a.dll" becomes "bin_64/a.dll"; a file outside the root
    // keeps its full path.
    path.remove(privatePart(d_ptr)->installRoot_ + QLatin1Char('/'), Qt::CaseSensitive);

    QDomDocument& doc = *d_ptr->pDocument_;
    QDomElement element = doc.createElement(QStringLiteral("file"));
    appendText(doc, element, QStringLiteral("name"), fileName);
    appendText(doc, element, QStringLiteral("path"), path);
    appendText(doc, element, QStringLiteral("netPath"), filePath);
    appendText(doc, element, QStringLiteral("md5"),
               QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    // Local time in 24-hour form, cut to the minute: two changes within one minute differ only in
    // their digest.
    appendText(doc, element, QStringLiteral("lastModify"),
               QFileInfo(filePath).lastModified().toString(QStringLiteral("yyyy-MM-dd,hh:mm")));
    d_ptr->files_.appendChild(element);
}
