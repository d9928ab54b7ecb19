/*
 * Connects file-path properties with their editors: the manager's path and filter are shown in the
 * open editors, and a path the editor announces is committed to the manager.
 */
#include "QtFilePathEditorFactory.h"

#include "QtFilePathEditWidget.h"

template <>
void QtTypedEditorFactory<QtFilePathPropertyManager, QtFilePathEditWidget>::followManager(
    QtFilePathPropertyManager* manager)
{
    // This needs no signal blocker, since setText of the widget does not emit valueChanged.
    follow(manager, &QtFilePathPropertyManager::valueChanged,
           [](QtFilePathEditWidget* editor, QtProperty*, const QString& value) { editor->setText(value); });
    follow(manager, &QtFilePathPropertyManager::filterNameChanged,
           [](QtFilePathEditWidget* editor, QtProperty*, const QString& filter) { editor->setFilter(filter); });
}

template <>
QtFilePathEditWidget*
QtTypedEditorFactory<QtFilePathPropertyManager, QtFilePathEditWidget>::makeEditor(QtFilePathPropertyManager* manager,
                                                                                  QtProperty* property, QWidget* parent)
{
    auto* editor = new QtFilePathEditWidget(parent);
    // Filter and path are filled in before commitOn, so the editor is complete when its changes
    // start to count.
    editor->setFilter(manager->filterName(property));
    editor->setText(manager->value(property));
    commitOn(editor, &QtFilePathEditWidget::valueChanged);
    return editor;
}
