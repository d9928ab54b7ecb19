// Posecaster: broadcasts the pose records of one simulated aircraft.
#include "MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTextCodec>
#include <QTranslator>

// Adds the plugin folders before the application object exists, since Qt may already load its
// platform plugin while constructing it. The English translator is installed before the window is
// built, so that texts translated during its construction come out right, and the event loop's
// result becomes the exit code.
int main(int argc, char* argv[])
{
    if (argc > 0) {
        const QString folder = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
        QCoreApplication::addLibraryPath(folder + QStringLiteral("/plugins"));
        QCoreApplication::addLibraryPath(folder);
    }
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // English texts unless the system speaks Chinese.
    Q_INIT_RESOURCE(posecaster_lang);
    QTranslator english;
    if (QLocale::system().language() != QLocale::Chinese && english.load(QStringLiteral(":/lang/posecaster_en.qm"))) {
        app.installTranslator(&english);
    }
    posecaster::MainWindow window;
    window.show();
    return app.exec();
}
