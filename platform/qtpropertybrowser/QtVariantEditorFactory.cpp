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
    auto* d = d_ptr;
    QtVariantEditorFactoryPrivate::join<QtIntPropertyManager>(manager, d->spinBoxFactory, true);
    QtVariantEditorFactoryPrivate::join<QtDoublePropertyManager>(manager, d->doubleSpinBoxFactory, true);
    QtVariantEditorFactoryPrivate::join<QtBoolPropertyManager>(manager, d->checkBoxFactory, true);
    QtVariantEditorFactoryPrivate::join<QtStringPropertyManager>(manager, d->lineEditFactory, true);
    QtVariantEditorFactoryPrivate::join<QtCursorPropertyManager>(manager, d->cursorEditorFactory, true);
    QtVariantEditorFactoryPrivate::join<QtColorPropertyManager>(manager, d->colorEditorFactory, true);
    QtVariantEditorFactoryPrivate::join<QtFontPropertyManager>(manager, d->fontEditorFactory, true);
    QtVariantEditorFactoryPrivate::join<QtFilePathPropertyManager>(manager, d->filePathEditorFactory, true);
    QtVariantEditorFactoryPrivate::join<QtEnumPropertyManager>(manager, d->comboBoxFactory, true);
}

void QtVariantEditorFactory::disconnectPropertyManager(QtVariantPropertyManager* manager)
{
    auto* d = d_ptr;
    QtVariantEditorFactoryPrivate::join<QtIntPropertyManager>(manager, d->spinBoxFactory, false);
    QtVariantEditorFactoryPrivate::join<QtDoublePropertyManager>(manager, d->doubleSpinBoxFactory, false);
    QtVariantEditorFactoryPrivate::join<QtBoolPropertyManager>(manager, d->checkBoxFactory, false);
    QtVariantEditorFactoryPrivate::join<QtStringPropertyManager>(manager, d->lineEditFactory, false);
    QtVariantEditorFactoryPrivate::join<QtCursorPropertyManager>(manager, d->cursorEditorFactory, false);
    QtVariantEditorFactoryPrivate::join<QtColorPropertyManager>(manager, d->colorEditorFactory, false);
    QtVariantEditorFactoryPrivate::join<QtFontPropertyManager>(manager, d->fontEditorFactory, false);
    QtVariantEditorFactoryPrivate::join<QtFilePathPropertyManager>(manager, d->filePathEditorFactory, false);
    QtVariantEditorFactoryPrivate::join<QtEnumPropertyManager>(manager, d->comboBoxFactory, false);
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
