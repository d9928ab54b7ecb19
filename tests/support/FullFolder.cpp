/*
 * Mounts a small tmpfs over a temporary folder and fills it until a write fails for lack of space.
 * The constructor records why it could not mount, and fill() does nothing without a mount.
 */
#include "FullFolder.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace quorvia_test {

FullFolder::FullFolder()
{
    if (!dir_.isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray where = QFile::encodeName(dir_.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0) {
        why_ = QStringLiteral("mounting a small tmpfs was refused: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mounted_ = true;
}

FullFolder::~FullFolder()
{
    // This runs before dir_ is destroyed, so the temporary folder is bare again when it is
    // removed. MNT_DETACH lets the unmount succeed even with files still open.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

bool FullFolder::fill(qint64 keepFree)
{
    if (!mounted_)
        return false;
    // A spare file holds the room to keep while the filler takes the rest.
    const QByteArray spare = QFile::encodeName(filePath(QStringLiteral("spare.fill")));
    const QByteArray filler = QFile::encodeName(filePath(QStringLiteral("filler.fill")));
    const QByteArray block(4096, 'f');
    const int s = ::open(spare.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (s < 0)
        return false;
    bool ok = true;
    // Whole blocks are written, so keeping 5000 bytes takes two of them, or 8192 bytes.
    for (qint64 n = 0; n < keepFree && ok; n += block.size())
        ok = ::write(s, block.constData(), size_t(block.size())) == block.size();
    ::close(s);
    const int f = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (f < 0 || !ok)
        return false;
    ssize_t n = 0;
    while ((n = ::write(f, block.constData(), size_t(block.size()))) > 0) {
    }
    // Any other error means the filler stopped early. Removing the spare file comes last, as that
    // frees the room to keep.
    const bool full = n < 0 && errno == ENOSPC;
    ::close(f);
    return full && ::unlink(spare.constData()) == 0;
}

} // namespace quorvia_test
