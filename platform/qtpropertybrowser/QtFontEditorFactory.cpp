#include "qteditorfactory.h"

#include "QtFontEditWidget.h"

void QtFontEditorFactory::followManager(QtFontPropertyManager* manager)
{
    follow(manager, &QtFontPropertyManager::valueChanged,
           [](QtFontEditWidget* editor, QtProperty*, const QFont& value) { editor->setValue(value); });
}

QtFontEditWidget* QtFontEditorFactory::makeEditor(QtFontPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QtFontEditWidget(parent);
    editor->setValue(manager->value(property));
    commitOn(editor, &QtFontEditWidget::valueChanged);
    return editor;
}
