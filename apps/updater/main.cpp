// Quorvia_selector: brings the installation up to date, then starts the main
// program with the map document it was given.
#include "UpdateFlow.h"
#include "UpdaterContext.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    const QString programPath = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString();
    const QString programFolder = QFileInfo(programPath).absolutePath();
    QCoreApplication::addLibraryPath(programFolder + QStringLiteral("/plugins"));
    QCoreApplication::addLibraryPath(programFolder);
    QApplication app(argc, argv);
    // The run ends only once the main program was started: the list's
    // window closing by itself is no reason to quit.
    app.setQuitOnLastWindowClosed(false);
    initUpdaterResources();

    QTranslator translator;
    if (translator.load(QStringLiteral(":/lang/") + QLocale::system().name()))
        app.installTranslator(&translator);

    UpdaterContext::instance().initFromApplication(programPath, app.arguments());
    checkForUpdates(UpdaterContext::instance().programFolder);
    return app.exec();
}
