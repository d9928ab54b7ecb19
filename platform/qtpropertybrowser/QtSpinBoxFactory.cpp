/*
 * Supplies the two steps that tie spin boxes to an integer manager, both resting on the
 * bounded-number helpers of the template.
 */
#include "qteditorfactory.h"

#include <QSpinBox>

template <>
void QtTypedEditorFactory<QtIntPropertyManager, QSpinBox>::followManager(QtIntPropertyManager* manager)
{
    followBoundedNumber(manager);
}

template <>
QSpinBox* QtTypedEditorFactory<QtIntPropertyManager, QSpinBox>::makeEditor(QtIntPropertyManager* manager,
                                                                           QtProperty* property, QWidget* parent)
{
    auto* editor = new QSpinBox(parent);
    fillBoundedNumber(editor, manager, property);
    // Connected last, so the range and value set above are not written back.
    commitOn(editor, qOverload<int>(&QSpinBox::valueChanged));
    return editor;
}
