// Creation of labelled and tagged property browser items.
#include "PublicProperty.h"

#include "qtvariantproperty.h"

namespace {

// Creates property browser items with a translated label and a what's-this tag built from the
// untranslated key. The setPropertyName overloads work out type, label and tag, and this helper
// makes the item. The tag does not change with the display language, so a panel can get back to
// the key from it.
QtVariantProperty* addItem(QtVariantPropertyManager* manager, int type, const QString& label, const QString& tag)
{
    if (!manager) {
        return nullptr;
    }
    QtVariantProperty* item = manager->addProperty(type, label);
    if (item) {
        item->setWhatsThis(tag);
    }
    return item;
}

} // namespace

PublicProperty::PublicProperty() : QObject(nullptr) {}

PublicProperty::~PublicProperty() = default;

QtProperty* PublicProperty::setPropertyName(QString key, QtVariantPropertyManager* manager)
{
    return addItem(manager, QtVariantPropertyManager::groupTypeId(), getTranslateString(key), key);
}

QtProperty* PublicProperty::setPropertyName(QString key, QtVariantPropertyManager* manager, int index, QString path)
{
    // The lookup needs the key as passed, "-" included, because the stage tables list it that way.
    QString label = getTranslateString(key);
    if (path.isEmpty()) {
        label += QString::number(index);
    }
    // With "imagelayers-", an empty path and index 2 the tag is "imagelayers@2". No separator is
    // put between path and index.
    const QString tag = QString(key).replace(QLatin1Char('-'), QLatin1Char('@')) + path + QString::number(index);
    return addItem(manager, QtVariantPropertyManager::groupTypeId(), label, tag);
}

QtVariantProperty* PublicProperty::setPropertyName(QString key, int type, QtVariantPropertyManager* manager, int index)
{
    QString tag = key;
    // Index 0 counts as a real index: "point" becomes "point*0".
    if (index != -1) {
        tag += QLatin1Char('*') + QString::number(index);
    }
    return addItem(manager, type, getTranslateString(key), tag);
}

void PublicProperty::setPropertyValue(QtVariantProperty* item, QString text)
{
    if (item) {
        item->setValue(getTranslateString(text));
    }
}
