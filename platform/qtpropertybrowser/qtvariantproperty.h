/*
 * Three types share the work, with the manager at the centre. A property keeps a pointer to its
 * manager, so a caller can work on the property alone, while the manager answers for value,
 * attributes and type by property. Changes come back through the private slots, which take the
 * sub-managers' typed signals, and leave as the two QVariant signals. The factory is bound to the
 * manager type through its base template and reaches the manager's internals as a friend.
 */
#pragma once
// Properties of any supported type behind one manager: the variant manager
// keeps an internal property in a typed sub-manager for each of its
// properties, and the variant factory hands editing to the matching
// sub-factory.
#include "QFilePath.h"
#include "qtpropertybrowser.h"

#include <QVariant>

class QtVariantPropertyManager;
class QtVariantPropertyManagerPrivate;
class QtVariantEditorFactoryPrivate;
class QtEnumPropertyType;
class QtFlagPropertyType;
class QtGroupPropertyType;

// A handle that can be read and written without naming the manager. The constructor is protected
// and the manager is a friend, so properties are meant to come from the manager's addProperty, not
// from new in client code.
class QtVariantProperty : public QtProperty
{
public:
    ~QtVariantProperty() override;

    QVariant value() const;
    QVariant attributeValue(const QString& attribute) const;
    int valueType() const;
    int propertyType() const;

    void setValue(const QVariant& value);
    void setAttribute(const QString& attribute, const QVariant& value);

protected:
    explicit QtVariantProperty(QtVariantPropertyManager* manager);

private:
    friend class QtVariantPropertyManager;
    // Set from the constructor's argument; the class offers no way to move a property to another
    // manager.
    QtVariantPropertyManager* m_variantManager;
};

class QtVariantPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT
public:
    explicit QtVariantPropertyManager(QObject* parent = nullptr);
    ~QtVariantPropertyManager() override;

    // A new property of propertyType, or none for an unsupported type.
    virtual QtVariantProperty* addProperty(int propertyType, const QString& name = QString());

    // These three take a property and are not virtual. The valueType overload below takes a type
    // id instead, so the argument decides whether one property or a whole type is asked about.
    int propertyType(const QtProperty* property) const;
    int valueType(const QtProperty* property) const;
    QtVariantProperty* variantProperty(const QtProperty* property) const;

    // A subclass that adds a type overrides these four together, so that support, value type,
    // attribute names and attribute types agree, and then value and setValue for the data itself.
    virtual bool isPropertyTypeSupported(int propertyType) const;
    virtual int valueType(int propertyType) const;
    virtual QStringList attributes(int propertyType) const;
    // The answer depends on both arguments, since the same attribute name can carry an int for one
    // property type and a double for another.
    virtual int attributeType(int propertyType, const QString& attribute) const;

    virtual QVariant value(const QtProperty* property) const;
    virtual QVariant attributeValue(const QtProperty* property, const QString& attribute) const;

    // Ids for kinds of property that QVariant has no type of its own for. Ask these functions for
    // the id instead of storing a number.
    static int enumTypeId();
    static int flagTypeId();
    static int groupTypeId();
    static int iconMapTypeId();
    static int filePathTypeId();

public Q_SLOTS:
    virtual void setValue(QtProperty* property, const QVariant& val);
    virtual void setAttribute(QtProperty* property, const QString& attribute, const QVariant& value);

Q_SIGNALS:
    // Both signals carry the data as QVariant, so one connection serves every property type; a
    // receiver that needs the type asks valueType or attributeType.
    void valueChanged(QtProperty* property, const QVariant& val);
    void attributeChanged(QtProperty* property, const QString& attribute, const QVariant& val);

protected:
    bool hasValue(const QtProperty* property) const override;
    QString valueText(const QtProperty* property) const override;
    QString displayText(const QtProperty* property) const override;
    QIcon valueIcon(const QtProperty* property) const override;
    QLineEdit::EchoMode echoMode(const QtProperty* property) const override;
    // Hooks of the base manager: the first runs while a property is being added, the second when
    // it is destroyed or the manager is cleared. What the first sets up for a property, the second
    // has to take down.
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;
    QtProperty* createProperty() override;

private Q_SLOTS:
    // One overload for each C++ type a sub-manager reports. A connection by member pointer has to
    // pick its overload explicitly, for example with qOverload.
    void slotValueChanged(QtProperty* property, int val);
    void slotValueChanged(QtProperty* property, double val);
    void slotValueChanged(QtProperty* property, bool val);
    void slotValueChanged(QtProperty* property, const QString& val);
    void slotValueChanged(QtProperty* property, const QColor& val);
    void slotValueChanged(QtProperty* property, const QFont& val);
    void slotValueChanged(QtProperty* property, const QCursor& val);
    void slotRangeChanged(QtProperty* property, int min, int max);
    void slotRangeChanged(QtProperty* property, double min, double max);
    void slotSingleStepChanged(QtProperty* property, int step);
    void slotSingleStepChanged(QtProperty* property, double step);
    void slotDecimalsChanged(QtProperty* property, int prec);
    void slotReadOnlyChanged(QtProperty* property, bool readOnly);
    void slotTextVisibleChanged(QtProperty* property, bool textVisible);
    void slotRegExpChanged(QtProperty* property, const QRegularExpression& regExp);
    void slotEchoModeChanged(QtProperty* property, int mode);
    void slotEnumNamesChanged(QtProperty* property, const QStringList& names);
    void slotEnumIconsChanged(QtProperty* property, const QMap<int, QIcon>& icons);
    void slotFlagNamesChanged(QtProperty* property, const QStringList& names);
    void slotFilterNameChanged(QtProperty* property, const QString& filter);
    void slotPropertyChanged(QtProperty* property);
    // Sub-properties of a composite property arrive here, so that the outer tree can follow the
    // internal one; after gives the sibling to insert behind.
    void slotPropertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after);
    void slotPropertyRemoved(QtProperty* property, QtProperty* parent);

private:
    // The sub-manager's property behind property, or none.
    QtProperty* internalProperty(const QtProperty* property) const;

    // The factory and the property need the private part, which has no public accessor.
    friend class QtVariantEditorFactory;
    friend class QtVariantProperty;
    friend class QtVariantPropertyManagerPrivate;
    QtVariantPropertyManagerPrivate* d_ptr;
};

class QtVariantEditorFactory : public QtAbstractEditorFactory<QtVariantPropertyManager>
{
    Q_OBJECT
public:
    explicit QtVariantEditorFactory(QObject* parent = nullptr);
    ~QtVariantEditorFactory() override;
    using QtAbstractEditorFactory<QtVariantPropertyManager>::createEditor;

protected:
    // Called by the base template when a manager is added to the factory;
    // disconnectPropertyManager is its counterpart and has to undo the same connections.
    void connectPropertyManager(QtVariantPropertyManager* manager) override;
    // Declaring this overload hides the base's createEditor of the same name, which is why the
    // using declaration above brings that one back.
    QWidget* createEditor(QtVariantPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtVariantPropertyManager* manager) override;

private:
    QtVariantEditorFactoryPrivate* d_ptr;
};
