// Posecaster: broadcasts the pose records of one simulated aircraft.
#include "MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextCodec>

int main(int argc, char* argv[])
{
    if (argc > 0) {
        const QString folder = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
        QCoreApplication::addLibraryPath(folder + QStringLiteral("/plugins"));
        QCoreApplication::addLibraryPath(folder);
    }
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    posecaster::MainWindow window;
    window.show();
    return app.exec();
}
