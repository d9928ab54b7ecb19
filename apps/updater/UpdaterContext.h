#pragma once
// What the update flow knows of its run: the program folder, the command
// line, the program's name, the update settings and how the run ends.
#include "UpdateSettings.h"

#include <QString>
#include <QStringList>
#include <functional>

class UpdaterContext
{
public:
    static UpdaterContext& instance();

    // Fills the context from the application: program folder from the first
    // argument, its settings, and an end that leaves the event loop with code 0.
    void initFromApplication(const QString& programPath, const QStringList& arguments);

    QString programFolder;   // absolute, without trailing "/"
    QStringList arguments;   // the updater's own command line, its path first
    QString applicationName; // the updater's executable name without extension
    UpdateSettings settings;
    // Ends the run; called once the main program has been started.
    std::function<void(int)> exit;
    // Tells the user that the run could not do what it is for (the main
    // program is missing or did not start): stderr and a message box.
    std::function<void(const QString&)> report;
    // A request that shows no progress for this long is aborted, so the main
    // program always starts.
    int stallTimeoutMs = 30000;
    // Whatever the server sends, the list check and the downloads end within
    // these times and sizes; past them the run goes on as when the server
    // cannot be reached.
    int listDeadlineMs = 120000;
    int downloadDeadlineMs = 30 * 60 * 1000;
    qint64 listLimitBytes = 4 * 1024 * 1024;
    qint64 fileLimitBytes = qint64(2) * 1024 * 1024 * 1024;
    // A list check that takes longer than this shows its window, so that a
    // silent server does not look like a program that does nothing.
    int checkNoticeDelayMs = 1000;
};

// Makes the logo and the translation catalogues of the updater reachable.
void initUpdaterResources();
