#include "qteditorfactory.h"

#include "QtBoolEdit.h"
#include "QtEditorFactoryPrivate.h"

QtCheckBoxFactory::QtCheckBoxFactory(QObject* parent)
    : QtAbstractEditorFactory<QtBoolPropertyManager>(parent), d_ptr(new QtEditorFactoryPrivate<QtBoolEdit>)
{
}

QtCheckBoxFactory::~QtCheckBoxFactory()
{
    d_ptr->deleteEditors(this);
    delete d_ptr;
}

void QtCheckBoxFactory::connectPropertyManager(QtBoolPropertyManager* manager)
{
    connect(manager, SIGNAL(valueChanged(QtProperty*, bool)), this, SLOT(slotPropertyChanged(QtProperty*, bool)));
    connect(manager, SIGNAL(textVisibleChanged(QtProperty*, bool)), this,
            SLOT(slotTextVisibleChanged(QtProperty*, bool)));
}

void QtCheckBoxFactory::disconnectPropertyManager(QtBoolPropertyManager* manager)
{
    disconnect(manager, SIGNAL(valueChanged(QtProperty*, bool)), this, SLOT(slotPropertyChanged(QtProperty*, bool)));
    disconnect(manager, SIGNAL(textVisibleChanged(QtProperty*, bool)), this,
               SLOT(slotTextVisibleChanged(QtProperty*, bool)));
}

QWidget* QtCheckBoxFactory::createEditor(QtBoolPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QtBoolEdit(parent);
    d_ptr->initializeEditor(property, editor);
    editor->setTextVisible(manager->textVisible(property));
    editor->setChecked(manager->value(property));
    connect(editor, SIGNAL(toggled(bool)), this, SLOT(slotSetValue(bool)));
    connect(editor, SIGNAL(destroyed(QObject*)), this, SLOT(slotEditorDestroyed(QObject*)));
    return editor;
}

void QtCheckBoxFactory::forgetProperty(QtProperty* property)
{
    d_ptr->forgetProperty(property);
}

void QtCheckBoxFactory::slotPropertyChanged(QtProperty* property, bool value)
{
    for (QtBoolEdit* editor : d_ptr->editors(property)) {
        editor->setChecked(value);
    }
}

void QtCheckBoxFactory::slotTextVisibleChanged(QtProperty* property, bool textVisible)
{
    for (QtBoolEdit* editor : d_ptr->editors(property)) {
        editor->setTextVisible(textVisible);
    }
}

void QtCheckBoxFactory::slotSetValue(bool value)
{
    QtProperty* property = d_ptr->propertyOf(sender());
    if (QtBoolPropertyManager* manager = property ? propertyManager(property) : nullptr) {
        manager->setValue(property, value);
    }
}

void QtCheckBoxFactory::slotEditorDestroyed(QObject* object)
{
    d_ptr->editorDestroyed(object);
}
