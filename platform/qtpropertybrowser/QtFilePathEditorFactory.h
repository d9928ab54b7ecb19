#pragma once
// Editor factory of file-path properties: a line edit with a file chooser.
#include "QtFilePathEditWidget.h"
#include "QtFilePathPropertyManager.h"
#include "QtTypedEditorFactory.h"

// Its steps, defined in its source.
template <>
void QtTypedEditorFactory<QtFilePathPropertyManager, QtFilePathEditWidget>::followManager(
    QtFilePathPropertyManager* manager);
template <>
QtFilePathEditWidget* QtTypedEditorFactory<QtFilePathPropertyManager, QtFilePathEditWidget>::makeEditor(
    QtFilePathPropertyManager* manager, QtProperty* property, QWidget* parent);

class QtFilePathEditorFactory : public QtTypedEditorFactory<QtFilePathPropertyManager, QtFilePathEditWidget>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;
};
