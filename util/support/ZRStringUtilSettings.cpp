// ZRStringUtil: the main settings file, style sheets, folder copy and animation.
#include "Animation.h"
#include "ProgramFolder.h"
#include "UtilLog.h"
#include "ZRStringUtil.h"

#include <osgEarth/FileUtils>

#include <QApplication>
#include <QDir>
#include <QEasingCurve>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QtGlobal>

namespace {

// The application name has to be set before the first settings access, since it decides which file
// is used. The match may stand anywhere in the name but is case-sensitive: "pro" does not count.
bool isProEdition()
{
    return QCoreApplication::applicationName().contains(QLatin1String("Pro"), Qt::CaseSensitive);
}

QVariant readValue(const QString& key, const QVariant& defaultValue)
{
    // A fresh object for each read keeps no state between calls. Values from an INI file may come
    // back as strings, which is why the typed getters convert the result.
    QSettings settings(ZRStringUtil::settingsFilePath(), QSettings::IniFormat);
    return settings.value(key, defaultValue);
}

void writeValue(const QString& key, const QVariant& value)
{
    QSettings settings(ZRStringUtil::settingsFilePath(), QSettings::IniFormat);
    // The object goes out of scope right after this, and its destructor hands the change on to the
    // file, so no explicit sync is needed.
    settings.setValue(key, value);
}

// Copies one file so that the target never mixes old and new content: the
// data goes to a fresh temporary beside the target, which then takes the
// target's place in one rename (there is never a moment without the file),
// and a replaced target keeps its mode.
bool copyOneFile(const QString& from, const QString& to, bool overwrite)
{
    if (QFileInfo::exists(to) && !overwrite) {
        // An existing target is left as it is.
        return true;
    }
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray data = source.readAll();
    // After a read error readAll returns just the bytes it got, and an empty result is also normal
    // for an empty file. Only the error state tells them apart; without this test a cut-off copy
    // could replace a good target.
    if (source.error() != QFileDevice::NoError) {
        return false;
    }
    return osgEarth::saveFileContents(to, data);
}

} // namespace

ZRStringUtil::ZRStringUtil() : QObject(nullptr) {}

QString ZRStringUtil::settingsFilePath()
{
    const QString suffix = isProEdition() ? QStringLiteral("_pro") : QString();
    return ProgramFolder::path() + QLatin1String("/config") + suffix + QLatin1String(".ini");
}

int ZRStringUtil::getCurID()
{
    // A stored value that is not a number also gives 0, the same as a missing key.
    return readValue(QStringLiteral("curID"), 0).toInt();
}

void ZRStringUtil::setCurID(int id)
{
    writeValue(QStringLiteral("curID"), id);
}

QString ZRStringUtil::getLanguageName()
{
    // On a system with the locale de_DE and no stored name this gives ":/lang/de_DE".
    return readValue(QStringLiteral("lang/filename"), QStringLiteral(":/lang/") + QLocale::system().name()).toString();
}

void ZRStringUtil::setLanguageName(const QString& name)
{
    writeValue(QStringLiteral("lang/filename"), name);
}

bool ZRStringUtil::isChinese()
{
    // The answer comes from the configured file name, not from the installed translator, so it
    // changes as soon as setLanguageName has stored another path.
    return getLanguageName().contains(QLatin1String("zh_CN"), Qt::CaseSensitive);
}

QString ZRStringUtil::getSkinName()
{
    return readValue(QStringLiteral("skin_name"), QStringLiteral(":/skin/1")).toString();
}

void ZRStringUtil::setSkinName(const QString& name)
{
    writeValue(QStringLiteral("skin_name"), name);
}

QString ZRStringUtil::getStyleName()
{
    // The edition only picks the fallback; a stored style name wins in both editions.
    const QString fallback = isProEdition() ? QStringLiteral("quorvia4") : QStringLiteral("quorvia1");
    return readValue(QStringLiteral("style_name"), fallback).toString();
}

void ZRStringUtil::setStyleName(const QString& name)
{
    writeValue(QStringLiteral("style_name"), name);
}

QVariant ZRStringUtil::getSettingVal(const QString& key, const QVariant& defaultValue)
{
    return readValue(key, defaultValue);
}

void ZRStringUtil::setSettingVal(const QString& key, const QVariant& value)
{
    writeValue(key, value);
}

void ZRStringUtil::setStyle(const QString& name)
{
    QFile file(QStringLiteral(":/qss/") + name);
    // Stays empty if the resource cannot be opened. The empty text is still applied below, which
    // removes the style sheet set before.
    QString text;
    if (file.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(file.readAll());
        file.close();
    } else {
        qCWarning(lcSupport, "Unable to open qss");
    }
    // The cast gives null when there is no application object or it has no widgets, and the call
    // then changes nothing.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setStyleSheet(text);
    }
}

bool ZRStringUtil::copyDirectoryFiles(const QString& fromDir, const QString& toDir, bool coverFileIfExist)
{
    const QDir sourceDir(fromDir);
    QDir targetDir(toDir);
    // mkpath also makes missing parent folders, so a deep target path can be given at once.
    if (!targetDir.exists() && !targetDir.mkpath(targetDir.absolutePath())) {
        return false;
    }
    const QFileInfoList entries = sourceDir.entryInfoList();
    for (const QFileInfo& entry : entries) {
        // The default listing includes these two entries. Following "." would copy the folder into
        // itself without end, and ".." would climb out of the source.
        if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String("..")) {
            continue;
        }
        const QString target = targetDir.filePath(entry.fileName());
        if (entry.isDir()) {
            if (!copyDirectoryFiles(entry.filePath(), target, coverFileIfExist)) {
                return false;
            }
        } else if (!copyOneFile(entry.filePath(), target, coverFileIfExist)) {
            return false;
        }
    }
    return true;
}

void ZRStringUtil::animate(QObject* target, const QByteArray& propertyName, const QVariant& startValue,
                           const QVariant& endValue, int duration, int loopCount)
{
    auto* animation = new Animation(target, propertyName);
    animation->setEasingCurve(QEasingCurve::OutQuart);
    animation->setStartValue(startValue);
    animation->setEndValue(endValue);
    animation->setDuration(duration);
    animation->setLoopCount(loopCount);
    // The animation has no parent: it frees itself once it has stopped.
    QObject::connect(animation, &QAbstractAnimation::stateChanged, animation,
                     [animation](QAbstractAnimation::State newState, QAbstractAnimation::State) {
                         if (newState == QAbstractAnimation::Stopped) {
                             // The handler runs inside a signal of the animation itself, so
                             // deletion has to wait for the event loop; a direct delete would
                             // destroy the sender during its own call.
                             animation->deleteLater();
                         }
                     });
    // Starting comes last because an animation of zero duration can stop within this call, and the
    // handler must be connected by then. KeepWhenStopped leaves the deletion to that handler
    // alone.
    animation->start(QAbstractAnimation::KeepWhenStopped);
}
