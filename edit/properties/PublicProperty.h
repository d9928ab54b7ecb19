#pragma once
// Key translation and the creation of property browser items. Every key is its
// own translation source text in the context "PublicProperty"; items are
// labelled with the translated key and tagged (what's-this) with a text built
// from the key, which the panels read back to find the document key.
#include <QObject>
#include <QString>

class QtProperty;
class QtVariantProperty;
class QtVariantPropertyManager;

class PublicProperty : public QObject
{
    Q_OBJECT
public:
    PublicProperty();
    ~PublicProperty() override;

    // The display text of `key`: the key passed through stages 1 to 20 in turn,
    // each stage receiving what the one before returned. A key that no stage
    // knows comes back unchanged.
    static QString getTranslateString(QString key);

    // One stage each: a text equal to one of the stage's keys is translated,
    // any other text returned unchanged. Stages 17 to 20 know no key.
    static QString getTranslateString1(QString text);
    static QString getTranslateString2(QString text);
    static QString getTranslateString3(QString text);
    static QString getTranslateString4(QString text);
    static QString getTranslateString5(QString text);
    static QString getTranslateString6(QString text);
    static QString getTranslateString7(QString text);
    static QString getTranslateString8(QString text);
    static QString getTranslateString9(QString text);
    static QString getTranslateString10(QString text);
    static QString getTranslateString11(QString text);
    static QString getTranslateString12(QString text);
    static QString getTranslateString13(QString text);
    static QString getTranslateString14(QString text);
    static QString getTranslateString15(QString text);
    static QString getTranslateString16(QString text);
    static QString getTranslateString17(QString text);
    static QString getTranslateString18(QString text);
    static QString getTranslateString19(QString text);
    static QString getTranslateString20(QString text);

    // A group item for a block key that occurs once (tag: the key).
    static QtProperty* setPropertyName(QString key, QtVariantPropertyManager* manager);
    // A group item for one element of a list or one layer. Tag: the key with
    // "-" replaced by "@", then `path`, then `index`; the label carries `index`
    // only when `path` is empty.
    static QtProperty* setPropertyName(QString key, QtVariantPropertyManager* manager, int index, QString path);
    // An item of property type `type`. Tag: the key, followed by "*" and
    // `index` unless `index` is -1.
    static QtVariantProperty* setPropertyName(QString key, int type, QtVariantPropertyManager* manager, int index);
    // Sets the item's value to the translation of `text`.
    static void setPropertyValue(QtVariantProperty* item, QString text);

    // The items above return null, and set nothing, when the manager is null or
    // does not support the type.
};
