#include "QtFilePathEditorFactory.h"

#include "QtFilePathEditWidget.h"

void QtFilePathEditorFactory::followManager(QtFilePathPropertyManager* manager)
{
    follow(manager, &QtFilePathPropertyManager::valueChanged,
           [](QtFilePathEditWidget* editor, QtProperty*, const QString& value) { editor->setText(value); });
    follow(manager, &QtFilePathPropertyManager::filterNameChanged,
           [](QtFilePathEditWidget* editor, QtProperty*, const QString& filter) { editor->setFilter(filter); });
}

QtFilePathEditWidget* QtFilePathEditorFactory::makeEditor(QtFilePathPropertyManager* manager, QtProperty* property,
                                                          QWidget* parent)
{
    auto* editor = new QtFilePathEditWidget(parent);
    editor->setFilter(manager->filterName(property));
    editor->setText(manager->value(property));
    commitOn(editor, &QtFilePathEditWidget::valueChanged);
    return editor;
}
