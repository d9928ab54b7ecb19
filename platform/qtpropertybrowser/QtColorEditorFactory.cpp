/*
 * Connects colour properties with their QtColorEditWidget editors; both steps specialised here
 * pass straight on to the factory template's helpers for editors of one whole value.
 */
#include "qteditorfactory.h"

#include "QtColorEditWidget.h"

template <>
void QtTypedEditorFactory<QtColorPropertyManager, QtColorEditWidget>::followManager(QtColorPropertyManager* manager)
{
    followValue(manager);
}

template <>
QtColorEditWidget*
QtTypedEditorFactory<QtColorPropertyManager, QtColorEditWidget>::makeEditor(QtColorPropertyManager* manager,
                                                                            QtProperty* property, QWidget* parent)
{
    return makeValueEditor(manager, property, parent);
}
