#include "qteditorfactory.h"

#include "QtEditorFactoryPrivate.h"

#include <QComboBox>
#include <QSignalBlocker>

QtCursorEditorFactory::QtCursorEditorFactory(QObject* parent)
    : QtAbstractEditorFactory<QtCursorPropertyManager>(parent), d_ptr(new QtEditorFactoryPrivate<QComboBox>)
{
}

QtCursorEditorFactory::~QtCursorEditorFactory()
{
    d_ptr->deleteEditors(this);
    delete d_ptr;
}

void QtCursorEditorFactory::connectPropertyManager(QtCursorPropertyManager* manager)
{
    connect(manager, SIGNAL(valueChanged(QtProperty*, const QCursor&)), this,
            SLOT(slotPropertyChanged(QtProperty*, const QCursor&)));
}

void QtCursorEditorFactory::disconnectPropertyManager(QtCursorPropertyManager* manager)
{
    disconnect(manager, SIGNAL(valueChanged(QtProperty*, const QCursor&)), this,
               SLOT(slotPropertyChanged(QtProperty*, const QCursor&)));
}

QWidget* QtCursorEditorFactory::createEditor(QtCursorPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    auto* editor = new QComboBox(parent);
    d_ptr->initializeEditor(property, editor);
    editor->addItems(QtCursorPropertyManager::shapeNames());
    editor->setCurrentIndex(manager->value(property).shape());
    connect(editor, SIGNAL(currentIndexChanged(int)), this, SLOT(slotSetValue(int)));
    connect(editor, SIGNAL(destroyed(QObject*)), this, SLOT(slotEditorDestroyed(QObject*)));
    return editor;
}

void QtCursorEditorFactory::forgetProperty(QtProperty* property)
{
    d_ptr->forgetProperty(property);
}

void QtCursorEditorFactory::slotPropertyChanged(QtProperty* property, const QCursor& value)
{
    for (QComboBox* editor : d_ptr->editors(property)) {
        const QSignalBlocker blocker(editor);
        editor->setCurrentIndex(value.shape());
    }
}

void QtCursorEditorFactory::slotSetValue(int shape)
{
    QtProperty* property = d_ptr->propertyOf(sender());
    if (shape < 0 || shape > Qt::LastCursor) {
        return;
    }
    if (QtCursorPropertyManager* manager = property ? propertyManager(property) : nullptr) {
        manager->setValue(property, QCursor(static_cast<Qt::CursorShape>(shape)));
    }
}

void QtCursorEditorFactory::slotEditorDestroyed(QObject* object)
{
    d_ptr->editorDestroyed(object);
}
