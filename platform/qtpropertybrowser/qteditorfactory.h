#pragma once
// The kit's editor factories, one per typed manager.
// The editor widgets are complete here: the shared factory part deletes and
// connects them.
#include "QtBoolEdit.h"
#include "QtColorEditWidget.h"
#include "QtFontEditWidget.h"
#include "QtTypedEditorFactory.h"
#include "qtpropertymanager.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

class QtCheckBoxFactory : public QtTypedEditorFactory<QtBoolPropertyManager, QtBoolEdit>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;

protected:
    void followManager(QtBoolPropertyManager* manager) override;
    QtBoolEdit* makeEditor(QtBoolPropertyManager* manager, QtProperty* property, QWidget* parent) override;
};

class QtSpinBoxFactory : public QtTypedEditorFactory<QtIntPropertyManager, QSpinBox>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;

protected:
    void followManager(QtIntPropertyManager* manager) override;
    QSpinBox* makeEditor(QtIntPropertyManager* manager, QtProperty* property, QWidget* parent) override;
};

class QtDoubleSpinBoxFactory : public QtTypedEditorFactory<QtDoublePropertyManager, QDoubleSpinBox>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;

protected:
    void followManager(QtDoublePropertyManager* manager) override;
    QDoubleSpinBox* makeEditor(QtDoublePropertyManager* manager, QtProperty* property, QWidget* parent) override;
};

// Line edits commit when editing finishes (Return, Enter or loss of focus).
class QtLineEditFactory : public QtTypedEditorFactory<QtStringPropertyManager, QLineEdit>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;

protected:
    void followManager(QtStringPropertyManager* manager) override;
    QLineEdit* makeEditor(QtStringPropertyManager* manager, QtProperty* property, QWidget* parent) override;
};

class QtColorEditorFactory : public QtTypedEditorFactory<QtColorPropertyManager, QtColorEditWidget>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;

protected:
    void followManager(QtColorPropertyManager* manager) override;
    QtColorEditWidget* makeEditor(QtColorPropertyManager* manager, QtProperty* property, QWidget* parent) override;
};

class QtEnumEditorFactory : public QtTypedEditorFactory<QtEnumPropertyManager, QComboBox>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;

protected:
    void followManager(QtEnumPropertyManager* manager) override;
    QComboBox* makeEditor(QtEnumPropertyManager* manager, QtProperty* property, QWidget* parent) override;

private:
    static void fill(QComboBox* editor, QtEnumPropertyManager* manager, QtProperty* property);
};

class QtFontEditorFactory : public QtTypedEditorFactory<QtFontPropertyManager, QtFontEditWidget>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;

protected:
    void followManager(QtFontPropertyManager* manager) override;
    QtFontEditWidget* makeEditor(QtFontPropertyManager* manager, QtProperty* property, QWidget* parent) override;
};

class QtCursorEditorFactory : public QtTypedEditorFactory<QtCursorPropertyManager, QComboBox>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;

protected:
    void followManager(QtCursorPropertyManager* manager) override;
    QComboBox* makeEditor(QtCursorPropertyManager* manager, QtProperty* property, QWidget* parent) override;
};
