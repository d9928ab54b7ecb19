/*
 * Finds a companion program, starts it as a child process and ends it again. A program is looked
 * for in the program folder first and then, if allowed, on the PATH; a failed search or start
 * gives null, so callers can run without it. Calls go through instance(), which prefers a launcher
 * set by setInstance over the built-in one.
 */
#include "CompanionLauncher.h"

#include "ProcessTable.h"
#include "ProgramFolder.h"
#include "UtilLog.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

int killProcess(const std::wstring& name)
{
    return ProcessTable::terminateByName(QString::fromStdWString(name)) ? 1 : 0;
}

namespace {
// Returns a reference so that setInstance can write through it; being local, the static exists
// before its first use.
CompanionLauncher*& current()
{
    static CompanionLauncher* launcher = nullptr;
    return launcher;
}
} // namespace

CompanionLauncher::~CompanionLauncher() = default;

bool CompanionLauncher::terminateStale(const QString& name)
{
    return killProcess(name.toStdWString()) != 0;
}

QString CompanionLauncher::platformName(const QString& name)
{
#ifdef Q_OS_WIN
    return name;
#else
    return name.endsWith(".exe", Qt::CaseInsensitive) ? name.left(name.size() - 4) : name;
#endif
}

QProcess* CompanionLauncher::start(const QString& name, const QStringList& arguments, QIODevice::OpenMode mode,
                                   bool searchPath)
{
    const QString file = platformName(name);
    QString program = ProgramFolder::path() + "/" + file;
    const QFileInfo info(program);
    // A folder or a file without execute permission counts as missing.
    if (!info.isFile() || !info.isExecutable()) {
        program = searchPath ? QStandardPaths::findExecutable(file) : QString();
    }
    if (program.isEmpty()) {
        qCInfo(lcFlight) << "flight companion" << file << "not found; running without it";
        return nullptr;
    }
    auto* process = new QProcess;
    process->setWorkingDirectory(QFileInfo(program).absolutePath());
    process->start(program, arguments, mode);
    // Blocks the calling thread for up to three seconds. On failure the process is deleted here,
    // leaving the caller nothing to free.
    if (!process->waitForStarted(3000)) {
        qCWarning(lcFlight) << "flight companion" << program << "did not start:" << process->errorString();
        delete process;
        return nullptr;
    }
    return process;
}

void CompanionLauncher::stop(QProcess* process)
{
    if (!process) {
        return;
    }
    // Kills the program rather than asking it to quit.
    process->close();
    delete process;
}

CompanionLauncher* CompanionLauncher::instance()
{
    static CompanionLauncher fallback;
    // The replacement is a plain pointer: reset it with null before that launcher is destroyed.
    return current() ? current() : &fallback;
}

void CompanionLauncher::setInstance(CompanionLauncher* launcher)
{
    current() = launcher;
}
