#pragma once
// Starts and ends the companion programs of the flight monitors (the
// flight-dynamics program and the pose sender). The monitors reach it through
// instance(), which tests may replace with a launcher that only records.
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <string>

class QProcess;

// Ends the first running process whose executable name equals name (without
// regard to case, a trailing ".exe" ignored). Non-zero when one was ended.
int killProcess(const std::wstring& name);

class CompanionLauncher
{
public:
    virtual ~CompanionLauncher();

    // Ends a stale copy of the program left running by an earlier session.
    virtual bool terminateStale(const QString& name);

    // Starts the program named by its Windows file name ("JSBSim.exe") under
    // its name on this platform, taken from the program folder or, when
    // searchPath is set, from the PATH. Null when it is missing or does not
    // start; the caller owns the process.
    virtual QProcess* start(const QString& name, const QStringList& arguments, QIODevice::OpenMode mode,
                            bool searchPath);

    // Closes the process (which ends the program) and deletes it.
    virtual void stop(QProcess* process);

    // The program file name on this platform: name without a trailing ".exe".
    static QString platformName(const QString& name);

    static CompanionLauncher* instance();
    // Replaces the launcher (null restores the default); the caller keeps ownership.
    static void setInstance(CompanionLauncher* launcher);
};
