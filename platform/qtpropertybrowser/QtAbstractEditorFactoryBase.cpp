/*
 * Gives the base factory's defaults: a destroyed property is passed to forgetProperty, which does
 * nothing here.
 */
#include "qtpropertybrowser.h"

QtAbstractEditorFactoryBase::QtAbstractEditorFactoryBase(QObject* parent) : QObject(parent) {}

void QtAbstractEditorFactoryBase::forgetProperty(QtProperty*) {}

void QtAbstractEditorFactoryBase::slotPropertyDestroyed(QtProperty* property)
{
    forgetProperty(property);
}
