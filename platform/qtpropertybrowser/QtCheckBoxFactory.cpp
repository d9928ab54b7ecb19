/*
 * Ties boolean properties to QtBoolEdit editors: manager signals update the editors, and an
 * editor's toggled signal commits the new value.
 */
#include "qteditorfactory.h"

#include "QtBoolEdit.h"

template <>
void QtTypedEditorFactory<QtBoolPropertyManager, QtBoolEdit>::followManager(QtBoolPropertyManager* manager)
{
    // setChecked does not emit toggled, so a change coming from the manager is not committed back
    // as a user edit.
    follow(manager, &QtBoolPropertyManager::valueChanged,
           [](QtBoolEdit* editor, QtProperty*, bool value) { editor->setChecked(value); });
    follow(manager, &QtBoolPropertyManager::textVisibleChanged,
           [](QtBoolEdit* editor, QtProperty*, bool textVisible) { editor->setTextVisible(textVisible); });
}

template <>
QtBoolEdit* QtTypedEditorFactory<QtBoolPropertyManager, QtBoolEdit>::makeEditor(QtBoolPropertyManager* manager,
                                                                                QtProperty* property, QWidget* parent)
{
    auto* editor = new QtBoolEdit(parent);
    editor->setTextVisible(manager->textVisible(property));
    editor->setChecked(manager->value(property));
    commitOn(editor, &QtBoolEdit::toggled);
    return editor;
}
