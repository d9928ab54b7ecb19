#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex& folderMutex()
{
    static QMutex mutex;
    return mutex;
}
QString& folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder::path()
{
    {
        QMutexLocker lock(&folderMutex());
        if (!folderOverride().isEmpty()) {
            return folderOverride();
        }
    }
    return QCoreApplication::applicationDirPath();
}

void ProgramFolder::setPath(const QString& folder)
{
    QMutexLocker lock(&folderMutex());
    folderOverride() = folder;
}
