// The Quorvia host program: opens the main window on a map document, the
// bundled default map when none is given.
#include "HostPaths.h"
#include "MainWindow.h"
#include "ZRStringUtil.h"

#include <osgEarth/LogNotifyHandler>
#include <osgEarth/Registry>

#include <QApplication>
#include <QCommandLineParser>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // One log: OpenSceneGraph's and the engine's messages go to Qt's logging
    // categories beside the libraries' own ("quorvia.*", QT_LOGGING_RULES).
    osgEarth::LogNotifyHandler::install();
    QApplication::setApplicationName("Quorvia");
    QApplication::setOrganizationName("Quorvia");
    QApplication::setApplicationVersion(MainWindow::programVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription("Quorvia 3D globe GIS editor");
    parser.addHelpOption();
    parser.addPositionalArgument("document", "Map document (*.earth) to open.");
    // Read by the flight monitors themselves; declared so the parser accepts them.
    parser.addOption(
        {"csvpath", "Flights replay this flight log instead of listening (write it as --csvpath=FILE).", "file"});
    parser.addOption({"csv", "Flights write a flight log."});
    parser.addOption({"jsbsim", "Flights start the flight-dynamics program."});
    parser.addOption({"udpserver", "Flights start the pose sender."});
    parser.process(app);

    // GDAL's block cache: "RasterCacheMB" of the main settings file.
    bool ok = false;
    const unsigned cacheMB = ZRStringUtil::getSettingVal("RasterCacheMB").toUInt(&ok);
    osgEarth::Registry::setRasterCacheSizeMB(ok && cacheMB > 0 ? cacheMB : osgEarth::Registry::DEFAULT_RASTER_CACHE_MB);

    const QString programDir = QApplication::applicationDirPath();
    HostPaths::installPluginPath(programDir);

    const QStringList args = parser.positionalArguments();
    MainWindow window;
    const QString document = args.isEmpty() ? HostPaths::defaultMap(programDir) : args.first();
    QString error;
    if (!window.openDocument(document, &error)) {
        window.statusBar()->showMessage(QApplication::translate("main", "Can not open %1: %2").arg(document, error));
    }
    window.show();
    return app.exec();
}
