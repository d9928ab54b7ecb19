#include "qteditorfactory.h"

#include "QtEditorFactoryPrivate.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>

QtDoubleSpinBoxFactory::QtDoubleSpinBoxFactory(QObject* parent)
    : QtAbstractEditorFactory<QtDoublePropertyManager>(parent), d_ptr(new QtEditorFactoryPrivate<QDoubleSpinBox>)
{
}

QtDoubleSpinBoxFactory::~QtDoubleSpinBoxFactory()
{
    d_ptr->deleteEditors(this);
    delete d_ptr;
}

void QtDoubleSpinBoxFactory::connectPropertyManager(QtDoublePropertyManager* manager)
{
    connect(manager, SIGNAL(valueChanged(QtProperty*, double)), this, SLOT(slotPropertyChanged(QtProperty*, double)));
    connect(manager, SIGNAL(rangeChanged(QtProperty*, double, double)), this,
            SLOT(slotRangeChanged(QtProperty*, double, double)));
    connect(manager, SIGNAL(singleStepChanged(QtProperty*, double)), this,
            SLOT(slotSingleStepChanged(QtProperty*, double)));
    connect(manager, SIGNAL(decimalsChanged(QtProperty*, int)), this, SLOT(slotDecimalsChanged(QtProperty*, int)));
    connect(manager, SIGNAL(readOnlyChanged(QtProperty*, bool)), this, SLOT(slotReadOnlyChanged(QtProperty*, bool)));
}

void QtDoubleSpinBoxFactory::disconnectPropertyManager(QtDoublePropertyManager* manager)
{
    disconnect(manager, SIGNAL(valueChanged(QtProperty*, double)), this,
               SLOT(slotPropertyChanged(QtProperty*, double)));
    disconnect(manager, SIGNAL(rangeChanged(QtProperty*, double, double)), this,
               SLOT(slotRangeChanged(QtProperty*, double, double)));
    disconnect(manager, SIGNAL(singleStepChanged(QtProperty*, double)), this,
               SLOT(slotSingleStepChanged(QtProperty*, double)));
    disconnect(manager, SIGNAL(decimalsChanged(QtProperty*, int)), this, SLOT(slotDecimalsChanged(QtProperty*, int)));
    disconnect(manager, SIGNAL(readOnlyChanged(QtProperty*, bool)), this, SLOT(slotReadOnlyChanged(QtProperty*, bool)));
}

QWidget* QtDoubleSpinBoxFactory::createEditor(QtDoublePropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QDoubleSpinBox(parent);
    d_ptr->initializeEditor(property, editor);
    editor->setSingleStep(manager->singleStep(property));
    editor->setDecimals(manager->decimals(property));
    editor->setRange(manager->minimum(property), manager->maximum(property));
    editor->setValue(manager->value(property));
    editor->setKeyboardTracking(false);
    editor->setReadOnly(manager->isReadOnly(property));
    connect(editor, SIGNAL(valueChanged(double)), this, SLOT(slotSetValue(double)));
    connect(editor, SIGNAL(destroyed(QObject*)), this, SLOT(slotEditorDestroyed(QObject*)));
    return editor;
}

void QtDoubleSpinBoxFactory::forgetProperty(QtProperty* property)
{
    d_ptr->forgetProperty(property);
}

void QtDoubleSpinBoxFactory::slotPropertyChanged(QtProperty* property, double value)
{
    for (QDoubleSpinBox* editor : d_ptr->editors(property)) {
        if (editor->value() != value) {
            const QSignalBlocker blocker(editor);
            editor->setValue(value);
        }
    }
}

void QtDoubleSpinBoxFactory::slotRangeChanged(QtProperty* property, double min, double max)
{
    QtDoublePropertyManager* manager = propertyManager(property);
    for (QDoubleSpinBox* editor : d_ptr->editors(property)) {
        const QSignalBlocker blocker(editor);
        editor->setRange(min, max);
        if (manager) {
            editor->setValue(manager->value(property));
        }
    }
}

void QtDoubleSpinBoxFactory::slotSingleStepChanged(QtProperty* property, double step)
{
    for (QDoubleSpinBox* editor : d_ptr->editors(property)) {
        editor->setSingleStep(step);
    }
}

void QtDoubleSpinBoxFactory::slotDecimalsChanged(QtProperty* property, int prec)
{
    QtDoublePropertyManager* manager = propertyManager(property);
    for (QDoubleSpinBox* editor : d_ptr->editors(property)) {
        const QSignalBlocker blocker(editor);
        editor->setDecimals(prec);
        if (manager) {
            editor->setValue(manager->value(property));
        }
    }
}

void QtDoubleSpinBoxFactory::slotReadOnlyChanged(QtProperty* property, bool readOnly)
{
    for (QDoubleSpinBox* editor : d_ptr->editors(property)) {
        editor->setReadOnly(readOnly);
    }
}

void QtDoubleSpinBoxFactory::slotSetValue(double value)
{
    QtProperty* property = d_ptr->propertyOf(sender());
    if (QtDoublePropertyManager* manager = property ? propertyManager(property) : nullptr) {
        manager->setValue(property, value);
    }
}

void QtDoubleSpinBoxFactory::slotEditorDestroyed(QObject* object)
{
    d_ptr->editorDestroyed(object);
}
