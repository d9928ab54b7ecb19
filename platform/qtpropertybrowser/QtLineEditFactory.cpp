/*
 * Edits string properties in line edits and keeps both sides in step. makeEditor fills a new
 * editor from the manager's current state, and followManager registers the handlers that carry
 * later manager changes into it. In the other direction, text goes back through setValueOf when
 * editing finishes, not on each keystroke.
 */
#include "qteditorfactory.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
void applyRegExp(QLineEdit* editor, const QRegularExpression& regExp)
{
    QValidator* old = const_cast<QValidator*>(editor->validator());
    if (regExp.isValid() && !regExp.pattern().isEmpty()) {
        editor->setValidator(new QRegularExpressionValidator(regExp, editor));
    } else {
        editor->setValidator(nullptr);
    }
    // Deleted only after the editor has let go of it, so the editor never holds a dangling
    // validator. Deleting null, when there was none, does nothing.
    delete old;
}
} // namespace

template <>
void QtTypedEditorFactory<QtStringPropertyManager, QLineEdit>::followManager(QtStringPropertyManager* manager)
{
    follow(manager, &QtStringPropertyManager::valueChanged, [](QLineEdit* editor, QtProperty*, const QString& value) {
        // setText moves the cursor to the end and clears the undo history, so text that already
        // matches, such as the editor's own commit coming back, is left alone.
        if (editor->text() != value) {
            editor->setText(value);
        }
    });
    follow(manager, &QtStringPropertyManager::regExpChanged,
           [](QLineEdit* editor, QtProperty*, const QRegularExpression& regExp) { applyRegExp(editor, regExp); });
    follow(manager, &QtStringPropertyManager::echoModeChanged, [](QLineEdit* editor, QtProperty*, int echoMode) {
        editor->setEchoMode(static_cast<QLineEdit::EchoMode>(echoMode));
    });
    follow(manager, &QtStringPropertyManager::readOnlyChanged,
           [](QLineEdit* editor, QtProperty*, bool readOnly) { editor->setReadOnly(readOnly); });
}

template <>
QLineEdit* QtTypedEditorFactory<QtStringPropertyManager, QLineEdit>::makeEditor(QtStringPropertyManager* manager,
                                                                                QtProperty* property, QWidget* parent)
{
    auto* editor = new QLineEdit(parent);
    editor->setEchoMode(manager->echoMode(property));
    editor->setReadOnly(manager->isReadOnly(property));
    applyRegExp(editor, manager->regExp(property));
    editor->setText(manager->value(property));
    connect(editor, &QLineEdit::editingFinished, this, [this, editor] {
        // Checked at commit time because the read-only state can change while the editor is open.
        if (!editor->isReadOnly()) {
            setValueOf(editor, editor->text());
        }
    });
    return editor;
}
