#pragma once
// Static services for the main settings file ("config.ini", or "config_pro.ini"
// for the Pro edition, beside the program), the interface language, the
// current-tool id, style sheets and the translation of interface words.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;

class ZRStringUtil : public QObject
{
    Q_OBJECT
public:
    ZRStringUtil();

    // Path of the main settings file: program folder + "/config" + ("_pro" when the
    // application name contains "Pro") + ".ini".
    static QString settingsFilePath();

    // Id of the interactive mode that owns the mouse on the globe ("curID", default 0).
    static int getCurID();
    static void setCurID(int id);

    // Translation file path ("lang/filename", default ":/lang/" + system locale name).
    static QString getLanguageName();
    static void setLanguageName(const QString& name);
    static bool isChinese();

    static QString getSkinName();
    static void setSkinName(const QString& name);

    static QString getStyleName();
    static void setStyleName(const QString& name);

    static QVariant getSettingVal(const QString& key, const QVariant& defaultValue = QVariant());
    static void setSettingVal(const QString& key, const QVariant& value);

    // Makes the style sheet resource ":/qss/" + name the application's style sheet.
    static void setStyle(const QString& name);

    // Translation chains: a text equal to a key of a table is offered to the
    // installed translator; any other text comes back unchanged.
    static QString getBarTranslate(const QString& text);
    static QString getBarTranslate0(const QString& text);
    static QString getBarTranslate1(const QString& text);
    static QString getBarTranslate2(const QString& text);
    static QString getBarTranslate3(const QString& text);
    static QString getBarTranslate4(const QString& text);
    static QString getBarTranslate5(const QString& text);
    static QString getBarTranslate6(const QString& text);
    static QString getBarTranslate7(const QString& text);
    static QString getBarTranslate8(const QString& text);
    static QString getBarTranslate9(const QString& text);
    static QString getBarTranslate10(const QString& text);
    static QString getBarTranslate11(const QString& text);
    static QString getBarTranslate12(const QString& text);
    static QString getBarTranslate13(const QString& text);
    static QString getBarTranslate14(const QString& text);
    static QString getBarTranslate15(const QString& text);
    static QString getMainTranslate(const QString& text);

    // Recursive copy of a folder; false when a folder cannot be made or a file
    // cannot be copied (files copied before stay in place).
    static bool copyDirectoryFiles(const QString& fromDir, const QString& toDir, bool coverFileIfExist);

    // Starts a property animation of a widget (OutQuart easing); it deletes itself
    // once it has stopped.
    static void animate(QObject* target, const QByteArray& propertyName, const QVariant& startValue,
                        const QVariant& endValue, int duration, int loopCount);
};
