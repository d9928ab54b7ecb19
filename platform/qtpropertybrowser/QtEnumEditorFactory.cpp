#include "qteditorfactory.h"

#include "QtEditorFactoryPrivate.h"

#include <QComboBox>
#include <QSignalBlocker>

QtEnumEditorFactory::QtEnumEditorFactory(QObject* parent)
    : QtAbstractEditorFactory<QtEnumPropertyManager>(parent), d_ptr(new QtEditorFactoryPrivate<QComboBox>)
{
}

QtEnumEditorFactory::~QtEnumEditorFactory()
{
    d_ptr->deleteEditors(this);
    delete d_ptr;
}

void QtEnumEditorFactory::connectPropertyManager(QtEnumPropertyManager* manager)
{
    connect(manager, SIGNAL(valueChanged(QtProperty*, int)), this, SLOT(slotPropertyChanged(QtProperty*, int)));
    connect(manager, SIGNAL(enumNamesChanged(QtProperty*, const QStringList&)), this,
            SLOT(slotEnumNamesChanged(QtProperty*, const QStringList&)));
    connect(manager, SIGNAL(enumIconsChanged(QtProperty*, const QMap<int, QIcon>&)), this,
            SLOT(slotEnumIconsChanged(QtProperty*, const QMap<int, QIcon>&)));
}

void QtEnumEditorFactory::disconnectPropertyManager(QtEnumPropertyManager* manager)
{
    disconnect(manager, SIGNAL(valueChanged(QtProperty*, int)), this, SLOT(slotPropertyChanged(QtProperty*, int)));
    disconnect(manager, SIGNAL(enumNamesChanged(QtProperty*, const QStringList&)), this,
               SLOT(slotEnumNamesChanged(QtProperty*, const QStringList&)));
    disconnect(manager, SIGNAL(enumIconsChanged(QtProperty*, const QMap<int, QIcon>&)), this,
               SLOT(slotEnumIconsChanged(QtProperty*, const QMap<int, QIcon>&)));
}

void QtEnumEditorFactory::fill(QComboBox* editor, QtEnumPropertyManager* manager, QtProperty* property)
{
    const QSignalBlocker blocker(editor);
    editor->clear();
    const QStringList names = manager->enumNames(property);
    const QMap<int, QIcon> icons = manager->enumIcons(property);
    for (int i = 0; i < names.size(); ++i) {
        editor->addItem(icons.value(i), names.at(i));
    }
    editor->setCurrentIndex(manager->value(property));
}

QWidget* QtEnumEditorFactory::createEditor(QtEnumPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QComboBox(parent);
    d_ptr->initializeEditor(property, editor);
    editor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    editor->setMinimumContentsLength(1);
    fill(editor, manager, property);
    connect(editor, SIGNAL(currentIndexChanged(int)), this, SLOT(slotSetValue(int)));
    connect(editor, SIGNAL(destroyed(QObject*)), this, SLOT(slotEditorDestroyed(QObject*)));
    return editor;
}

void QtEnumEditorFactory::forgetProperty(QtProperty* property)
{
    d_ptr->forgetProperty(property);
}

void QtEnumEditorFactory::slotPropertyChanged(QtProperty* property, int value)
{
    for (QComboBox* editor : d_ptr->editors(property)) {
        const QSignalBlocker blocker(editor);
        editor->setCurrentIndex(value);
    }
}

void QtEnumEditorFactory::slotEnumNamesChanged(QtProperty* property, const QStringList&)
{
    QtEnumPropertyManager* manager = propertyManager(property);
    if (!manager) {
        return;
    }
    for (QComboBox* editor : d_ptr->editors(property)) {
        fill(editor, manager, property);
    }
}

void QtEnumEditorFactory::slotEnumIconsChanged(QtProperty* property, const QMap<int, QIcon>&)
{
    slotEnumNamesChanged(property, QStringList());
}

void QtEnumEditorFactory::slotSetValue(int value)
{
    QtProperty* property = d_ptr->propertyOf(sender());
    if (QtEnumPropertyManager* manager = property ? propertyManager(property) : nullptr) {
        manager->setValue(property, value);
    }
}

void QtEnumEditorFactory::slotEditorDestroyed(QObject* object)
{
    d_ptr->editorDestroyed(object);
}
