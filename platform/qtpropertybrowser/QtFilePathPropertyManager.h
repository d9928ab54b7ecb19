#pragma once
// Manager of file-path properties: a path and a file-dialog name filter
// (patterns, several filters joined by ";;") per property.
#include "qtpropertybrowser.h"

class QtFilePathPropertyManagerPrivate;

class QtFilePathPropertyManager : public QtAbstractPropertyManager
{
    Q_OBJECT
public:
    explicit QtFilePathPropertyManager(QObject* parent = nullptr);
    ~QtFilePathPropertyManager() override;

    QString value(const QtProperty* property) const;
    QString filterName(const QtProperty* property) const;

public Q_SLOTS:
    void setValue(QtProperty* property, const QString& val);
    void setFilterName(QtProperty* property, const QString& filterName);

Q_SIGNALS:
    void valueChanged(QtProperty* property, const QString& val);
    void filterNameChanged(QtProperty* property, const QString& name);

protected:
    QString valueText(const QtProperty* property) const override;
    QString displayText(const QtProperty* property) const override;
    void initializeProperty(QtProperty* property) override;
    void uninitializeProperty(QtProperty* property) override;

private:
    QtFilePathPropertyManagerPrivate* d_ptr;
};
