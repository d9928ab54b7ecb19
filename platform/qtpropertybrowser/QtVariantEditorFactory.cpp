#include "qtvariantproperty.h"

#include "QtFilePathEditorFactory.h"
#include "qteditorfactory.h"

class QtVariantEditorFactoryPrivate
{
public:
    template <class Factory>
    Factory* add(QtVariantEditorFactory* q, int type)
    {
        auto* factory = new Factory(q);
        factoryToType[factory] = type;
        typeToFactory[type] = factory;
        return factory;
    }

    // Joins factory to every manager of its kind below manager, or parts them.
    template <class Manager, class Factory>
    static void join(QtVariantPropertyManager* manager, Factory* factory, bool connect)
    {
        const QList<Manager*> managers = manager->findChildren<Manager*>();
        for (Manager* m : managers) {
            if (connect) {
                factory->addPropertyManager(m);
            } else {
                factory->removePropertyManager(m);
            }
        }
    }

    // Joins every sub-factory to the sub-managers of its kind, or parts them.
    void joinAll(QtVariantPropertyManager* manager, bool connect)
    {
        join<QtIntPropertyManager>(manager, spinBoxFactory, connect);
        join<QtDoublePropertyManager>(manager, doubleSpinBoxFactory, connect);
        join<QtBoolPropertyManager>(manager, checkBoxFactory, connect);
        join<QtStringPropertyManager>(manager, lineEditFactory, connect);
        join<QtCursorPropertyManager>(manager, cursorEditorFactory, connect);
        join<QtColorPropertyManager>(manager, colorEditorFactory, connect);
        join<QtFontPropertyManager>(manager, fontEditorFactory, connect);
        join<QtFilePathPropertyManager>(manager, filePathEditorFactory, connect);
        join<QtEnumPropertyManager>(manager, comboBoxFactory, connect);
    }

    QtSpinBoxFactory* spinBoxFactory = nullptr;
    QtDoubleSpinBoxFactory* doubleSpinBoxFactory = nullptr;
    QtCheckBoxFactory* checkBoxFactory = nullptr;
    QtLineEditFactory* lineEditFactory = nullptr;
    QtCursorEditorFactory* cursorEditorFactory = nullptr;
    QtColorEditorFactory* colorEditorFactory = nullptr;
    QtFontEditorFactory* fontEditorFactory = nullptr;
    QtFilePathEditorFactory* filePathEditorFactory = nullptr;
    QtEnumEditorFactory* comboBoxFactory = nullptr;

    QMap<QtAbstractEditorFactoryBase*, int> factoryToType;
    QMap<int, QtAbstractEditorFactoryBase*> typeToFactory;
};

QtVariantEditorFactory::QtVariantEditorFactory(QObject* parent)
    : QtAbstractEditorFactory<QtVariantPropertyManager>(parent), d_ptr(new QtVariantEditorFactoryPrivate)
{
    auto* d = d_ptr;
    d->spinBoxFactory = d->add<QtSpinBoxFactory>(this, QMetaType::Int);
    d->doubleSpinBoxFactory = d->add<QtDoubleSpinBoxFactory>(this, QMetaType::Double);
    d->checkBoxFactory = d->add<QtCheckBoxFactory>(this, QMetaType::Bool);
    d->lineEditFactory = d->add<QtLineEditFactory>(this, QMetaType::QString);
    d->cursorEditorFactory = d->add<QtCursorEditorFactory>(this, QMetaType::QCursor);
    d->colorEditorFactory = d->add<QtColorEditorFactory>(this, QMetaType::QColor);
    d->fontEditorFactory = d->add<QtFontEditorFactory>(this, QMetaType::QFont);
    d->filePathEditorFactory = d->add<QtFilePathEditorFactory>(this, QtVariantPropertyManager::filePathTypeId());
    d->comboBoxFactory = d->add<QtEnumEditorFactory>(this, QtVariantPropertyManager::enumTypeId());
}

QtVariantEditorFactory::~QtVariantEditorFactory()
{
    delete d_ptr;
}

void QtVariantEditorFactory::connectPropertyManager(QtVariantPropertyManager* manager)
{
    d_ptr->joinAll(manager, true);
}

void QtVariantEditorFactory::disconnectPropertyManager(QtVariantPropertyManager* manager)
{
    d_ptr->joinAll(manager, false);
}

QWidget* QtVariantEditorFactory::createEditor(QtVariantPropertyManager* manager, QtProperty* property, QWidget* parent)
{
    QtAbstractEditorFactoryBase* factory = d_ptr->typeToFactory.value(manager->propertyType(property));
    QtProperty* internal = manager->internalProperty(property);
    if (!factory || !internal) {
        return nullptr;
    }
    return factory->createEditor(internal, parent);
}
