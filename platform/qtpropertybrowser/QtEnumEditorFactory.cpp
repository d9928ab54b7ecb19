/*
 * Edits enum properties in a combo box with one row per name, so that the row index is the
 * property's value. A new value in the manager moves the selection, and new names or icons rebuild
 * the rows through fill. The user's choice goes the other way, through commitOn.
 */
#include "qteditorfactory.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {
// Fills editor with the names and icons of property and selects its value.
void fill(QComboBox* editor, QtEnumPropertyManager* manager, QtProperty* property)
{
    // Filling changes the current row by itself: the first item added to an empty box becomes
    // current. Unblocked, a property with value 2 would be reported as 0 on the way.
    const QSignalBlocker blocker(editor);
    editor->clear();
    const QStringList names = manager->enumNames(property);
    const QMap<int, QIcon> icons = manager->enumIcons(property);
    for (int i = 0; i < names.size(); ++i) {
        // An index without an entry in the map gives a null icon, and the row shows its name
        // alone.
        editor->addItem(icons.value(i), names.at(i));
    }
    editor->setCurrentIndex(manager->value(property));
}
} // namespace

template <>
void QtTypedEditorFactory<QtEnumPropertyManager, QComboBox>::followManager(QtEnumPropertyManager* manager)
{
    // New names or icons fill the editor again from its manager.
    const auto refill = [this](QComboBox* editor, QtProperty* property) {
        // Without a manager for the property the editor keeps the rows it has.
        if (QtEnumPropertyManager* owner = propertyManager(property)) {
            fill(editor, owner, property);
        }
    };
    follow(manager, &QtEnumPropertyManager::valueChanged, [](QComboBox* editor, QtProperty*, int value) {
        const QSignalBlocker blocker(editor);
        editor->setCurrentIndex(value);
    });
    follow(manager, &QtEnumPropertyManager::enumNamesChanged,
           [refill](QComboBox* editor, QtProperty* property, const QStringList&) { refill(editor, property); });
    follow(manager, &QtEnumPropertyManager::enumIconsChanged,
           [refill](QComboBox* editor, QtProperty* property, const QMap<int, QIcon>&) { refill(editor, property); });
}

template <>
QComboBox* QtTypedEditorFactory<QtEnumPropertyManager, QComboBox>::makeEditor(QtEnumPropertyManager* manager,
                                                                              QtProperty* property, QWidget* parent)
{
    auto* editor = new QComboBox(parent);
    // Together with the minimum length of 1 this bases the width on one character and an icon, so
    // that long names do not force a wide editor.
    editor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    editor->setMinimumContentsLength(1);
    fill(editor, manager, property);
    commitOn(editor, qOverload<int>(&QComboBox::currentIndexChanged));
    return editor;
}
