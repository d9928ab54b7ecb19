#pragma once
// Editor factory of file-path properties: a line edit with a file chooser.
#include "QtFilePathEditWidget.h"
#include "QtFilePathPropertyManager.h"
#include "QtTypedEditorFactory.h"

class QtFilePathEditorFactory : public QtTypedEditorFactory<QtFilePathPropertyManager, QtFilePathEditWidget>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;
};
