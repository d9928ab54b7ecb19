/*
 * Pairs eight typed property managers with the widgets that edit their values, one factory class
 * per pair. A browser's setFactoryForManager attaches a manager to its factory; a later
 * createEditor call finds the attached manager that holds the property and builds the widget for
 * it. Apart from their template arguments, the factories differ through the member specialisations
 * declared first. Group properties have no factory here, and a flag mask is edited through its
 * boolean sub-properties, by a factory attached to subBoolPropertyManager().
 */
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

// The steps each factory defines in its source, declared before the
// factories use them.
template <>
void QtTypedEditorFactory<QtBoolPropertyManager, QtBoolEdit>::followManager(QtBoolPropertyManager* manager);
// If a source could instantiate the general member before seeing this declaration, the program
// would be ill-formed, and the compiler need not report it.
template <>
QtBoolEdit* QtTypedEditorFactory<QtBoolPropertyManager, QtBoolEdit>::makeEditor(QtBoolPropertyManager* manager,
                                                                                QtProperty* property, QWidget* parent);
template <>
void QtTypedEditorFactory<QtIntPropertyManager, QSpinBox>::followManager(QtIntPropertyManager* manager);
// A new QSpinBox spans 0 to 99, while an int property spans the whole int range by default. The
// range has to reach the widget before the value, or 250 would be cut to 99.
template <>
QSpinBox* QtTypedEditorFactory<QtIntPropertyManager, QSpinBox>::makeEditor(QtIntPropertyManager* manager,
                                                                           QtProperty* property, QWidget* parent);
template <>
void QtTypedEditorFactory<QtDoublePropertyManager, QDoubleSpinBox>::followManager(QtDoublePropertyManager* manager);
// QDoubleSpinBox rounds its value to its decimals, so with 2 decimals 0.125 cannot survive until
// the precision is raised.
template <>
QDoubleSpinBox*
QtTypedEditorFactory<QtDoublePropertyManager, QDoubleSpinBox>::makeEditor(QtDoublePropertyManager* manager,
                                                                          QtProperty* property, QWidget* parent);
template <>
void QtTypedEditorFactory<QtStringPropertyManager, QLineEdit>::followManager(QtStringPropertyManager* manager);
template <>
QLineEdit* QtTypedEditorFactory<QtStringPropertyManager, QLineEdit>::makeEditor(QtStringPropertyManager* manager,
                                                                                QtProperty* property, QWidget* parent);
template <>
void QtTypedEditorFactory<QtEnumPropertyManager, QComboBox>::followManager(QtEnumPropertyManager* manager);
// The combo box index is the enum value, and -1 means no selection on both sides. Filling an empty
// combo box moves its index to 0 by itself.
template <>
QComboBox* QtTypedEditorFactory<QtEnumPropertyManager, QComboBox>::makeEditor(QtEnumPropertyManager* manager,
                                                                              QtProperty* property, QWidget* parent);
template <>
void QtTypedEditorFactory<QtCursorPropertyManager, QComboBox>::followManager(QtCursorPropertyManager* manager);
template <>
QComboBox* QtTypedEditorFactory<QtCursorPropertyManager, QComboBox>::makeEditor(QtCursorPropertyManager* manager,
                                                                                QtProperty* property, QWidget* parent);

// The concrete classes exist because moc cannot process Q_OBJECT in a class template.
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

// No step is specialised here for colours or fonts, so both use the template's general ones.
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
