/*
 * Stores the values of the kit's property types and announces their changes. Each manager except
 * the group one keeps a record per property in a base template, while its setters and signals are
 * declared in the concrete class, because moc does not handle templates. Listeners that need the
 * value use the typed valueChanged; browsers use the untyped propertyChanged of the base class.
 * Colour, flag and font managers also split a value into sub-properties held by inner managers, so
 * a change can start at either the whole value or one of its parts and has to reach the other.
 */
#pragma once
// The kit's typed property managers.
#include "QtCompoundPropertyManager.h"
#include "QtRangePropertyManager.h"
#include "QtTypedPropertyManager.h"
#include "qtpropertybrowser.h"

#include <cfloat>
#include <climits>

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QRegularExpression>
#include <QStringList>

// The alias lets the type pass through macros, which would split QMap<int, QIcon> at its comma.
// String-based SIGNAL and SLOT signatures compare type names as text, so the alias does not match
// a signal declared with the spelled-out map.
typedef QMap<int, QIcon> QtIconMap;

// Derives directly from the abstract manager, so it has no record, no setValue and no
// valueChanged; its properties serve as parents for others.
class QtGroupPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT
public:
    explicit QtGroupPropertyManager(QObject* parent = nullptr);
    ~QtGroupPropertyManager() override;

protected:
    bool hasValue(const QtProperty* property) const override;
    // Has to be overridden because it is pure virtual in the base class.
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;
};

// The record a QtBoolPropertyManager keeps of each property.
struct QtBoolPropertyData
{
    bool value = false;
    bool textVisible = true;
};

class QtBoolPropertyManager : public QtTypedPropertyManager<QtBoolPropertyData>
{
    Q_OBJECT
public:
    using QtTypedPropertyManager::QtTypedPropertyManager;
    // Properties that outlive this destructor body and are released by a base destructor no longer
    // reach this class's overrides, since virtual calls then stop at the base. The same holds for
    // the other managers.
    ~QtBoolPropertyManager() override;

    bool textVisible(const QtProperty* property) const;

public Q_SLOTS:
    void setValue(QtProperty* property, bool val);
    void setTextVisible(QtProperty* property, bool textVisible);

Q_SIGNALS:
    void valueChanged(QtProperty* property, bool val);
    void textVisibleChanged(QtProperty* property, bool);

protected:
    // Protected, yet reachable through QtProperty::valueText(), because QtProperty is a friend of
    // the abstract manager.
    QString valueText(const QtProperty* property) const override;
    QIcon valueIcon(const QtProperty* property) const override;
};

// The record a QtIntPropertyManager keeps of each property.
struct QtIntPropertyData
{
    int value = 0;
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so its negated
    // literal would have a wider type.
    int minVal = -INT_MAX - 1;
    int maxVal = INT_MAX;
    int singleStep = 1;
    bool readOnly = false;
};

class QtIntPropertyManager : public QtRangePropertyManager<QtIntPropertyData>
{
    Q_OBJECT
public:
    using QtRangePropertyManager::QtRangePropertyManager;
    ~QtIntPropertyManager() override;

public Q_SLOTS:
    void setValue(QtProperty* property, int val);
    void setMinimum(QtProperty* property, int minVal);
    void setMaximum(QtProperty* property, int maxVal);
    // Moves both ends in one step. Going from 0..10 to 20..30 with setMinimum(20) first would put
    // the minimum above the old maximum of 10.
    void setRange(QtProperty* property, int minVal, int maxVal);
    void setSingleStep(QtProperty* property, int step);
    void setReadOnly(QtProperty* property, bool readOnly);

Q_SIGNALS:
    void valueChanged(QtProperty* property, int val);
    // Carries both ends, so a listener can apply them together and never sees half of a change.
    void rangeChanged(QtProperty* property, int minVal, int maxVal);
    void singleStepChanged(QtProperty* property, int step);
    void readOnlyChanged(QtProperty* property, bool readOnly);

protected:
    QString valueText(const QtProperty* property) const override;
};

// The record a QtDoublePropertyManager keeps of each property.
struct QtDoublePropertyData
{
    double value = 0.0;
    // The lowest double is -DBL_MAX; DBL_MIN is the smallest positive normal number and would shut
    // out zero and negatives.
    double minVal = -DBL_MAX;
    double maxVal = DBL_MAX;
    double singleStep = 1.0;
    int decimals = 2;
    bool readOnly = false;
};

class QtDoublePropertyManager : public QtRangePropertyManager<QtDoublePropertyData>
{
    Q_OBJECT
public:
    using QtRangePropertyManager::QtRangePropertyManager;
    ~QtDoublePropertyManager() override;

    int decimals(const QtProperty* property) const;

public Q_SLOTS:
    void setValue(QtProperty* property, double val);
    void setMinimum(QtProperty* property, double minVal);
    void setMaximum(QtProperty* property, double maxVal);
    void setRange(QtProperty* property, double minVal, double maxVal);
    void setSingleStep(QtProperty* property, double step);
    // Clamped to 0 .. 13.
    void setDecimals(QtProperty* property, int prec);
    void setReadOnly(QtProperty* property, bool readOnly);

Q_SIGNALS:
    void valueChanged(QtProperty* property, double val);
    void rangeChanged(QtProperty* property, double minVal, double maxVal);
    void singleStepChanged(QtProperty* property, double step);
    void decimalsChanged(QtProperty* property, int prec);
    void readOnlyChanged(QtProperty* property, bool readOnly);

protected:
    QString valueText(const QtProperty* property) const override;
};

// The record a QtStringPropertyManager keeps of each property.
struct QtStringPropertyData
{
    QString value;
    // Starts with an empty pattern, which lets setValue accept any text. With [0-9]+ the text "12"
    // is accepted and "12a" is ignored, because the match must cover the whole text.
    QRegularExpression regExp;
    // Held as int, as in echoModeChanged, while the getter and setter use the QLineEdit enum.
    int echoMode = QLineEdit::Normal;
    bool readOnly = false;
};

class QtStringPropertyManager : public QtTypedPropertyManager<QtStringPropertyData>
{
    Q_OBJECT
public:
    using QtTypedPropertyManager::QtTypedPropertyManager;
    ~QtStringPropertyManager() override;

    QRegularExpression regExp(const QtProperty* property) const;
    // Public here but protected in the base class, so it can be called through this type and not
    // through a QtAbstractPropertyManager pointer.
    QLineEdit::EchoMode echoMode(const QtProperty* property) const override;
    bool isReadOnly(const QtProperty* property) const;

public Q_SLOTS:
    // Ignored when a non-empty regular expression is set and val does not
    // match it whole.
    void setValue(QtProperty* property, const QString& val);
    void setRegExp(QtProperty* property, const QRegularExpression& regExp);
    void setEchoMode(QtProperty* property, QLineEdit::EchoMode echoMode);
    void setReadOnly(QtProperty* property, bool readOnly);

Q_SIGNALS:
    void valueChanged(QtProperty* property, const QString& val);
    void regExpChanged(QtProperty* property, const QRegularExpression& regExp);
    void echoModeChanged(QtProperty* property, int echoMode);
    void readOnlyChanged(QtProperty* property, bool readOnly);

protected:
    QString valueText(const QtProperty* property) const override;
    // Separate from valueText so that the text shown can differ from the stored one, for example
    // under a password echo mode.
    QString displayText(const QtProperty* property) const override;
};

// The record a QtColorPropertyManager keeps of each property.
struct QtColorPropertyData
{
    // Starts as an invalid QColor. It reads as red, green and blue 0 with alpha 255, yet compares
    // unequal to a valid opaque black.
    QColor value;
    // The position identifies the channel: index 2 is blue. Taking an entry out would shift those
    // behind it to the wrong channel.
    QList<QtProperty*> channels; // red, green, blue, alpha
};

// A colour with the sub-properties Red, Green, Blue and Alpha.
class QtColorPropertyManager : public QtCompoundPropertyManager<QtColorPropertyData>
{
    Q_OBJECT
public:
    explicit QtColorPropertyManager(QObject* parent = nullptr);
    ~QtColorPropertyManager() override;

    // The channels belong to this inner manager, so a factory attached to the colour manager does
    // not find them. Attach a spin box factory here to make them editable.
    QtIntPropertyManager* subIntPropertyManager() const;

public Q_SLOTS:
    void setValue(QtProperty* property, const QColor& val);

Q_SIGNALS:
    void valueChanged(QtProperty* property, const QColor& val);

protected:
    QString valueText(const QtProperty* property) const override;
    QIcon valueIcon(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;

private Q_SLOTS:
    // The property passed in is the channel, not the colour, so the owning colour has to be looked
    // up before its value can change.
    void slotIntChanged(QtProperty* property, int value);
    void slotPropertyDestroyed(QtProperty* property);

private:
    // Tells the compound base which sub-properties a record holds, as the base does not know the
    // layout of the record. Being private does not stop the base's virtual call.
    QList<QtProperty*> subPropertiesOf(const Data& data) const override;
    // Sub-properties can be deleted on their own, which would leave a dangling pointer in the
    // record.
    void forgetSubProperty(Data& data, QtProperty* sub) override;

    QtIntPropertyManager* m_intManager;
};

// The record a QtEnumPropertyManager keeps of each property.
struct QtEnumPropertyData
{
    int value = -1;
    QStringList enumNames;
    // Keyed by enum index and may have gaps; QMap::value returns a null icon for an index without
    // an entry.
    QMap<int, QIcon> enumIcons;
};

// An index into a list of names; -1 while the list is empty.
class QtEnumPropertyManager : public QtTypedPropertyManager<QtEnumPropertyData>
{
    Q_OBJECT
public:
    using QtTypedPropertyManager::QtTypedPropertyManager;
    ~QtEnumPropertyManager() override;

    QStringList enumNames(const QtProperty* property) const;
    QMap<int, QIcon> enumIcons(const QtProperty* property) const;

public Q_SLOTS:
    // Ignored outside 0 .. names-1 (and for anything but -1 without names).
    void setValue(QtProperty* property, int val);
    // The value must stay inside the new list: with 5 names it can be 4, which a list of 3 names
    // cannot hold.
    void setEnumNames(QtProperty* property, const QStringList& names);
    void setEnumIcons(QtProperty* property, const QMap<int, QIcon>& icons);

Q_SIGNALS:
    void valueChanged(QtProperty* property, int val);
    void enumNamesChanged(QtProperty* property, const QStringList& names);
    void enumIconsChanged(QtProperty* property, const QMap<int, QIcon>& icons);

protected:
    QString valueText(const QtProperty* property) const override;
    QIcon valueIcon(const QtProperty* property) const override;
};

// The record a QtFlagPropertyManager keeps of each property.
struct QtFlagPropertyData
{
    // With three names the valid masks are 0 to 7: 5 sets the first and third flags, while 8 needs
    // a fourth name and is ignored.
    int value = 0;
    QStringList flagNames;
    QList<QtProperty*> flags;
};

// A bit mask with one boolean sub-property per flag name.
class QtFlagPropertyManager : public QtCompoundPropertyManager<QtFlagPropertyData>
{
    Q_OBJECT
public:
    explicit QtFlagPropertyManager(QObject* parent = nullptr);
    ~QtFlagPropertyManager() override;

    QtBoolPropertyManager* subBoolPropertyManager() const;
    QStringList flagNames(const QtProperty* property) const;

public Q_SLOTS:
    // Ignored for negative masks and bits beyond the names.
    void setValue(QtProperty* property, int val);
    // A non-negative int has 31 usable bits, so a 32nd name would have no bit to stand for.
    void setFlagNames(QtProperty* property, const QStringList& names);

Q_SIGNALS:
    void valueChanged(QtProperty* property, int val);
    void flagNamesChanged(QtProperty* property, const QStringList& names);

protected:
    QString valueText(const QtProperty* property) const override;

private Q_SLOTS:
    void slotBoolChanged(QtProperty* property, bool value);
    void slotPropertyDestroyed(QtProperty* property);

private:
    QList<QtProperty*> subPropertiesOf(const Data& data) const override;
    void forgetSubProperty(Data& data, QtProperty* sub) override;

    QtBoolPropertyManager* m_boolManager;
};

// The record a QtFontPropertyManager keeps of each property.
struct QtFontPropertyData
{
    // A default QFont takes the application's font, so a new property does not start empty.
    QFont value;
    QtProperty* family = nullptr;
    // A whole number, so a size of 10.5 points has no exact counterpart here.
    QtProperty* pointSize = nullptr;
    QList<QtProperty*> styles; // bold, italic, underline, strikeout, kerning
};

// A font with the sub-properties Family, Point Size, Bold, Italic,
// Underline, Strikeout and Kerning.
class QtFontPropertyManager : public QtCompoundPropertyManager<QtFontPropertyData>
{
    Q_OBJECT
public:
    explicit QtFontPropertyManager(QObject* parent = nullptr);
    ~QtFontPropertyManager() override;

    QtIntPropertyManager* subIntPropertyManager() const;
    QtEnumPropertyManager* subEnumPropertyManager() const;
    QtBoolPropertyManager* subBoolPropertyManager() const;

public Q_SLOTS:
    void setValue(QtProperty* property, const QFont& val);

Q_SIGNALS:
    void valueChanged(QtProperty* property, const QFont& val);

protected:
    QString valueText(const QtProperty* property) const override;
    QIcon valueIcon(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;

private Q_SLOTS:
    void slotIntChanged(QtProperty* property, int value);
    // Kept apart from slotIntChanged because both receive a property and an int: here the number
    // is an index into a name list, there it is a size.
    void slotEnumChanged(QtProperty* property, int value);
    void slotBoolChanged(QtProperty* property, bool value);
    void slotPropertyDestroyed(QtProperty* property);

private:
    QList<QtProperty*> subPropertiesOf(const Data& data) const override;
    void forgetSubProperty(Data& data, QtProperty* sub) override;
    // Takes the record as const: the font is the source and the sub-properties are brought in line
    // with it.
    void updateSubProperties(const Data& data);
    QtIntPropertyManager* m_intManager;
    QtEnumPropertyManager* m_enumManager;
    QtBoolPropertyManager* m_boolManager;
    // Turns a family index into a name and back. A failed indexOf gives -1, which the enum manager
    // ignores while it has names.
    QStringList m_families;
    // One flag for the whole manager, not one per property, so it has to be cleared again before
    // another font property is handled.
    bool m_settingValue = false;
};

// The record a QtCursorPropertyManager keeps of each property.
struct QtCursorPropertyData
{
    // A default QCursor has the arrow shape, which is 0 in Qt::CursorShape.
    QCursor value;
};

// A mouse cursor shape.
class QtCursorPropertyManager : public QtTypedPropertyManager<QtCursorPropertyData>
{
    Q_OBJECT
public:
    using QtTypedPropertyManager::QtTypedPropertyManager;
    ~QtCursorPropertyManager() override;

    // The names of the standard shapes, in Qt::CursorShape order.
    static QStringList shapeNames();

public Q_SLOTS:
    void setValue(QtProperty* property, const QCursor& val);

Q_SIGNALS:
    void valueChanged(QtProperty* property, const QCursor& val);

protected:
    QString valueText(const QtProperty* property) const override;
};
