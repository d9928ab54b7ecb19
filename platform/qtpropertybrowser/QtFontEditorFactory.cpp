#include "qteditorfactory.h"

#include "QtEditorFactoryPrivate.h"
#include "QtFontEditWidget.h"

QtFontEditorFactory::QtFontEditorFactory(QObject* parent)
    : QtAbstractEditorFactory<QtFontPropertyManager>(parent), d_ptr(new QtEditorFactoryPrivate<QtFontEditWidget>)
{
}

QtFontEditorFactory::~QtFontEditorFactory()
{
    d_ptr->deleteEditors(this);
    delete d_ptr;
}

void QtFontEditorFactory::connectPropertyManager(QtFontPropertyManager* manager)
{
    connect(manager, SIGNAL(valueChanged(QtProperty*, const QFont&)), this,
            SLOT(slotPropertyChanged(QtProperty*, const QFont&)));
}

void QtFontEditorFactory::disconnectPropertyManager(QtFontPropertyManager* manager)
{
    disconnect(manager, SIGNAL(valueChanged(QtProperty*, const QFont&)), this,
               SLOT(slotPropertyChanged(QtProperty*, const QFont&)));
}

QWidget* QtFontEditorFactory::createEditor(QtFontPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QtFontEditWidget(parent);
    d_ptr->initializeEditor(property, editor);
    editor->setValue(manager->value(property));
    connect(editor, SIGNAL(valueChanged(const QFont&)), this, SLOT(slotSetValue(const QFont&)));
    connect(editor, SIGNAL(destroyed(QObject*)), this, SLOT(slotEditorDestroyed(QObject*)));
    return editor;
}

void QtFontEditorFactory::forgetProperty(QtProperty* property)
{
    d_ptr->forgetProperty(property);
}

void QtFontEditorFactory::slotPropertyChanged(QtProperty* property, const QFont& value)
{
    for (QtFontEditWidget* editor : d_ptr->editors(property)) {
        editor->setValue(value);
    }
}

void QtFontEditorFactory::slotSetValue(const QFont& value)
{
    QtProperty* property = d_ptr->propertyOf(sender());
    if (QtFontPropertyManager* manager = property ? propertyManager(property) : nullptr) {
        manager->setValue(property, value);
    }
}

void QtFontEditorFactory::slotEditorDestroyed(QObject* object)
{
    d_ptr->editorDestroyed(object);
}
