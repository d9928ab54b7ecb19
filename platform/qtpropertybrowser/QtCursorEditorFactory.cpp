/*
 * Edits cursor properties in a combo box whose row number is the Qt::CursorShape value itself, so
 * the order of shapeNames is what keeps both directions right.
 */
#include "qteditorfactory.h"

#include <QComboBox>
#include <QSignalBlocker>

template <>
void QtTypedEditorFactory<QtCursorPropertyManager, QComboBox>::followManager(QtCursorPropertyManager* manager)
{
    follow(manager, &QtCursorPropertyManager::valueChanged, [](QComboBox* editor, QtProperty*, const QCursor& value) {
        // Without the blocker, showing the manager's value would look like a choice by the user
        // and be written back.
        const QSignalBlocker blocker(editor);
        editor->setCurrentIndex(value.shape());
    });
}

template <>
QComboBox* QtTypedEditorFactory<QtCursorPropertyManager, QComboBox>::makeEditor(QtCursorPropertyManager* manager,
                                                                                QtProperty* property, QWidget* parent)
{
    auto* editor = new QComboBox(parent);
    editor->addItems(QtCursorPropertyManager::shapeNames());
    editor->setCurrentIndex(manager->value(property).shape());
    connect(editor, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, editor](int shape) {
        // Index -1, meaning no selection, is not written to the property.
        if (shape >= 0 && shape <= Qt::LastCursor) {
            setValueOf(editor, QCursor(static_cast<Qt::CursorShape>(shape)));
        }
    });
    return editor;
}
