/*
 * Fills the process-wide context and gives it its default ways to report a failure and to end the
 * run. The program folder is set before the settings load, because it locates their ini file.
 */
#include "UpdaterContext.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <cstdio>

UpdaterContext& UpdaterContext::instance()
{
    static UpdaterContext context;
    return context;
}

void UpdaterContext::initFromApplication(const QString& programPath, const QStringList& args)
{
    programFolder = QFileInfo(programPath).absolutePath();
    arguments = args;
    applicationName = QCoreApplication::applicationName();
    settings = UpdateSettings::load(programFolder);
    report = [](const QString& message) {
        // Written first, since the message box blocks until the user closes it.
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        QMessageBox::critical(nullptr, QApplication::translate("DownLoadFile", "Automatic updates"), message);
    };
    // Queued, so an end reached before the event loop runs still ends it.
    exit = [](int code) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    };
}

void initUpdaterResources()
{
    // Q_INIT_RESOURCE declares a function, so this one must stay outside any namespace to link.
    Q_INIT_RESOURCE(updater);
    Q_INIT_RESOURCE(updater_lang);
}
