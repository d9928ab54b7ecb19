#include "qtvariantproperty.h"

#include "QtFilePathPropertyManager.h"
#include "qtpropertymanager.h"

#include <type_traits>

class QtEnumPropertyType
{
};
class QtFlagPropertyType
{
};
class QtGroupPropertyType
{
};

Q_DECLARE_METATYPE(QtEnumPropertyType)
Q_DECLARE_METATYPE(QtFlagPropertyType)
Q_DECLARE_METATYPE(QtGroupPropertyType)
Q_DECLARE_METATYPE(QtIconMap)

namespace {

// The typed managers that hold the values of variant properties. A value is
// read from, or written to, the one of them that owns the internal property.
template <class... Managers>
struct QtValueManagers
{
    static QVariant value(QtAbstractPropertyManager* manager, const QtProperty* internal)
    {
        QVariant out;
        (void)(... || valueOf<Managers>(manager, internal, out));
        return out;
    }

    // val holds the value type of the property already.
    static void setValue(QtAbstractPropertyManager* manager, QtProperty* internal, const QVariant& val)
    {
        (void)(... || setValueOf<Managers>(manager, internal, val));
    }

private:
    template <class Manager>
    static bool valueOf(QtAbstractPropertyManager* manager, const QtProperty* internal, QVariant& out)
    {
        auto* m = qobject_cast<Manager*>(manager);
        if (m) {
            out = QVariant::fromValue(m->value(internal));
        }
        return m != nullptr;
    }

    template <class Manager>
    static bool setValueOf(QtAbstractPropertyManager* manager, QtProperty* internal, const QVariant& val)
    {
        auto* m = qobject_cast<Manager*>(manager);
        if (m) {
            using Value = std::decay_t<decltype(m->value(internal))>;
            m->setValue(internal, val.value<Value>());
        }
        return m != nullptr;
    }
};

using ValueManagers =
    QtValueManagers<QtIntPropertyManager, QtDoublePropertyManager, QtBoolPropertyManager, QtStringPropertyManager,
                    QtColorPropertyManager, QtEnumPropertyManager, QtFontPropertyManager, QtFilePathPropertyManager,
                    QtCursorPropertyManager, QtFlagPropertyManager>;

} // namespace

class QtVariantPropertyManagerPrivate
{
public:
    struct TypeInfo
    {
        QtAbstractPropertyManager* manager = nullptr;
        int valueType = QMetaType::UnknownType;
        QMap<QString, int> attributes;
    };

    explicit QtVariantPropertyManagerPrivate(QtVariantPropertyManager* q) : q_ptr(q) {}

    void addType(int type, QtAbstractPropertyManager* manager, int valueType, const QMap<QString, int>& attributes)
    {
        TypeInfo info;
        info.manager = manager;
        info.valueType = valueType;
        info.attributes = attributes;
        types[type] = info;
        managerToType[manager] = type;
    }
    // Sub-managers of compound managers serve no type of their own but
    // report sub-properties of known types.
    void addSubManager(QtAbstractPropertyManager* manager, int type) { managerToType[manager] = type; }

    int internalType(const QtProperty* internal) const
    {
        const auto it = internalToType.constFind(internal);
        if (it != internalToType.constEnd()) {
            return it.value();
        }
        return managerToType.value(internal->propertyManager(), 0);
    }

    QtVariantProperty* createSubProperty(QtVariantProperty* parent, QtVariantProperty* after, QtProperty* internal);

    // The attributes the int and double managers have in common: minimum,
    // maximum, singleStep and readOnly (any other name).
    template <class Manager>
    QVariant rangeAttribute(const Manager* m, const QtProperty* internal, const QString& attribute) const
    {
        if (attribute == minimumAttribute) {
            return m->minimum(internal);
        }
        if (attribute == maximumAttribute) {
            return m->maximum(internal);
        }
        if (attribute == singleStepAttribute) {
            return m->singleStep(internal);
        }
        return m->isReadOnly(internal);
    }

    template <class Manager>
    void setRangeAttribute(Manager* m, QtProperty* internal, const QString& attribute, const QVariant& value) const
    {
        using Value = decltype(m->value(internal));
        if (attribute == minimumAttribute) {
            m->setMinimum(internal, value.value<Value>());
        } else if (attribute == maximumAttribute) {
            m->setMaximum(internal, value.value<Value>());
        } else if (attribute == singleStepAttribute) {
            m->setSingleStep(internal, value.value<Value>());
        } else {
            m->setReadOnly(internal, value.toBool());
        }
    }
    void valueChanged(QtProperty* internal, const QVariant& val);
    void attributeChanged(QtProperty* internal, const QString& attribute, const QVariant& val);

    QtVariantPropertyManager* q_ptr;
    QMap<int, TypeInfo> types;
    QMap<const QtAbstractPropertyManager*, int> managerToType;
    QMap<const QtProperty*, QtVariantProperty*> internalToProperty;
    QMap<const QtProperty*, QtProperty*> propertyToInternal;
    QMap<const QtProperty*, int> propertyToType;
    QMap<const QtProperty*, int> internalToType;

    bool creatingProperty = false;
    bool destroyingSubProperties = false;
    int pendingType = 0;
    QtProperty* pendingInternal = nullptr;

    const QString constraintAttribute = QStringLiteral("constraint");
    const QString singleStepAttribute = QStringLiteral("singleStep");
    const QString decimalsAttribute = QStringLiteral("decimals");
    const QString enumIconsAttribute = QStringLiteral("enumIcons");
    const QString enumNamesAttribute = QStringLiteral("enumNames");
    const QString flagNamesAttribute = QStringLiteral("flagNames");
    const QString maximumAttribute = QStringLiteral("maximum");
    const QString minimumAttribute = QStringLiteral("minimum");
    const QString regExpAttribute = QStringLiteral("regExp");
    const QString echoModeAttribute = QStringLiteral("echoMode");
    const QString readOnlyAttribute = QStringLiteral("readOnly");
    const QString textVisibleAttribute = QStringLiteral("textVisible");
    const QString filterAttribute = QStringLiteral("filter");
};

QtVariantProperty* QtVariantPropertyManagerPrivate::createSubProperty(QtVariantProperty* parent,
                                                                      QtVariantProperty* after, QtProperty* internal)
{
    const int type = internalType(internal);
    if (!type || internalToProperty.contains(internal)) {
        return nullptr;
    }
    pendingInternal = internal;
    QtVariantProperty* child = q_ptr->addProperty(type, internal->propertyName());
    pendingInternal = nullptr;
    if (!child) {
        return nullptr;
    }
    child->setToolTip(internal->toolTip());
    child->setStatusTip(internal->statusTip());
    child->setWhatsThis(internal->whatsThis());
    child->setEnabled(internal->isEnabled());
    parent->insertSubProperty(child, after);
    return child;
}

// The announcing signal is the last thing done here: a receiver may delete
// the property.
void QtVariantPropertyManagerPrivate::valueChanged(QtProperty* internal, const QVariant& val)
{
    if (QtVariantProperty* property = internalToProperty.value(internal)) {
        emit q_ptr->valueChanged(property, val);
    }
}

void QtVariantPropertyManagerPrivate::attributeChanged(QtProperty* internal, const QString& attribute,
                                                       const QVariant& val)
{
    if (QtVariantProperty* property = internalToProperty.value(internal)) {
        emit q_ptr->attributeChanged(property, attribute, val);
    }
}

int QtVariantPropertyManager::enumTypeId()
{
    return qMetaTypeId<QtEnumPropertyType>();
}

int QtVariantPropertyManager::flagTypeId()
{
    return qMetaTypeId<QtFlagPropertyType>();
}

int QtVariantPropertyManager::groupTypeId()
{
    return qMetaTypeId<QtGroupPropertyType>();
}

int QtVariantPropertyManager::iconMapTypeId()
{
    return qMetaTypeId<QtIconMap>();
}

int QtVariantPropertyManager::filePathTypeId()
{
    static const int id = qRegisterMetaType<QFilePath>("QFilePath");
    return id;
}

QtVariantPropertyManager::QtVariantPropertyManager(QObject* parent)
    : QtAbstractPropertyManager(parent), d_ptr(new QtVariantPropertyManagerPrivate(this))
{
    auto* d = d_ptr;
    const int intType = QMetaType::Int;
    const int doubleType = QMetaType::Double;
    const int boolType = QMetaType::Bool;
    const int stringType = QMetaType::QString;

    auto* intManager = new QtIntPropertyManager(this);
    d->addType(intType, intManager, intType,
               {{d->minimumAttribute, intType},
                {d->maximumAttribute, intType},
                {d->singleStepAttribute, intType},
                {d->readOnlyAttribute, boolType}});
    connect(intManager, SIGNAL(valueChanged(QtProperty*, int)), this, SLOT(slotValueChanged(QtProperty*, int)));
    connect(intManager, SIGNAL(rangeChanged(QtProperty*, int, int)), this,
            SLOT(slotRangeChanged(QtProperty*, int, int)));
    connect(intManager, SIGNAL(singleStepChanged(QtProperty*, int)), this,
            SLOT(slotSingleStepChanged(QtProperty*, int)));
    connect(intManager, SIGNAL(readOnlyChanged(QtProperty*, bool)), this, SLOT(slotReadOnlyChanged(QtProperty*, bool)));

    auto* doubleManager = new QtDoublePropertyManager(this);
    d->addType(doubleType, doubleManager, doubleType,
               {{d->minimumAttribute, doubleType},
                {d->maximumAttribute, doubleType},
                {d->singleStepAttribute, doubleType},
                {d->decimalsAttribute, intType},
                {d->readOnlyAttribute, boolType}});
    connect(doubleManager, SIGNAL(valueChanged(QtProperty*, double)), this,
            SLOT(slotValueChanged(QtProperty*, double)));
    connect(doubleManager, SIGNAL(rangeChanged(QtProperty*, double, double)), this,
            SLOT(slotRangeChanged(QtProperty*, double, double)));
    connect(doubleManager, SIGNAL(singleStepChanged(QtProperty*, double)), this,
            SLOT(slotSingleStepChanged(QtProperty*, double)));
    connect(doubleManager, SIGNAL(decimalsChanged(QtProperty*, int)), this,
            SLOT(slotDecimalsChanged(QtProperty*, int)));
    connect(doubleManager, SIGNAL(readOnlyChanged(QtProperty*, bool)), this,
            SLOT(slotReadOnlyChanged(QtProperty*, bool)));

    auto* boolManager = new QtBoolPropertyManager(this);
    d->addType(boolType, boolManager, boolType, {{d->textVisibleAttribute, boolType}});
    connect(boolManager, SIGNAL(valueChanged(QtProperty*, bool)), this, SLOT(slotValueChanged(QtProperty*, bool)));
    connect(boolManager, SIGNAL(textVisibleChanged(QtProperty*, bool)), this,
            SLOT(slotTextVisibleChanged(QtProperty*, bool)));

    auto* stringManager = new QtStringPropertyManager(this);
    d->addType(stringType, stringManager, stringType,
               {{d->regExpAttribute, QMetaType::QRegularExpression},
                {d->echoModeAttribute, intType},
                {d->readOnlyAttribute, boolType}});
    connect(stringManager, SIGNAL(valueChanged(QtProperty*, const QString&)), this,
            SLOT(slotValueChanged(QtProperty*, const QString&)));
    connect(stringManager, SIGNAL(regExpChanged(QtProperty*, const QRegularExpression&)), this,
            SLOT(slotRegExpChanged(QtProperty*, const QRegularExpression&)));
    connect(stringManager, SIGNAL(echoModeChanged(QtProperty*, int)), this,
            SLOT(slotEchoModeChanged(QtProperty*, int)));
    connect(stringManager, SIGNAL(readOnlyChanged(QtProperty*, bool)), this,
            SLOT(slotReadOnlyChanged(QtProperty*, bool)));

    auto* colorManager = new QtColorPropertyManager(this);
    d->addType(QMetaType::QColor, colorManager, QMetaType::QColor, {});
    d->addSubManager(colorManager->subIntPropertyManager(), intType);
    connect(colorManager, SIGNAL(valueChanged(QtProperty*, const QColor&)), this,
            SLOT(slotValueChanged(QtProperty*, const QColor&)));
    connect(colorManager->subIntPropertyManager(), SIGNAL(valueChanged(QtProperty*, int)), this,
            SLOT(slotValueChanged(QtProperty*, int)));

    auto* enumManager = new QtEnumPropertyManager(this);
    d->addType(enumTypeId(), enumManager, intType,
               {{d->enumNamesAttribute, QMetaType::QStringList}, {d->enumIconsAttribute, iconMapTypeId()}});
    connect(enumManager, SIGNAL(valueChanged(QtProperty*, int)), this, SLOT(slotValueChanged(QtProperty*, int)));
    connect(enumManager, SIGNAL(enumNamesChanged(QtProperty*, const QStringList&)), this,
            SLOT(slotEnumNamesChanged(QtProperty*, const QStringList&)));
    connect(enumManager, SIGNAL(enumIconsChanged(QtProperty*, const QMap<int, QIcon>&)), this,
            SLOT(slotEnumIconsChanged(QtProperty*, const QMap<int, QIcon>&)));

    auto* fontManager = new QtFontPropertyManager(this);
    d->addType(QMetaType::QFont, fontManager, QMetaType::QFont, {});
    d->addSubManager(fontManager->subIntPropertyManager(), intType);
    d->addSubManager(fontManager->subEnumPropertyManager(), enumTypeId());
    d->addSubManager(fontManager->subBoolPropertyManager(), boolType);
    connect(fontManager, SIGNAL(valueChanged(QtProperty*, const QFont&)), this,
            SLOT(slotValueChanged(QtProperty*, const QFont&)));
    connect(fontManager->subIntPropertyManager(), SIGNAL(valueChanged(QtProperty*, int)), this,
            SLOT(slotValueChanged(QtProperty*, int)));
    connect(fontManager->subEnumPropertyManager(), SIGNAL(valueChanged(QtProperty*, int)), this,
            SLOT(slotValueChanged(QtProperty*, int)));
    connect(fontManager->subEnumPropertyManager(), SIGNAL(enumNamesChanged(QtProperty*, const QStringList&)), this,
            SLOT(slotEnumNamesChanged(QtProperty*, const QStringList&)));
    connect(fontManager->subBoolPropertyManager(), SIGNAL(valueChanged(QtProperty*, bool)), this,
            SLOT(slotValueChanged(QtProperty*, bool)));

    auto* filePathManager = new QtFilePathPropertyManager(this);
    d->addType(filePathTypeId(), filePathManager, stringType, {{d->filterAttribute, stringType}});
    connect(filePathManager, SIGNAL(valueChanged(QtProperty*, const QString&)), this,
            SLOT(slotValueChanged(QtProperty*, const QString&)));
    connect(filePathManager, SIGNAL(filterNameChanged(QtProperty*, const QString&)), this,
            SLOT(slotFilterNameChanged(QtProperty*, const QString&)));

    auto* cursorManager = new QtCursorPropertyManager(this);
    d->addType(QMetaType::QCursor, cursorManager, QMetaType::QCursor, {});
    connect(cursorManager, SIGNAL(valueChanged(QtProperty*, const QCursor&)), this,
            SLOT(slotValueChanged(QtProperty*, const QCursor&)));

    auto* flagManager = new QtFlagPropertyManager(this);
    d->addType(flagTypeId(), flagManager, intType, {{d->flagNamesAttribute, QMetaType::QStringList}});
    d->addSubManager(flagManager->subBoolPropertyManager(), boolType);
    connect(flagManager, SIGNAL(valueChanged(QtProperty*, int)), this, SLOT(slotValueChanged(QtProperty*, int)));
    connect(flagManager, SIGNAL(flagNamesChanged(QtProperty*, const QStringList&)), this,
            SLOT(slotFlagNamesChanged(QtProperty*, const QStringList&)));
    connect(flagManager->subBoolPropertyManager(), SIGNAL(valueChanged(QtProperty*, bool)), this,
            SLOT(slotValueChanged(QtProperty*, bool)));

    auto* groupManager = new QtGroupPropertyManager(this);
    d->addType(groupTypeId(), groupManager, QMetaType::UnknownType, {});

    // Every manager in use, sub-managers included, refreshes rows and
    // reports compound sub-properties through this manager.
    for (auto it = d->managerToType.constBegin(); it != d->managerToType.constEnd(); ++it) {
        auto* manager = const_cast<QtAbstractPropertyManager*>(it.key());
        connect(manager, SIGNAL(propertyChanged(QtProperty*)), this, SLOT(slotPropertyChanged(QtProperty*)));
        connect(manager, SIGNAL(propertyInserted(QtProperty*, QtProperty*, QtProperty*)), this,
                SLOT(slotPropertyInserted(QtProperty*, QtProperty*, QtProperty*)));
        connect(manager, SIGNAL(propertyRemoved(QtProperty*, QtProperty*)), this,
                SLOT(slotPropertyRemoved(QtProperty*, QtProperty*)));
    }
}

QtVariantPropertyManager::~QtVariantPropertyManager()
{
    clear();
    // The sub-managers outlive this body; they must not call back in.
    for (auto it = d_ptr->managerToType.constBegin(); it != d_ptr->managerToType.constEnd(); ++it) {
        disconnect(it.key(), nullptr, this, nullptr);
    }
    delete d_ptr;
}

QtVariantProperty* QtVariantPropertyManager::addProperty(int propertyType, const QString& name)
{
    if (!isPropertyTypeSupported(propertyType)) {
        return nullptr;
    }
    const bool wasCreating = d_ptr->creatingProperty;
    const int previousType = d_ptr->pendingType;
    d_ptr->creatingProperty = true;
    d_ptr->pendingType = propertyType;
    QtProperty* property = QtAbstractPropertyManager::addProperty(name);
    d_ptr->creatingProperty = wasCreating;
    d_ptr->pendingType = previousType;
    return variantProperty(property);
}

QtProperty* QtVariantPropertyManager::createProperty()
{
    // Only through addProperty with a type.
    return d_ptr->creatingProperty ? new QtVariantProperty(this) : nullptr;
}

void QtVariantPropertyManager::initializeProperty(QtProperty* property)
{
    auto* varProperty = static_cast<QtVariantProperty*>(property);
    const int type = d_ptr->pendingType;
    QtProperty* internal = d_ptr->pendingInternal;
    d_ptr->pendingInternal = nullptr;
    if (!internal) {
        QtAbstractPropertyManager* manager = d_ptr->types.value(type).manager;
        internal = manager ? manager->addProperty() : nullptr;
    }
    d_ptr->propertyToType[property] = type;
    d_ptr->propertyToInternal[property] = internal;
    if (!internal) {
        return;
    }
    d_ptr->internalToProperty[internal] = varProperty;
    d_ptr->internalToType[internal] = type;
    QtVariantProperty* after = nullptr;
    const QList<QtProperty*> children = internal->subProperties();
    for (QtProperty* child : children) {
        if (QtVariantProperty* made = d_ptr->createSubProperty(varProperty, after, child)) {
            after = made;
        }
    }
}

void QtVariantPropertyManager::uninitializeProperty(QtProperty* property)
{
    d_ptr->propertyToType.remove(property);
    QtProperty* internal = d_ptr->propertyToInternal.take(property);
    if (!internal) {
        return;
    }
    d_ptr->internalToProperty.remove(internal);
    d_ptr->internalToType.remove(internal);
    if (!d_ptr->destroyingSubProperties) {
        delete internal;
    }
}

QtProperty* QtVariantPropertyManager::internalProperty(const QtProperty* property) const
{
    return d_ptr->propertyToInternal.value(property);
}

int QtVariantPropertyManager::propertyType(const QtProperty* property) const
{
    return d_ptr->propertyToType.value(property, 0);
}

int QtVariantPropertyManager::valueType(const QtProperty* property) const
{
    return valueType(propertyType(property));
}

QtVariantProperty* QtVariantPropertyManager::variantProperty(const QtProperty* property) const
{
    if (!d_ptr->propertyToType.contains(property)) {
        return nullptr;
    }
    return static_cast<QtVariantProperty*>(const_cast<QtProperty*>(property));
}

bool QtVariantPropertyManager::isPropertyTypeSupported(int propertyType) const
{
    return d_ptr->types.contains(propertyType);
}

int QtVariantPropertyManager::valueType(int propertyType) const
{
    return d_ptr->types.value(propertyType).valueType;
}

QStringList QtVariantPropertyManager::attributes(int propertyType) const
{
    return d_ptr->types.value(propertyType).attributes.keys();
}

int QtVariantPropertyManager::attributeType(int propertyType, const QString& attribute) const
{
    return d_ptr->types.value(propertyType).attributes.value(attribute, QMetaType::UnknownType);
}

QVariant QtVariantPropertyManager::value(const QtProperty* property) const
{
    const QtProperty* internal = d_ptr->propertyToInternal.value(property);
    if (!internal) {
        return QVariant();
    }
    return ValueManagers::value(internal->propertyManager(), internal);
}

QVariant QtVariantPropertyManager::attributeValue(const QtProperty* property, const QString& attribute) const
{
    const int type = propertyType(property);
    if (!attributeType(type, attribute)) {
        return QVariant();
    }
    const QtProperty* internal = d_ptr->propertyToInternal.value(property);
    if (!internal) {
        return QVariant();
    }
    const auto* d = d_ptr;
    QtAbstractPropertyManager* manager = internal->propertyManager();
    if (auto* m = qobject_cast<QtIntPropertyManager*>(manager)) {
        return d->rangeAttribute(m, internal, attribute);
    }
    if (auto* m = qobject_cast<QtDoublePropertyManager*>(manager)) {
        if (attribute == d->decimalsAttribute) {
            return m->decimals(internal);
        }
        return d->rangeAttribute(m, internal, attribute);
    }
    if (auto* m = qobject_cast<QtBoolPropertyManager*>(manager)) {
        return m->textVisible(internal);
    }
    if (auto* m = qobject_cast<QtStringPropertyManager*>(manager)) {
        if (attribute == d->regExpAttribute) {
            return m->regExp(internal);
        }
        if (attribute == d->echoModeAttribute) {
            return int(m->echoMode(internal));
        }
        return m->isReadOnly(internal);
    }
    if (auto* m = qobject_cast<QtEnumPropertyManager*>(manager)) {
        if (attribute == d->enumNamesAttribute) {
            return m->enumNames(internal);
        }
        return QVariant::fromValue<QtIconMap>(m->enumIcons(internal));
    }
    if (auto* m = qobject_cast<QtFlagPropertyManager*>(manager)) {
        return m->flagNames(internal);
    }
    if (auto* m = qobject_cast<QtFilePathPropertyManager*>(manager)) {
        return m->filterName(internal);
    }
    return QVariant();
}

void QtVariantPropertyManager::setValue(QtProperty* property, const QVariant& val)
{
    QtProperty* internal = d_ptr->propertyToInternal.value(property);
    const int type = valueType(property);
    if (!internal || type == QMetaType::UnknownType || !val.isValid()) {
        return;
    }
    QVariant v = val;
    if (v.userType() != type && (!v.canConvert(type) || !v.convert(type))) {
        return;
    }
    ValueManagers::setValue(internal->propertyManager(), internal, v);
}

void QtVariantPropertyManager::setAttribute(QtProperty* property, const QString& attribute, const QVariant& value)
{
    QtProperty* internal = d_ptr->propertyToInternal.value(property);
    const int type = attributeType(propertyType(property), attribute);
    if (!internal || type == QMetaType::UnknownType || !value.isValid()) {
        return;
    }
    const auto* d = d_ptr;
    QtAbstractPropertyManager* manager = internal->propertyManager();
    if (auto* m = qobject_cast<QtFilePathPropertyManager*>(manager)) {
        // A value that is no text gives an empty filter.
        m->setFilterName(internal, value.toString());
        return;
    }
    if (type != iconMapTypeId() && !value.canConvert(type)) {
        return;
    }
    if (auto* m = qobject_cast<QtIntPropertyManager*>(manager)) {
        d->setRangeAttribute(m, internal, attribute, value);
    } else if (auto* m = qobject_cast<QtDoublePropertyManager*>(manager)) {
        if (attribute == d->decimalsAttribute) {
            m->setDecimals(internal, value.toInt());
        } else {
            d->setRangeAttribute(m, internal, attribute, value);
        }
    } else if (auto* m = qobject_cast<QtBoolPropertyManager*>(manager)) {
        m->setTextVisible(internal, value.toBool());
    } else if (auto* m = qobject_cast<QtStringPropertyManager*>(manager)) {
        if (attribute == d->regExpAttribute) {
            m->setRegExp(internal, value.toRegularExpression());
        } else if (attribute == d->echoModeAttribute) {
            m->setEchoMode(internal, static_cast<QLineEdit::EchoMode>(value.toInt()));
        } else {
            m->setReadOnly(internal, value.toBool());
        }
    } else if (auto* m = qobject_cast<QtEnumPropertyManager*>(manager)) {
        if (attribute == d->enumNamesAttribute) {
            m->setEnumNames(internal, value.toStringList());
        } else {
            m->setEnumIcons(internal, value.value<QtIconMap>());
        }
    } else if (auto* m = qobject_cast<QtFlagPropertyManager*>(manager)) {
        m->setFlagNames(internal, value.toStringList());
    }
}

bool QtVariantPropertyManager::hasValue(const QtProperty* property) const
{
    if (propertyType(property) == groupTypeId()) {
        return false;
    }
    const QtProperty* internal = d_ptr->propertyToInternal.value(property);
    return internal ? internal->hasValue() : true;
}

QString QtVariantPropertyManager::valueText(const QtProperty* property) const
{
    const QtProperty* internal = d_ptr->propertyToInternal.value(property);
    return internal ? internal->valueText() : QString();
}

QString QtVariantPropertyManager::displayText(const QtProperty* property) const
{
    const QtProperty* internal = d_ptr->propertyToInternal.value(property);
    return internal ? internal->displayText() : QString();
}

QIcon QtVariantPropertyManager::valueIcon(const QtProperty* property) const
{
    const QtProperty* internal = d_ptr->propertyToInternal.value(property);
    return internal ? internal->valueIcon() : QIcon();
}

QLineEdit::EchoMode QtVariantPropertyManager::echoMode(const QtProperty* property) const
{
    const QtProperty* internal = d_ptr->propertyToInternal.value(property);
    if (auto* m = internal ? qobject_cast<QtStringPropertyManager*>(internal->propertyManager()) : nullptr) {
        return m->echoMode(internal);
    }
    return QLineEdit::Normal;
}

void QtVariantPropertyManager::slotValueChanged(QtProperty* property, int val)
{
    d_ptr->valueChanged(property, val);
}

void QtVariantPropertyManager::slotValueChanged(QtProperty* property, double val)
{
    d_ptr->valueChanged(property, val);
}

void QtVariantPropertyManager::slotValueChanged(QtProperty* property, bool val)
{
    d_ptr->valueChanged(property, val);
}

void QtVariantPropertyManager::slotValueChanged(QtProperty* property, const QString& val)
{
    d_ptr->valueChanged(property, val);
}

void QtVariantPropertyManager::slotValueChanged(QtProperty* property, const QColor& val)
{
    d_ptr->valueChanged(property, val);
}

void QtVariantPropertyManager::slotValueChanged(QtProperty* property, const QFont& val)
{
    d_ptr->valueChanged(property, val);
}

void QtVariantPropertyManager::slotValueChanged(QtProperty* property, const QCursor& val)
{
    d_ptr->valueChanged(property, val);
}

void QtVariantPropertyManager::slotRangeChanged(QtProperty* property, int min, int max)
{
    // Both announcements name the property looked up afresh, since a
    // receiver of the first may delete it.
    d_ptr->attributeChanged(property, d_ptr->minimumAttribute, min);
    d_ptr->attributeChanged(property, d_ptr->maximumAttribute, max);
}

void QtVariantPropertyManager::slotRangeChanged(QtProperty* property, double min, double max)
{
    d_ptr->attributeChanged(property, d_ptr->minimumAttribute, min);
    d_ptr->attributeChanged(property, d_ptr->maximumAttribute, max);
}

void QtVariantPropertyManager::slotSingleStepChanged(QtProperty* property, int step)
{
    d_ptr->attributeChanged(property, d_ptr->singleStepAttribute, step);
}

void QtVariantPropertyManager::slotSingleStepChanged(QtProperty* property, double step)
{
    d_ptr->attributeChanged(property, d_ptr->singleStepAttribute, step);
}

void QtVariantPropertyManager::slotDecimalsChanged(QtProperty* property, int prec)
{
    d_ptr->attributeChanged(property, d_ptr->decimalsAttribute, prec);
}

void QtVariantPropertyManager::slotReadOnlyChanged(QtProperty* property, bool readOnly)
{
    d_ptr->attributeChanged(property, d_ptr->readOnlyAttribute, readOnly);
}

void QtVariantPropertyManager::slotTextVisibleChanged(QtProperty* property, bool textVisible)
{
    d_ptr->attributeChanged(property, d_ptr->textVisibleAttribute, textVisible);
}

void QtVariantPropertyManager::slotRegExpChanged(QtProperty* property, const QRegularExpression& regExp)
{
    d_ptr->attributeChanged(property, d_ptr->regExpAttribute, regExp);
}

void QtVariantPropertyManager::slotEchoModeChanged(QtProperty* property, int mode)
{
    d_ptr->attributeChanged(property, d_ptr->echoModeAttribute, mode);
}

void QtVariantPropertyManager::slotEnumNamesChanged(QtProperty* property, const QStringList& names)
{
    d_ptr->attributeChanged(property, d_ptr->enumNamesAttribute, names);
}

void QtVariantPropertyManager::slotEnumIconsChanged(QtProperty* property, const QMap<int, QIcon>& icons)
{
    d_ptr->attributeChanged(property, d_ptr->enumIconsAttribute, QVariant::fromValue<QtIconMap>(icons));
}

void QtVariantPropertyManager::slotFlagNamesChanged(QtProperty* property, const QStringList& names)
{
    d_ptr->attributeChanged(property, d_ptr->flagNamesAttribute, names);
}

void QtVariantPropertyManager::slotFilterNameChanged(QtProperty* property, const QString& filter)
{
    d_ptr->attributeChanged(property, d_ptr->filterAttribute, filter);
}

void QtVariantPropertyManager::slotPropertyChanged(QtProperty* property)
{
    if (QtVariantProperty* varProperty = d_ptr->internalToProperty.value(property)) {
        emit propertyChanged(varProperty);
    }
}

void QtVariantPropertyManager::slotPropertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after)
{
    QtVariantProperty* varParent = d_ptr->internalToProperty.value(parent);
    if (!varParent) {
        return;
    }
    QtVariantProperty* varAfter = nullptr;
    if (after) {
        varAfter = d_ptr->internalToProperty.value(after);
        if (!varAfter) {
            return;
        }
    }
    d_ptr->createSubProperty(varParent, varAfter, property);
}

void QtVariantPropertyManager::slotPropertyRemoved(QtProperty* property, QtProperty*)
{
    QtVariantProperty* varProperty = d_ptr->internalToProperty.value(property);
    if (!varProperty) {
        return;
    }
    // The internal property is going (or has left its parent); its wrapper
    // goes without taking the internal one along.
    const bool wasDestroying = d_ptr->destroyingSubProperties;
    d_ptr->destroyingSubProperties = true;
    delete varProperty;
    d_ptr->destroyingSubProperties = wasDestroying;
}
