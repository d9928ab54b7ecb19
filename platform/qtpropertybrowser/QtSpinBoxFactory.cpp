#include "qteditorfactory.h"

#include <QSpinBox>

void QtSpinBoxFactory::followManager(QtIntPropertyManager* manager)
{
    followBoundedNumber(manager);
}

QSpinBox* QtSpinBoxFactory::makeEditor(QtIntPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QSpinBox(parent);
    fillBoundedNumber(editor, manager, property);
    commitOn(editor, qOverload<int>(&QSpinBox::valueChanged));
    return editor;
}
