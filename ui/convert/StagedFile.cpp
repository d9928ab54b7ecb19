#include "StagedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

StagedFile::StagedFile(const QString& target) : goal(target)
{
    const QFileInfo out(target);
    const QString suffix = out.suffix().isEmpty() ? QString() : "." + out.suffix();
    const QString chars = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString tag;
        for (int i = 0; i < 6; ++i)
            tag += chars[QRandomGenerator::global()->bounded(chars.size())];
        const QString name = out.absolutePath() + "/." + out.completeBaseName() + "-" + tag + suffix;
        // NewOnly never opens an existing file; the new file gets the default
        // permissions less the umask, like any file the program writes.
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            staged = name;
            return;
        }
        if (file.error() != QFileDevice::OpenError || QFileInfo::exists(name) == false)
            return; // not a name clash: the folder cannot take the file
    }
}

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::commit()
{
    if (staged.isEmpty())
        return false;
    const bool moved = std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(goal).constData()) == 0;
    if (!moved)
        QFile::remove(staged);
    staged.clear();
    return moved;
}

bool StagedFile::finish(bool ok, bool stopped)
{
    if (!ok || (stopped && QFileInfo::exists(goal))) {
        discard();
        return true;
    }
    return commit();
}

void StagedFile::discard()
{
    if (!staged.isEmpty())
        QFile::remove(staged);
    staged.clear();
}
