/*
 * Keeps a font per property and splits it into sub-properties of three inner managers: the family
 * as an enum, the point size as an integer and five styles as booleans. setValue stores a font and
 * hands its parts down through updateSubProperties. An edited part arrives in the slot for its
 * type, which changes a copy of the stored font and calls setValue. m_settingValue is on while
 * parts are handed down, so that the slots ignore the echoes.
 */
#include "qtpropertymanager.h"

#include <iterator>

#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

// The inner managers are children of this object and are deleted with it. The family list is read
// once, here, so families installed later are not in m_families.
QtFontPropertyManager::QtFontPropertyManager(QObject* parent)
    : QtCompoundPropertyManager(parent), m_intManager(new QtIntPropertyManager(this)),
      m_enumManager(new QtEnumPropertyManager(this)), m_boolManager(new QtBoolPropertyManager(this)),
      m_families(QFontDatabase().families())
{
    connect(m_intManager, SIGNAL(valueChanged(QtProperty*, int)), this, SLOT(slotIntChanged(QtProperty*, int)));
    connect(m_enumManager, SIGNAL(valueChanged(QtProperty*, int)), this, SLOT(slotEnumChanged(QtProperty*, int)));
    connect(m_boolManager, SIGNAL(valueChanged(QtProperty*, bool)), this, SLOT(slotBoolChanged(QtProperty*, bool)));
    connect(m_intManager, SIGNAL(propertyDestroyed(QtProperty*)), this, SLOT(slotPropertyDestroyed(QtProperty*)));
    connect(m_enumManager, SIGNAL(propertyDestroyed(QtProperty*)), this, SLOT(slotPropertyDestroyed(QtProperty*)));
    connect(m_boolManager, SIGNAL(propertyDestroyed(QtProperty*)), this, SLOT(slotPropertyDestroyed(QtProperty*)));
}

QtFontPropertyManager::~QtFontPropertyManager()
{
    // Runs here while the inner managers and this class's subPropertiesOf still exist; deleting a
    // property needs both.
    clear();
}

QtIntPropertyManager* QtFontPropertyManager::subIntPropertyManager() const
{
    return m_intManager;
}

QtEnumPropertyManager* QtFontPropertyManager::subEnumPropertyManager() const
{
    return m_enumManager;
}

QtBoolPropertyManager* QtFontPropertyManager::subBoolPropertyManager() const
{
    return m_boolManager;
}

void QtFontPropertyManager::updateSubProperties(const Data& data)
{
    const QFont& f = data.value;
    // Without the flag, setEnumNames would report index 0 and slotEnumChanged would write the
    // first family into the font.
    m_settingValue = true;
    if (data.family) {
        QStringList names = m_families;
        // A family that is not installed is added to the end of this property's own list: with 100
        // known families it gets index 100. As additions go to the end, the indexes of m_families
        // hold with or without one.
        if (!names.contains(f.family())) {
            names.append(f.family());
            m_enumManager->setEnumNames(data.family, names);
        }
        m_enumManager->setValue(data.family, names.indexOf(f.family()));
    }
    if (data.pointSize) {
        m_intManager->setValue(data.pointSize, f.pointSize());
    }
    // The same order as the names in initializeProperty and the setters in slotBoolChanged; a
    // change to one has to be made in the others.
    const bool styles[5] = {f.bold(), f.italic(), f.underline(), f.strikeOut(), f.kerning()};
    for (int i = 0; i < data.styles.size(); ++i) {
        m_boolManager->setValue(data.styles.at(i), styles[i]);
    }
    m_settingValue = false;
}

void QtFontPropertyManager::setValue(QtProperty* property, const QFont& val)
{
    auto it = m_values.find(property);
    // QFont's equality does not look at which attributes were set explicitly. The resolve mask
    // does, so a font that looks the same but sets bold explicitly still counts as a change.
    if (it == m_values.end() || (it->value == val && it->value.resolve() == val.resolve())) {
        return;
    }
    it->value = val;
    updateSubProperties(*it);
    emit propertyChanged(property);
    emit valueChanged(property, val);
}

QString QtFontPropertyManager::valueText(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return QString();
    }
    return tr("[%1, %2]").arg(it->value.family()).arg(it->value.pointSize());
}

QIcon QtFontPropertyManager::valueIcon(const QtProperty* property) const
{
    const auto it = m_values.constFind(property);
    if (it == m_values.constEnd()) {
        return QIcon();
    }
    QFont f = it->value;
    // A fixed size, so that the letter suits the 16-pixel icon whatever the size of the font.
    f.setPointSize(13);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(f);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
    return QIcon(pixmap);
}

void QtFontPropertyManager::initializeProperty(QtProperty* property)
{
    Data data;
    // The parts have no owner until they are adopted below, so the slots ignore the signals raised
    // while they are set up.
    data.family = m_enumManager->addProperty(tr("Family"));
    m_enumManager->setEnumNames(data.family, m_families);
    data.pointSize = m_intManager->addProperty(tr("Point Size"));
    // QFont::setPointSize needs a size above zero.
    m_intManager->setMinimum(data.pointSize, 1);
    const char* styles[5] = {QT_TR_NOOP("Bold"), QT_TR_NOOP("Italic"), QT_TR_NOOP("Underline"), QT_TR_NOOP("Strikeout"),
                             QT_TR_NOOP("Kerning")};
    for (const char* name : styles) {
        data.styles.append(m_boolManager->addProperty(tr(name)));
    }
    for (QtProperty* sub : subPropertiesOf(data)) {
        adoptSubProperty(property, sub);
    }
    // Stored first, then the new record's font gives the parts their starting values, and only
    // then are they attached to the property.
    m_values[property] = data;
    updateSubProperties(data);
    property->addSubProperty(data.family);
    property->addSubProperty(data.pointSize);
    for (QtProperty* p : data.styles) {
        property->addSubProperty(p);
    }
}

QList<QtProperty*> QtFontPropertyManager::subPropertiesOf(const Data& data) const
{
    // The family or size entry is null once its sub-property has been deleted; deleteSubProperties
    // passes over it.
    return QList<QtProperty*>{data.family, data.pointSize} + data.styles;
}

// Family and size leave a null pointer behind, which updateSubProperties tests for, while a style
// leaves the list.
void QtFontPropertyManager::forgetSubProperty(Data& data, QtProperty* sub)
{
    if (data.family == sub) {
        data.family = nullptr;
    }
    if (data.pointSize == sub) {
        data.pointSize = nullptr;
    }
    data.styles.removeAll(sub);
}

void QtFontPropertyManager::slotIntChanged(QtProperty* sub, int value)
{
    QtProperty* property = ownerOf(sub);
    if (m_settingValue || !property) {
        return;
    }
    QFont f = m_values.value(property).value;
    f.setPointSize(value);
    setValue(property, f);
}

void QtFontPropertyManager::slotEnumChanged(QtProperty* sub, int value)
{
    QtProperty* property = ownerOf(sub);
    if (m_settingValue || !property) {
        return;
    }
    // The names come from the sub-property and not from m_families, because its list may have one
    // more family at the end.
    const QStringList names = m_enumManager->enumNames(sub);
    if (value < 0 || value >= names.size()) {
        return;
    }
    QFont f = m_values.value(property).value;
    f.setFamily(names.at(value));
    setValue(property, f);
}

void QtFontPropertyManager::slotBoolChanged(QtProperty* sub, bool value)
{
    QtProperty* property = ownerOf(sub);
    if (m_settingValue || !property) {
        return;
    }
    // In the order of the style sub-properties.
    static void (QFont::*const setters[])(bool) = {&QFont::setBold, &QFont::setItalic, &QFont::setUnderline,
                                                   &QFont::setStrikeOut, &QFont::setKerning};
    // With the five styles in place, index 3 is Strikeout and picks setStrikeOut.
    const int i = m_values.value(property).styles.indexOf(sub);
    if (i < 0 || i >= int(std::size(setters))) {
        return;
    }
    QFont f = m_values.value(property).value;
    (f.*setters[i])(value);
    setValue(property, f);
}

// Serves the three inner managers alike, since the owner map does not depend on the type of the
// sub-property.
void QtFontPropertyManager::slotPropertyDestroyed(QtProperty* sub)
{
    subPropertyDestroyed(sub);
}
