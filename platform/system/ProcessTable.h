#pragma once
// The running processes of this machine, read from /proc, and ending one.
#include <QList>
#include <QString>

class ProcessTable
{
public:
    struct Entry
    {
        qint64 pid = 0;
        QString name; // executable file name, without its folder
    };

    // A snapshot of the running processes, in ascending pid order.
    static QList<Entry> snapshot();

    // The first process of the snapshot whose executable name equals name,
    // compared without regard to case; a trailing ".exe" on name is ignored,
    // so callers may use the program's Windows name. 0 when none matches.
    static qint64 findByName(const QString& name);

    // Ends a process (SIGTERM, then SIGKILL if it is still there after
    // graceMs milliseconds). True when the process is gone afterwards.
    static bool terminate(qint64 pid, int graceMs = 1000);

    // Ends the first process named name (see findByName). Does nothing for an
    // empty name. True when a process was ended.
    static bool terminateByName(const QString& name, int graceMs = 1000);
};
