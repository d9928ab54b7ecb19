#include "qteditorfactory.h"

#include "QtColorEditWidget.h"

void QtColorEditorFactory::followManager(QtColorPropertyManager* manager)
{
    follow(manager, &QtColorPropertyManager::valueChanged,
           [](QtColorEditWidget* editor, QtProperty*, const QColor& value) { editor->setValue(value); });
}

QtColorEditWidget* QtColorEditorFactory::makeEditor(QtColorPropertyManager* manager, QtProperty* property,
                                                    QWidget* parent)
{
    auto* editor = new QtColorEditWidget(parent);
    editor->setValue(manager->value(property));
    commitOn(editor, &QtColorEditWidget::valueChanged);
    return editor;
}
