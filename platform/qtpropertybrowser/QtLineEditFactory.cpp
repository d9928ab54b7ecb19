#include "qteditorfactory.h"

#include "QtEditorFactoryPrivate.h"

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
    delete old;
}
} // namespace

QtLineEditFactory::QtLineEditFactory(QObject* parent)
    : QtAbstractEditorFactory<QtStringPropertyManager>(parent), d_ptr(new QtEditorFactoryPrivate<QLineEdit>)
{
}

QtLineEditFactory::~QtLineEditFactory()
{
    d_ptr->deleteEditors(this);
    delete d_ptr;
}

void QtLineEditFactory::connectPropertyManager(QtStringPropertyManager* manager)
{
    connect(manager, SIGNAL(valueChanged(QtProperty*, const QString&)), this,
            SLOT(slotPropertyChanged(QtProperty*, const QString&)));
    connect(manager, SIGNAL(regExpChanged(QtProperty*, const QRegularExpression&)), this,
            SLOT(slotRegExpChanged(QtProperty*, const QRegularExpression&)));
    connect(manager, SIGNAL(echoModeChanged(QtProperty*, int)), this, SLOT(slotEchoModeChanged(QtProperty*, int)));
    connect(manager, SIGNAL(readOnlyChanged(QtProperty*, bool)), this, SLOT(slotReadOnlyChanged(QtProperty*, bool)));
}

void QtLineEditFactory::disconnectPropertyManager(QtStringPropertyManager* manager)
{
    disconnect(manager, SIGNAL(valueChanged(QtProperty*, const QString&)), this,
               SLOT(slotPropertyChanged(QtProperty*, const QString&)));
    disconnect(manager, SIGNAL(regExpChanged(QtProperty*, const QRegularExpression&)), this,
               SLOT(slotRegExpChanged(QtProperty*, const QRegularExpression&)));
    disconnect(manager, SIGNAL(echoModeChanged(QtProperty*, int)), this, SLOT(slotEchoModeChanged(QtProperty*, int)));
    disconnect(manager, SIGNAL(readOnlyChanged(QtProperty*, bool)), this, SLOT(slotReadOnlyChanged(QtProperty*, bool)));
}

QWidget* QtLineEditFactory::createEditor(QtStringPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QLineEdit(parent);
    d_ptr->initializeEditor(property, editor);
    editor->setEchoMode(manager->echoMode(property));
    editor->setReadOnly(manager->isReadOnly(property));
    applyRegExp(editor, manager->regExp(property));
    editor->setText(manager->value(property));
    connect(editor, SIGNAL(editingFinished()), this, SLOT(slotEditingFinished()));
    connect(editor, SIGNAL(destroyed(QObject*)), this, SLOT(slotEditorDestroyed(QObject*)));
    return editor;
}

void QtLineEditFactory::forgetProperty(QtProperty* property)
{
    d_ptr->forgetProperty(property);
}

void QtLineEditFactory::slotPropertyChanged(QtProperty* property, const QString& value)
{
    for (QLineEdit* editor : d_ptr->editors(property)) {
        if (editor->text() != value) {
            editor->setText(value);
        }
    }
}

void QtLineEditFactory::slotRegExpChanged(QtProperty* property, const QRegularExpression& regExp)
{
    for (QLineEdit* editor : d_ptr->editors(property)) {
        applyRegExp(editor, regExp);
    }
}

void QtLineEditFactory::slotEchoModeChanged(QtProperty* property, int echoMode)
{
    for (QLineEdit* editor : d_ptr->editors(property)) {
        editor->setEchoMode(static_cast<QLineEdit::EchoMode>(echoMode));
    }
}

void QtLineEditFactory::slotReadOnlyChanged(QtProperty* property, bool readOnly)
{
    for (QLineEdit* editor : d_ptr->editors(property)) {
        editor->setReadOnly(readOnly);
    }
}

void QtLineEditFactory::slotEditingFinished()
{
    auto* editor = qobject_cast<QLineEdit*>(sender());
    QtProperty* property = d_ptr->propertyOf(sender());
    if (!editor || !property || editor->isReadOnly()) {
        return;
    }
    if (QtStringPropertyManager* manager = propertyManager(property)) {
        manager->setValue(property, editor->text());
    }
}

void QtLineEditFactory::slotEditorDestroyed(QObject* object)
{
    d_ptr->editorDestroyed(object);
}
