#include "qteditorfactory.h"

#include "QtColorEditWidget.h"
#include "QtEditorFactoryPrivate.h"

QtColorEditorFactory::QtColorEditorFactory(QObject* parent)
    : QtAbstractEditorFactory<QtColorPropertyManager>(parent), d_ptr(new QtEditorFactoryPrivate<QtColorEditWidget>)
{
}

QtColorEditorFactory::~QtColorEditorFactory()
{
    d_ptr->deleteEditors(this);
    delete d_ptr;
}

void QtColorEditorFactory::connectPropertyManager(QtColorPropertyManager* manager)
{
    connect(manager, SIGNAL(valueChanged(QtProperty*, const QColor&)), this,
            SLOT(slotPropertyChanged(QtProperty*, const QColor&)));
}

void QtColorEditorFactory::disconnectPropertyManager(QtColorPropertyManager* manager)
{
    disconnect(manager, SIGNAL(valueChanged(QtProperty*, const QColor&)), this,
               SLOT(slotPropertyChanged(QtProperty*, const QColor&)));
}

QWidget* QtColorEditorFactory::createEditor(QtColorPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QtColorEditWidget(parent);
    d_ptr->initializeEditor(property, editor);
    editor->setValue(manager->value(property));
    connect(editor, SIGNAL(valueChanged(const QColor&)), this, SLOT(slotSetValue(const QColor&)));
    connect(editor, SIGNAL(destroyed(QObject*)), this, SLOT(slotEditorDestroyed(QObject*)));
    return editor;
}

void QtColorEditorFactory::forgetProperty(QtProperty* property)
{
    d_ptr->forgetProperty(property);
}

void QtColorEditorFactory::slotPropertyChanged(QtProperty* property, const QColor& value)
{
    for (QtColorEditWidget* editor : d_ptr->editors(property)) {
        editor->setValue(value);
    }
}

void QtColorEditorFactory::slotSetValue(const QColor& value)
{
    QtProperty* property = d_ptr->propertyOf(sender());
    if (QtColorPropertyManager* manager = property ? propertyManager(property) : nullptr) {
        manager->setValue(property, value);
    }
}

void QtColorEditorFactory::slotEditorDestroyed(QObject* object)
{
    d_ptr->editorDestroyed(object);
}
