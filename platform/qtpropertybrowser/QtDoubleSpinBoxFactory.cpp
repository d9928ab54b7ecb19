#include "qteditorfactory.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>

template <>
void QtTypedEditorFactory<QtDoublePropertyManager, QDoubleSpinBox>::followManager(QtDoublePropertyManager* manager)
{
    followBoundedNumber(manager);
    // A new precision may round the value: the editor shows the manager's.
    follow(manager, &QtDoublePropertyManager::decimalsChanged,
           [this](QDoubleSpinBox* editor, QtProperty* property, int prec) {
               const QSignalBlocker blocker(editor);
               editor->setDecimals(prec);
               if (QtDoublePropertyManager* owner = propertyManager(property)) {
                   editor->setValue(owner->value(property));
               }
           });
}

template <>
QDoubleSpinBox*
QtTypedEditorFactory<QtDoublePropertyManager, QDoubleSpinBox>::makeEditor(QtDoublePropertyManager* manager,
                                                                          QtProperty* property, QWidget* parent)
{
    auto* editor = new QDoubleSpinBox(parent);
    // The precision first: the range and the value are rounded to it.
    editor->setDecimals(manager->decimals(property));
    fillBoundedNumber(editor, manager, property);
    commitOn(editor, qOverload<double>(&QDoubleSpinBox::valueChanged));
    return editor;
}
