#include "qteditorfactory.h"

#include "QtEditorFactoryPrivate.h"

#include <QSignalBlocker>
#include <QSpinBox>

QtSpinBoxFactory::QtSpinBoxFactory(QObject* parent)
    : QtAbstractEditorFactory<QtIntPropertyManager>(parent), d_ptr(new QtEditorFactoryPrivate<QSpinBox>)
{
}

QtSpinBoxFactory::~QtSpinBoxFactory()
{
    d_ptr->deleteEditors(this);
    delete d_ptr;
}

void QtSpinBoxFactory::connectPropertyManager(QtIntPropertyManager* manager)
{
    connect(manager, SIGNAL(valueChanged(QtProperty*, int)), this, SLOT(slotPropertyChanged(QtProperty*, int)));
    connect(manager, SIGNAL(rangeChanged(QtProperty*, int, int)), this, SLOT(slotRangeChanged(QtProperty*, int, int)));
    connect(manager, SIGNAL(singleStepChanged(QtProperty*, int)), this, SLOT(slotSingleStepChanged(QtProperty*, int)));
    connect(manager, SIGNAL(readOnlyChanged(QtProperty*, bool)), this, SLOT(slotReadOnlyChanged(QtProperty*, bool)));
}

void QtSpinBoxFactory::disconnectPropertyManager(QtIntPropertyManager* manager)
{
    disconnect(manager, SIGNAL(valueChanged(QtProperty*, int)), this, SLOT(slotPropertyChanged(QtProperty*, int)));
    disconnect(manager, SIGNAL(rangeChanged(QtProperty*, int, int)), this,
               SLOT(slotRangeChanged(QtProperty*, int, int)));
    disconnect(manager, SIGNAL(singleStepChanged(QtProperty*, int)), this,
               SLOT(slotSingleStepChanged(QtProperty*, int)));
    disconnect(manager, SIGNAL(readOnlyChanged(QtProperty*, bool)), this, SLOT(slotReadOnlyChanged(QtProperty*, bool)));
}

QWidget* QtSpinBoxFactory::createEditor(QtIntPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QSpinBox(parent);
    d_ptr->initializeEditor(property, editor);
    editor->setSingleStep(manager->singleStep(property));
    editor->setRange(manager->minimum(property), manager->maximum(property));
    editor->setValue(manager->value(property));
    editor->setKeyboardTracking(false);
    editor->setReadOnly(manager->isReadOnly(property));
    connect(editor, SIGNAL(valueChanged(int)), this, SLOT(slotSetValue(int)));
    connect(editor, SIGNAL(destroyed(QObject*)), this, SLOT(slotEditorDestroyed(QObject*)));
    return editor;
}

void QtSpinBoxFactory::forgetProperty(QtProperty* property)
{
    d_ptr->forgetProperty(property);
}

void QtSpinBoxFactory::slotPropertyChanged(QtProperty* property, int value)
{
    for (QSpinBox* editor : d_ptr->editors(property)) {
        if (editor->value() != value) {
            const QSignalBlocker blocker(editor);
            editor->setValue(value);
        }
    }
}

void QtSpinBoxFactory::slotRangeChanged(QtProperty* property, int min, int max)
{
    QtIntPropertyManager* manager = propertyManager(property);
    for (QSpinBox* editor : d_ptr->editors(property)) {
        const QSignalBlocker blocker(editor);
        editor->setRange(min, max);
        if (manager) {
            editor->setValue(manager->value(property));
        }
    }
}

void QtSpinBoxFactory::slotSingleStepChanged(QtProperty* property, int step)
{
    for (QSpinBox* editor : d_ptr->editors(property)) {
        editor->setSingleStep(step);
    }
}

void QtSpinBoxFactory::slotReadOnlyChanged(QtProperty* property, bool readOnly)
{
    for (QSpinBox* editor : d_ptr->editors(property)) {
        editor->setReadOnly(readOnly);
    }
}

void QtSpinBoxFactory::slotSetValue(int value)
{
    QtProperty* property = d_ptr->propertyOf(sender());
    if (QtIntPropertyManager* manager = property ? propertyManager(property) : nullptr) {
        manager->setValue(property, value);
    }
}

void QtSpinBoxFactory::slotEditorDestroyed(QObject* object)
{
    d_ptr->editorDestroyed(object);
}
