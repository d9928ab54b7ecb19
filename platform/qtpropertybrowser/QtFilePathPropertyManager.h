#pragma once
// Manager of file-path properties: a path and a file-dialog name filter
// (patterns, several filters joined by ";;") per property.
#include "QtTypedPropertyManager.h"
#include "qtpropertybrowser.h"

// The record a QtFilePathPropertyManager keeps of each property.
struct QtFilePathPropertyData
{
    QString filter;
    QString value;
};

class QtFilePathPropertyManager : public QtTypedPropertyManager<QtFilePathPropertyData>
{
    Q_OBJECT
public:
    using QtTypedPropertyManager::QtTypedPropertyManager;
    ~QtFilePathPropertyManager() override;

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
};
