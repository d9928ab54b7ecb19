#pragma once
// The kit's editor factories, one per typed manager.
#include "qtpropertymanager.h"

template <class Editor>
class QtEditorFactoryPrivate;
class QtBoolEdit;
class QtColorEditWidget;
class QtFontEditWidget;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

class QtCheckBoxFactory : public QtAbstractEditorFactory<QtBoolPropertyManager>
{
    Q_OBJECT
public:
    explicit QtCheckBoxFactory(QObject* parent = nullptr);
    ~QtCheckBoxFactory() override;
    using QtAbstractEditorFactory<QtBoolPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtBoolPropertyManager* manager) override;
    QWidget* createEditor(QtBoolPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtBoolPropertyManager* manager) override;
    void forgetProperty(QtProperty* property) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty* property, bool value);
    void slotTextVisibleChanged(QtProperty* property, bool textVisible);
    void slotSetValue(bool value);
    void slotEditorDestroyed(QObject* object);

private:
    QtEditorFactoryPrivate<QtBoolEdit>* d_ptr;
};

class QtSpinBoxFactory : public QtAbstractEditorFactory<QtIntPropertyManager>
{
    Q_OBJECT
public:
    explicit QtSpinBoxFactory(QObject* parent = nullptr);
    ~QtSpinBoxFactory() override;
    using QtAbstractEditorFactory<QtIntPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtIntPropertyManager* manager) override;
    QWidget* createEditor(QtIntPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtIntPropertyManager* manager) override;
    void forgetProperty(QtProperty* property) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty* property, int value);
    void slotRangeChanged(QtProperty* property, int min, int max);
    void slotSingleStepChanged(QtProperty* property, int step);
    void slotReadOnlyChanged(QtProperty* property, bool readOnly);
    void slotSetValue(int value);
    void slotEditorDestroyed(QObject* object);

private:
    QtEditorFactoryPrivate<QSpinBox>* d_ptr;
};

class QtDoubleSpinBoxFactory : public QtAbstractEditorFactory<QtDoublePropertyManager>
{
    Q_OBJECT
public:
    explicit QtDoubleSpinBoxFactory(QObject* parent = nullptr);
    ~QtDoubleSpinBoxFactory() override;
    using QtAbstractEditorFactory<QtDoublePropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtDoublePropertyManager* manager) override;
    QWidget* createEditor(QtDoublePropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtDoublePropertyManager* manager) override;
    void forgetProperty(QtProperty* property) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty* property, double value);
    void slotRangeChanged(QtProperty* property, double min, double max);
    void slotSingleStepChanged(QtProperty* property, double step);
    void slotDecimalsChanged(QtProperty* property, int prec);
    void slotReadOnlyChanged(QtProperty* property, bool readOnly);
    void slotSetValue(double value);
    void slotEditorDestroyed(QObject* object);

private:
    QtEditorFactoryPrivate<QDoubleSpinBox>* d_ptr;
};

// Line edits commit when editing finishes (Return, Enter or loss of focus).
class QtLineEditFactory : public QtAbstractEditorFactory<QtStringPropertyManager>
{
    Q_OBJECT
public:
    explicit QtLineEditFactory(QObject* parent = nullptr);
    ~QtLineEditFactory() override;
    using QtAbstractEditorFactory<QtStringPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtStringPropertyManager* manager) override;
    QWidget* createEditor(QtStringPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtStringPropertyManager* manager) override;
    void forgetProperty(QtProperty* property) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty* property, const QString& value);
    void slotRegExpChanged(QtProperty* property, const QRegularExpression& regExp);
    void slotEchoModeChanged(QtProperty* property, int echoMode);
    void slotReadOnlyChanged(QtProperty* property, bool readOnly);
    void slotEditingFinished();
    void slotEditorDestroyed(QObject* object);

private:
    QtEditorFactoryPrivate<QLineEdit>* d_ptr;
};

class QtColorEditorFactory : public QtAbstractEditorFactory<QtColorPropertyManager>
{
    Q_OBJECT
public:
    explicit QtColorEditorFactory(QObject* parent = nullptr);
    ~QtColorEditorFactory() override;
    using QtAbstractEditorFactory<QtColorPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtColorPropertyManager* manager) override;
    QWidget* createEditor(QtColorPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtColorPropertyManager* manager) override;
    void forgetProperty(QtProperty* property) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty* property, const QColor& value);
    void slotSetValue(const QColor& value);
    void slotEditorDestroyed(QObject* object);

private:
    QtEditorFactoryPrivate<QtColorEditWidget>* d_ptr;
};

class QtEnumEditorFactory : public QtAbstractEditorFactory<QtEnumPropertyManager>
{
    Q_OBJECT
public:
    explicit QtEnumEditorFactory(QObject* parent = nullptr);
    ~QtEnumEditorFactory() override;
    using QtAbstractEditorFactory<QtEnumPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtEnumPropertyManager* manager) override;
    QWidget* createEditor(QtEnumPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtEnumPropertyManager* manager) override;
    void forgetProperty(QtProperty* property) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty* property, int value);
    void slotEnumNamesChanged(QtProperty* property, const QStringList& names);
    void slotEnumIconsChanged(QtProperty* property, const QMap<int, QIcon>& icons);
    void slotSetValue(int value);
    void slotEditorDestroyed(QObject* object);

private:
    void fill(QComboBox* editor, QtEnumPropertyManager* manager, QtProperty* property);
    QtEditorFactoryPrivate<QComboBox>* d_ptr;
};

class QtFontEditorFactory : public QtAbstractEditorFactory<QtFontPropertyManager>
{
    Q_OBJECT
public:
    explicit QtFontEditorFactory(QObject* parent = nullptr);
    ~QtFontEditorFactory() override;
    using QtAbstractEditorFactory<QtFontPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtFontPropertyManager* manager) override;
    QWidget* createEditor(QtFontPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtFontPropertyManager* manager) override;
    void forgetProperty(QtProperty* property) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty* property, const QFont& value);
    void slotSetValue(const QFont& value);
    void slotEditorDestroyed(QObject* object);

private:
    QtEditorFactoryPrivate<QtFontEditWidget>* d_ptr;
};

class QtCursorEditorFactory : public QtAbstractEditorFactory<QtCursorPropertyManager>
{
    Q_OBJECT
public:
    explicit QtCursorEditorFactory(QObject* parent = nullptr);
    ~QtCursorEditorFactory() override;
    using QtAbstractEditorFactory<QtCursorPropertyManager>::createEditor;

protected:
    void connectPropertyManager(QtCursorPropertyManager* manager) override;
    QWidget* createEditor(QtCursorPropertyManager* manager, QtProperty* property, QWidget* parent) override;
    void disconnectPropertyManager(QtCursorPropertyManager* manager) override;
    void forgetProperty(QtProperty* property) override;

private Q_SLOTS:
    void slotPropertyChanged(QtProperty* property, const QCursor& value);
    void slotSetValue(int shape);
    void slotEditorDestroyed(QObject* object);

private:
    QtEditorFactoryPrivate<QComboBox>* d_ptr;
};
