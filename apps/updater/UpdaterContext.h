#pragma once
// What the update flow knows of its run: the program folder, the command
// line, the program's name, the update settings and how the run ends.
#include "UpdateSettings.h"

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
    // A request that shows no progress for this long is aborted, so the main
    // program always starts.
    int stallTimeoutMs = 30000;
};

// Makes the logo and the translation catalogues of the updater reachable.
void initUpdaterResources();
