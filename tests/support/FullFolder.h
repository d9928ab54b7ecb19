#pragma once
// A folder on a small file system of its own (a tmpfs the test mounts, as
// root may) that can be filled up, so that writes into it meet a full disk.
// Where mounting is refused (an unprivileged run, a sandbox) mounted() is
// false and why() says so: the test skips.
#include <QString>
#include <QTemporaryDir>

namespace quorvia_test {

class FullFolder
{
public:
    FullFolder();
    ~FullFolder();
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    bool mounted() const { return mounted_; }
    const QString& why() const { return why_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // Fills the file system so that at most keepFree bytes (rounded to whole
    // pages) stay free; true when it is full to that point.
    bool fill(qint64 keepFree = 0);

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

} // namespace quorvia_test
