#include "QtFilePathEditorFactory.h"

#include "QtEditorFactoryPrivate.h"
#include "QtFilePathEditWidget.h"

class QtFilePathEditorFactoryPrivate : public QtEditorFactoryPrivate<QtFilePathEditWidget>
{
};

QtFilePathEditorFactory::QtFilePathEditorFactory(QObject* parent)
    : QtAbstractEditorFactory<QtFilePathPropertyManager>(parent), d_ptr(new QtFilePathEditorFactoryPrivate)
{
}

QtFilePathEditorFactory::~QtFilePathEditorFactory()
{
    d_ptr->deleteEditors(this);
    delete d_ptr;
}

void QtFilePathEditorFactory::connectPropertyManager(QtFilePathPropertyManager* manager)
{
    connect(manager, SIGNAL(valueChanged(QtProperty*, const QString&)), this,
            SLOT(slotPropertyChanged(QtProperty*, const QString&)));
    connect(manager, SIGNAL(filterNameChanged(QtProperty*, const QString&)), this,
            SLOT(slotFilterNameChanged(QtProperty*, const QString&)));
}

void QtFilePathEditorFactory::disconnectPropertyManager(QtFilePathPropertyManager* manager)
{
    disconnect(manager, SIGNAL(valueChanged(QtProperty*, const QString&)), this,
               SLOT(slotPropertyChanged(QtProperty*, const QString&)));
    disconnect(manager, SIGNAL(filterNameChanged(QtProperty*, const QString&)), this,
               SLOT(slotFilterNameChanged(QtProperty*, const QString&)));
}

QWidget* QtFilePathEditorFactory::createEditor(QtFilePathPropertyManager* manager, QtProperty* property,
                                               QWidget* parent)
{
    auto* editor = new QtFilePathEditWidget(parent);
    d_ptr->initializeEditor(property, editor);
    editor->setFilter(manager->filterName(property));
    editor->setText(manager->value(property));
    // Connected only now, so filling the editor sends nothing back.
    connect(editor, SIGNAL(valueChanged(const QString&)), this, SLOT(slotSetValue(const QString&)));
    connect(editor, SIGNAL(destroyed(QObject*)), this, SLOT(slotEditorDestroyed(QObject*)));
    return editor;
}

void QtFilePathEditorFactory::forgetProperty(QtProperty* property)
{
    d_ptr->forgetProperty(property);
}

void QtFilePathEditorFactory::slotPropertyChanged(QtProperty* property, const QString& value)
{
    const QList<QtFilePathEditWidget*> editors = d_ptr->editors(property);
    for (QtFilePathEditWidget* editor : editors) {
        editor->setText(value);
    }
}

void QtFilePathEditorFactory::slotFilterNameChanged(QtProperty* property, const QString& filter)
{
    const QList<QtFilePathEditWidget*> editors = d_ptr->editors(property);
    for (QtFilePathEditWidget* editor : editors) {
        editor->setFilter(filter);
    }
}

void QtFilePathEditorFactory::slotSetValue(const QString& value)
{
    QtProperty* property = d_ptr->propertyOf(sender());
    if (!property) {
        return;
    }
    if (QtFilePathPropertyManager* manager = propertyManager(property)) {
        manager->setValue(property, value);
    }
}

void QtFilePathEditorFactory::slotEditorDestroyed(QObject* object)
{
    d_ptr->editorDestroyed(object);
}
