/*
 * Derives a test map from the bundled one by text replacement and writes it to the given folder.
 * An empty string is returned when either file cannot be opened, so callers should check the path.
 */
#include "AnnotatedMap.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

namespace quorvia_test {

QString writeAnnotatedMap(const QString& folder)
{
    QFile demo(dataDir() + "/demo_en_offline.earth");
    if (!demo.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QString text = QString::fromUtf8(demo.readAll());
    // The copy lies in another folder, where the relative imagery path would no longer resolve.
    text.replace("<url>bluemarble.vrt</url>", "<url>" + dataDir() + "/bluemarble.vrt</url>");
    const QString block = R"(
    <annotations>
        <feature>
            <name>area</name>
            <srs>wgs84</srs>
            <geometry>POLYGON((95 15 300000,125 15 300000,125 45 300000,95 45 300000))</geometry>
            <style type="text/css">fill:#ff00ff;altitude-clamping:none;</style>
        </feature>
        <place>
            <text>mark</text>
            <position><long>0</long><lat>0</lat><alt>0</alt></position>
        </place>
    </annotations>
</map>)";
    // The block ends with its own closing tag, so replacing the old one keeps the document well
    // formed.
    text.replace("</map>", block);
    const QString path = QDir(folder).filePath("annotated.earth");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        return QString();
    }
    out.write(text.toUtf8());
    return path;
}

} // namespace quorvia_test
