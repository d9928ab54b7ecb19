#pragma once
// Editor factory of file-path properties: a line edit with a file chooser.
#include "QtFilePathPropertyManager.h"

class QtFilePathEditorFactoryPrivate;

class QtFilePathEditorFactory : public QtAbstractEditorFactory<QtFilePathPropertyManager>
{
    Q_OBJECT
public:
    explicit QtFilePathEditorFactory(QObject* parent = nullptr);
    ~QtFilePathEditorFactory() override;
    using QtAbstractEditorFactory<QtFilePathPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtFilePathPropertyManager* manager) override;
    QWidget* createEditor(QtFilePathPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtFilePathPropertyManager* manager) override;
    void forgetProperty(QtProperty* property) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty* property, const QString& value);
    void slotSetValue(const QString& value);
    void slotEditorDestroyed(QObject* object);
    void slotFilterNameChanged(QtProperty* property, const QString& filter);

private:
    QtFilePathEditorFactoryPrivate* d_ptr;
};
