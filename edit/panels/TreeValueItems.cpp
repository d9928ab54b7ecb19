/*
 * Makes one property item from one key of a Config block and fills it according to its type. The
 * item is created through PublicProperty with the panel's manager, then a chain of type branches
 * turns the stored text into a value and the row's options into attributes. What an option means
 * depends on the type: numbers read them by position, enumerations as their names, file paths as
 * extensions and strings as markers.
 */
#include "TreeValueItems.h"

#include "PropertyTypes.h"
#include "PublicProperty.h"
#include "keyPropert.h"
#include "qtvariantproperty.h"

#include <QColor>

using osgEarth::Config;

namespace {

// Option i as a number, or nothing when the list is short or the option is "-".
bool optionAt(const QStringList& options, int i, double& out)
{
    if (i >= options.size() || options.at(i) == QLatin1String("-")) {
        return false;
    }
    bool ok = false;
    out = options.at(i).toDouble(&ok);
    return ok;
}

} // namespace

TreeValueItems::TreeValueItems(QtVariantPropertyManager* manager) : manager(manager) {}

QtVariantProperty* TreeValueItems::item(const QString& key, int type, const QStringList& options, const Config& block,
                                        int elementIndex) const
{
    const std::string name = key.toStdString();
    // A key that is present with an empty value still gets an item; null is for an absent key.
    if (!block.hasChild(name)) {
        return nullptr;
    }
    QtVariantProperty* out = PublicProperty::setPropertyName(key, type, manager, elementIndex);
    if (!out) {
        return nullptr;
    }
    const QString text = QString::fromStdString(block.child(name).value());
    // The item is not registered yet, so setting its value writes nothing back.
    if (type == PropertyTypes::boolType()) {
        out->setValue(text == QLatin1String("true"));
    } else if (type == PropertyTypes::stringType()) {
        if (options.contains(QLatin1String(keyPropert::translateMarker))) {
            PublicProperty::setPropertyValue(out, text);
        } else {
            out->setValue(text);
        }
        // The driver is read-only whatever its options say; other strings need the marker.
        if (key == QLatin1String("driver") || options.contains(QLatin1String(keyPropert::readOnlyMarker))) {
            out->setAttribute(QStringLiteral("readOnly"), true);
        }
    } else if (type == PropertyTypes::filePathType()) {
        // Options "png" and "jpg" become "*.png;;*.jpg", and no options at all give "*.*".
        QStringList filters;
        for (const QString& option : options) {
            filters << QStringLiteral("*.") + option;
        }
        out->setAttribute(QStringLiteral("filter"), filters.isEmpty() ? QStringLiteral("*.*") : filters.join(";;"));
        out->setValue(text);
    } else if (type == PropertyTypes::enumType()) {
        out->setAttribute(QStringLiteral("enumNames"), options);
        // The value is an index into the names, so they are set first. Text that is not among them
        // gives the index after the last: 3 for three names.
        const int at = options.indexOf(text);
        out->setValue(at < 0 ? options.size() : at);
    } else if (type == PropertyTypes::doubleType()) {
        out->setValue(text.toDouble());
        double number = 0.0;
        if (optionAt(options, 0, number)) {
            out->setAttribute(QStringLiteral("minimum"), number);
        }
        if (optionAt(options, 1, number)) {
            out->setAttribute(QStringLiteral("maximum"), number);
        }
        if (optionAt(options, 2, number)) {
            out->setAttribute(QStringLiteral("singleStep"), number);
        }
        if (optionAt(options, 3, number)) {
            out->setAttribute(QStringLiteral("decimals"), int(number));
        }
        // Bounds may clamp the value: set it again within them.
        out->setValue(text.toDouble());
    } else if (type == PropertyTypes::intType()) {
        out->setValue(text.toInt());
        // Bounds and step are read as doubles and cut to whole numbers, so an option "1.5" counts
        // as 1.
        double number = 0.0;
        if (optionAt(options, 0, number)) {
            out->setAttribute(QStringLiteral("minimum"), int(number));
        }
        if (optionAt(options, 1, number)) {
            out->setAttribute(QStringLiteral("maximum"), int(number));
        }
        if (optionAt(options, 2, number)) {
            out->setAttribute(QStringLiteral("singleStep"), int(number));
        }
        out->setValue(text.toInt());
    } else if (type == PropertyTypes::colourType()) {
        // Alpha stands last in the text, while QColor reads a nine-character name with alpha
        // first, so the two parts are read apart: "#ff000080" gives red from the first seven
        // characters and alpha 128 from "80".
        QColor colour(text.left(7));
        if (colour.isValid() && text.size() > 7) {
            bool ok = false;
            const int alpha = text.mid(7, 2).toInt(&ok, 16);
            if (ok) {
                colour.setAlpha(alpha);
            }
        }
        out->setValue(colour);
    }
    // A type that matches no branch returns its item without a value or attribute from here.
    return out;
}
