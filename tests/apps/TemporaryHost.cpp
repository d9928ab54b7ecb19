/*
 * Moves the native user-scope QSettings path to a given folder and back to ~/.config; dir is
 * declared before _settings, which needs its path.
 */
#include "TemporaryHost.h"

#include <QDir>
#include <QSettings>

TemporaryHost::SettingsAway::SettingsAway(const QString& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

TemporaryHost::SettingsAway::~SettingsAway()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::homePath() + "/.config");
}

TemporaryHost::TemporaryHost() : _settings(dir.path() + "/settings") {}
