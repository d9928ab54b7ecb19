/*
 * Works from the numbered folders of /proc, without any state between calls. A name is resolved to
 * a pid through a fresh snapshot, and ending a process means signalling it and polling until it is
 * gone.
 */
#include "ProcessTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <sys/types.h>

namespace {

QString executableName(const QString& procDir)
{
    // The link to the executable names it in full; /proc/<pid>/comm is cut at
    // 15 characters but readable for every process.
    const QString exe = QFileInfo(procDir + "/exe").symLinkTarget();
    if (!exe.isEmpty()) {
        return QFileInfo(exe).fileName();
    }
    QFile comm(procDir + "/comm");
    if (comm.open(QIODevice::ReadOnly)) {
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    return QString();
}

// Signal 0 delivers nothing and only tests whether the pid can be signalled. A process this user
// may not signal therefore counts as not alive, and terminate gives false for it.
bool alive(qint64 pid)
{
    // A zombie has ended; its parent has not collected it yet. We never reap
    // it ourselves: the parent (QProcess, say) must see its exit.
    if (::kill(pid_t(pid), 0) != 0) {
        return false;
    }
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray s = stat.readAll();
        // The name in parentheses may itself contain spaces or a parenthesis, so the last one is
        // sought. In "12 (sh) Z 1" it is at index 6 and the state at index 8.
        const int close = s.lastIndexOf(')');
        if (close > 0 && close + 2 < s.size() && s.at(close + 2) == 'Z') {
            return false;
        }
    }
    return true;
}

} // namespace

QList<ProcessTable::Entry> ProcessTable::snapshot()
{
    QList<Entry> entries;
    const QStringList dirs = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& d : dirs) {
        bool ok = false;
        const qint64 pid = d.toLongLong(&ok);
        if (!ok) {
            continue;
        }
        const QString name = executableName("/proc/" + d);
        // A process that ended after the folder was listed has no readable name and is left out.
        if (!name.isEmpty()) {
            entries.append({pid, name});
        }
    }
    // The folder list is sorted as text, which puts "10" before "9".
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.pid < b.pid; });
    return entries;
}

qint64 ProcessTable::findByName(const QString& name)
{
    QString wanted = name;
    if (wanted.endsWith(".exe", Qt::CaseInsensitive)) {
        wanted.chop(4);
    }
    if (wanted.isEmpty()) {
        return 0;
    }
    for (const Entry& e : snapshot()) {
        // Both forms are tried: "tool.exe" matches a process called tool as well as one really
        // called tool.exe.
        if (e.name.compare(wanted, Qt::CaseInsensitive) == 0 || e.name.compare(name, Qt::CaseInsensitive) == 0) {
            return e.pid;
        }
    }
    return 0;
}

bool ProcessTable::terminate(qint64 pid, int graceMs)
{
    // To kill, zero and negative numbers mean process groups, so they must not get through.
    if (pid <= 0 || !alive(pid)) {
        return false;
    }
    ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer t;
    t.start();
    while (alive(pid) && t.elapsed() < graceMs) {
        QThread::msleep(10);
    }
    if (alive(pid)) {
        ::kill(pid_t(pid), SIGKILL);
        // SIGKILL takes effect with a delay too, so up to another second is spent waiting.
        t.restart();
        while (alive(pid) && t.elapsed() < 1000) {
            QThread::msleep(10);
        }
    }
    return !alive(pid);
}

bool ProcessTable::terminateByName(const QString& name, int graceMs)
{
    if (name.isEmpty()) {
        return false;
    }
    const qint64 pid = findByName(name);
    return pid != 0 && terminate(pid, graceMs);
}
