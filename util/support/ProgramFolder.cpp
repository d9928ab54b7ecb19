/*
 * Answers with the override folder if one is set, else with the application's directory; a mutex
 * guards the override.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <mutex>

namespace {
std::mutex& folderMutex()
{
    static std::mutex mutex;
    return mutex;
}
QString& folderOverride()
{
    // Built at the first call, whichever code calls first.
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder::path()
{
    {
        std::lock_guard<std::mutex> lock(folderMutex());
        if (!folderOverride().isEmpty()) {
            return folderOverride();
        }
    }
    return QCoreApplication::applicationDirPath();
}

void ProgramFolder::setPath(const QString& folder)
{
    std::lock_guard<std::mutex> lock(folderMutex());
    folderOverride() = folder;
}
