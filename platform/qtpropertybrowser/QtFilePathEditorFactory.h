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

protected:
    void followManager(QtFilePathPropertyManager* manager) override;
    QtFilePathEditWidget* makeEditor(QtFilePathPropertyManager* manager, QtProperty* property,
                                     QWidget* parent) override;
};
