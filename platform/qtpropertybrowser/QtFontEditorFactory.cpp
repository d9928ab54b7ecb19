/*
 * Connects font properties with their QtFontEditWidget editors; as for colours, both steps rely on
 * the factory template's helpers for editors of one whole value.
 */
#include "qteditorfactory.h"

#include "QtFontEditWidget.h"

template <>
void QtTypedEditorFactory<QtFontPropertyManager, QtFontEditWidget>::followManager(QtFontPropertyManager* manager)
{
    followValue(manager);
}

template <>
QtFontEditWidget*
QtTypedEditorFactory<QtFontPropertyManager, QtFontEditWidget>::makeEditor(QtFontPropertyManager* manager,
                                                                          QtProperty* property, QWidget* parent)
{
    return makeValueEditor(manager, property, parent);
}
