/*
 * Turns updater.ini into one address and two absolute paths, so later code depends on neither the
 * ini format nor the working directory. Loading rejects nothing; hasServer decides afterwards
 * whether the address is usable.
 */
#include "UpdateSettings.h"

#include <QDir>
#include <QSettings>
#include <QUrl>

namespace {

QString resolve(const QString& programFolder, const QString& file)
{
    // Without this an unset key would resolve to the program folder, and empty could no longer
    // mean none.
    if (file.isEmpty())
        return QString();
    return QDir(programFolder).absoluteFilePath(file);
}

} // namespace

UpdateSettings UpdateSettings::load(const QString& programFolder)
{
    QSettings ini(programFolder + QStringLiteral("/updater.ini"), QSettings::IniFormat);
    UpdateSettings settings;
    settings.server = ini.value(QStringLiteral("Update/server")).toString().trimmed();
    while (settings.server.endsWith(QLatin1Char('/')))
        settings.server.chop(1);
    settings.publicKeyFile = resolve(programFolder, ini.value(QStringLiteral("Update/publicKey")).toString());
    settings.caFile = resolve(programFolder, ini.value(QStringLiteral("Update/caFile")).toString());
    return settings;
}

bool UpdateSettings::hasServer() const
{
    const QUrl url(server, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}
