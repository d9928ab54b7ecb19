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
};

class QtSpinBoxFactory : public QtTypedEditorFactory<QtIntPropertyManager, QSpinBox>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;
};

class QtDoubleSpinBoxFactory : public QtTypedEditorFactory<QtDoublePropertyManager, QDoubleSpinBox>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;
};

// Line edits commit when editing finishes (Return, Enter or loss of focus).
class QtLineEditFactory : public QtTypedEditorFactory<QtStringPropertyManager, QLineEdit>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;
};

class QtColorEditorFactory : public QtTypedEditorFactory<QtColorPropertyManager, QtColorEditWidget>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;
};

class QtEnumEditorFactory : public QtTypedEditorFactory<QtEnumPropertyManager, QComboBox>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;
};

class QtFontEditorFactory : public QtTypedEditorFactory<QtFontPropertyManager, QtFontEditWidget>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;
};

class QtCursorEditorFactory : public QtTypedEditorFactory<QtCursorPropertyManager, QComboBox>
{
    Q_OBJECT
public:
    using QtTypedEditorFactory::QtTypedEditorFactory;
};
