#pragma once
// Core of the property browser kit: properties, their managers, editor
// factories and the abstract browser that shows properties as items.
#include <QIcon>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <cstddef>

class QtAbstractPropertyManager;
class QtAbstractPropertyBrowser;
class QtBrowserItem;
class QtPropertyPrivate;
class QtAbstractPropertyManagerPrivate;
class QtBrowserItemPrivate;
class QtAbstractPropertyBrowserPrivate;

// One node of a property tree. Created only by a manager, which owns it;
// deleting it removes it from its parents, from every browser and from its
// manager. Sub-properties are not deleted with their parent.
class QtProperty
{
public:
    virtual ~QtProperty();

    // A deleted property's storage is released only once control is back in
    // the event loop: a pointer still travelling in a signal that is being
    // delivered (a panel may delete the property from its own valueChanged)
    // then never names a property created meanwhile.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    QList<QtProperty*> subProperties() const;
    QtAbstractPropertyManager* propertyManager() const;

    QString toolTip() const;
    QString statusTip() const;
    QString whatsThis() const;
    QString propertyName() const;
    bool isEnabled() const;
    bool isModified() const;

    bool hasValue() const;
    QIcon valueIcon() const;
    QString valueText() const;
    QString displayText() const;

    void setToolTip(const QString& text);
    void setStatusTip(const QString& text);
    void setWhatsThis(const QString& text);
    void setPropertyName(const QString& text);
    void setEnabled(bool enable);
    void setModified(bool modified);

    bool isSubProperty() const;
    // Appends property; does nothing when it is already a child, when it is
    // this property or when it would make a cycle.
    void addSubProperty(QtProperty* property);
    // Inserts property after afterProperty; a null afterProperty means the
    // first position.
    void insertSubProperty(QtProperty* property, QtProperty* afterProperty);
    void removeSubProperty(QtProperty* property);

protected:
    explicit QtProperty(QtAbstractPropertyManager* manager);
    void propertyChanged();

private:
    friend class QtAbstractPropertyManager;
    QtPropertyPrivate* d_ptr;
    QtAbstractPropertyManager* m_manager;
};

// Base of every property manager: creates and owns properties and announces
// their changes.
class QtAbstractPropertyManager : public QObject
{
    Q_OBJECT
public:
    explicit QtAbstractPropertyManager(QObject* parent = nullptr);
    ~QtAbstractPropertyManager() override;

    QSet<QtProperty*> properties() const;
    void clear() const;

    QtProperty* addProperty(const QString& name = QString());

Q_SIGNALS:
    void propertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after);
    void propertyChanged(QtProperty* property);
    void propertyRemoved(QtProperty* property, QtProperty* parent);
    void propertyDestroyed(QtProperty* property);

protected:
    virtual bool hasValue(const QtProperty* property) const;
    virtual QIcon valueIcon(const QtProperty* property) const;
    virtual QString valueText(const QtProperty* property) const;
    virtual QString displayText(const QtProperty* property) const;
    virtual QLineEdit::EchoMode echoMode(const QtProperty* property) const;
    virtual void initializeProperty(QtProperty* property) = 0;
    virtual void uninitializeProperty(QtProperty* property);
    virtual QtProperty* createProperty();

private:
    friend class QtProperty;
    void notifyInserted(QtProperty* property, QtProperty* parent, QtProperty* after);
    void notifyRemoved(QtProperty* property, QtProperty* parent);
    void notifyChanged(QtProperty* property);
    void notifyDestroyed(QtProperty* property);

    QtAbstractPropertyManagerPrivate* d_ptr;
};

// Untyped side of an editor factory, as the browsers see it.
class QtAbstractEditorFactoryBase : public QObject
{
    Q_OBJECT
public:
    virtual QWidget* createEditor(QtProperty* property, QWidget* parent) = 0;

protected:
    explicit QtAbstractEditorFactoryBase(QObject* parent = nullptr);

    virtual void breakConnection(QtAbstractPropertyManager* manager) = 0;
    // Called when a property of an attached manager is destroyed, before the
    // manager forgets it; factories drop what they keep for it here.
    virtual void forgetProperty(QtProperty* property);

protected Q_SLOTS:
    virtual void managerDestroyed(QObject* manager) = 0;
    void slotPropertyDestroyed(QtProperty* property);

    friend class QtAbstractPropertyBrowser;
};

// Typed editor factory serving properties of managers of one class.
template <class PropertyManager>
class QtAbstractEditorFactory : public QtAbstractEditorFactoryBase
{
public:
    explicit QtAbstractEditorFactory(QObject* parent) : QtAbstractEditorFactoryBase(parent) {}

    QWidget* createEditor(QtProperty* property, QWidget* parent) override
    {
        PropertyManager* manager = propertyManager(property);
        return manager ? createEditor(manager, property, parent) : nullptr;
    }

    void addPropertyManager(PropertyManager* manager)
    {
        if (!manager || m_managers.contains(manager)) {
            return;
        }
        m_managers.insert(manager, manager);
        connectPropertyManager(manager);
        connect(manager, SIGNAL(destroyed(QObject*)), this, SLOT(managerDestroyed(QObject*)));
        connect(manager, SIGNAL(propertyDestroyed(QtProperty*)), this, SLOT(slotPropertyDestroyed(QtProperty*)));
    }

    void removePropertyManager(PropertyManager* manager)
    {
        if (!m_managers.contains(manager)) {
            return;
        }
        disconnect(manager, SIGNAL(destroyed(QObject*)), this, SLOT(managerDestroyed(QObject*)));
        disconnect(manager, SIGNAL(propertyDestroyed(QtProperty*)), this, SLOT(slotPropertyDestroyed(QtProperty*)));
        disconnectPropertyManager(manager);
        m_managers.remove(manager);
    }

    QSet<PropertyManager*> propertyManagers() const
    {
        QSet<PropertyManager*> result;
        for (PropertyManager* m : m_managers) {
            result.insert(m);
        }
        return result;
    }

    // The attached manager holding property, or none. Looks the pointer up
    // without dereferencing it, so a stale pointer is simply not found.
    PropertyManager* propertyManager(QtProperty* property) const
    {
        for (PropertyManager* m : m_managers) {
            if (m->properties().contains(property)) {
                return m;
            }
        }
        return nullptr;
    }

protected:
    virtual void connectPropertyManager(PropertyManager* manager) = 0;
    virtual QWidget* createEditor(PropertyManager* manager, QtProperty* property, QWidget* parent) = 0;
    virtual void disconnectPropertyManager(PropertyManager* manager) = 0;

    void managerDestroyed(QObject* manager) override
    {
        // The manager is half destroyed: only its address is used.
        m_managers.remove(manager);
    }

private:
    void breakConnection(QtAbstractPropertyManager* manager) override
    {
        for (auto i = m_managers.constBegin(); i != m_managers.constEnd(); ++i) {
            if (i.value() == manager) {
                removePropertyManager(i.value());
                return;
            }
        }
    }

    QMap<QObject*, PropertyManager*> m_managers;
};

// One appearance of a property in one browser.
class QtBrowserItem
{
public:
    QtProperty* property() const;
    QtBrowserItem* parent() const;
    QList<QtBrowserItem*> children() const;
    QtAbstractPropertyBrowser* browser() const;

private:
    explicit QtBrowserItem(QtAbstractPropertyBrowser* browser, QtProperty* property, QtBrowserItem* parent);
    ~QtBrowserItem();
    QtBrowserItemPrivate* d_ptr;
    friend class QtAbstractPropertyBrowser;
    friend class QtAbstractPropertyBrowserPrivate;
};

// Base of the browsers: keeps the browser items in step with the properties
// and asks the factories for editors.
class QtAbstractPropertyBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit QtAbstractPropertyBrowser(QWidget* parent = nullptr);
    ~QtAbstractPropertyBrowser() override;

    QList<QtProperty*> properties() const;
    QList<QtBrowserItem*> items(QtProperty* property) const;
    QtBrowserItem* topLevelItem(QtProperty* property) const;
    QList<QtBrowserItem*> topLevelItems() const;
    void clear();

    template <class PropertyManager>
    void setFactoryForManager(PropertyManager* manager, QtAbstractEditorFactory<PropertyManager>* factory)
    {
        QtAbstractPropertyManager* abstractManager = manager;
        QtAbstractEditorFactoryBase* abstractFactory = factory;
        if (addFactory(abstractManager, abstractFactory)) {
            factory->addPropertyManager(manager);
        }
    }
    void unsetFactoryForManager(QtAbstractPropertyManager* manager);

    QtBrowserItem* currentItem() const;
    void setCurrentItem(QtBrowserItem* item);

Q_SIGNALS:
    void currentItemChanged(QtBrowserItem* item);

public Q_SLOTS:
    QtBrowserItem* addProperty(QtProperty* property);
    QtBrowserItem* insertProperty(QtProperty* property, QtProperty* afterProperty);
    void removeProperty(QtProperty* property);

protected:
    virtual void itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) = 0;
    virtual void itemRemoved(QtBrowserItem* item) = 0;
    virtual void itemChanged(QtBrowserItem* item) = 0;
    virtual QWidget* createEditor(QtProperty* property, QWidget* parent);

private Q_SLOTS:
    void slotPropertyInserted(QtProperty* property, QtProperty* parent, QtProperty* after);
    void slotPropertyRemoved(QtProperty* property, QtProperty* parent);
    void slotPropertyDestroyed(QtProperty* property);
    void slotPropertyDataChanged(QtProperty* property);
    void slotFactoryDestroyed(QObject* factory);
    void slotManagerDestroyed(QObject* manager);

private:
    bool addFactory(QtAbstractPropertyManager* manager, QtAbstractEditorFactoryBase* factory);

    QtAbstractPropertyBrowserPrivate* d_ptr;
    friend class QtAbstractPropertyBrowserPrivate;
    friend class QtPropertyEditorDelegate;
};
