/*
 * Asks the kernel through uname and the desktop through QDesktopServices, keeping no state.
 */
#include "SystemInfo.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <sys/utsname.h>

QString SystemInfo::nativeArchitecture()
{
    struct utsname u;
    if (::uname(&u) != 0) {
        return QString();
    }
    return QString::fromLatin1(u.machine);
}

bool SystemInfo::isNative64Bit()
{
    const QString arch = nativeArchitecture();
    // s390x is 64-bit without saying so in its name; a failed uname gives an empty name and so
    // false.
    return arch.contains("64") || arch == "s390x";
}

bool SystemInfo::shellOpen(const QString& pathOrUrl)
{
    if (pathOrUrl.isEmpty()) {
        return false;
    }
    // An existing path wins over URL parsing and is made absolute, because a file URL carries no
    // working directory.
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                                                  : QUrl(pathOrUrl, QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}
