#pragma once
// The modal "edit style" dialog: one named style of a layer or an annotation,
// symbol by symbol. Each of the thirteen symbol groups starts with a flag
// property listing the keys its table knows; a ticked flag shows that key as
// an editable row. The result holds "name", then the shown keys in ascending
// order, then keys no table knows as they came in ("type" excepted).
#include "BaseDialog.h"
#include "keyPropert.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <osgEarth/Config>

class QtBrowserItem;
class QtProperty;
class QtTreePropertyBrowser;
class QtVariantProperty;
class QtVariantPropertyManager;

namespace Ui {
class stylesPropert;
}

class stylesPropert : public BaseDialog
{
    Q_OBJECT
public:
    stylesPropert(osgEarth::Config element, QWidget* parent = nullptr);
    stylesPropert(QString styleText, QWidget* parent = nullptr);
    ~stylesPropert() override;

    // Runs the editor modally over a style element and, when it is
    // accepted, replaces the element with the result: the "edit style"
    // action of the layer panels.
    static bool editStyle(osgEarth::Config& element);

    osgEarth::Config getStylesConfig();
    QString getStylesStyle();

    // What the dialog holds, for callers that drive it without a user.
    QtVariantPropertyManager* manager() const { return variantManager; }
    QtTreePropertyBrowser* browser() const;
    // The row shown for a key, the flag of a symbol ("show-" + name), null
    // when there is none; the group property of a symbol.
    QtVariantProperty* shownRow(const QString& key) const { return shownRows.value(key); }
    QtVariantProperty* flagProperty(const QString& symbol) const;
    QtProperty* symbolGroup(const QString& symbol) const { return symbolGroups.value(symbol); }
    const QMap<QString, QString>& currentValueMap() const { return currentValues; }

public slots:
    void valueChanged(QtProperty* property, const QVariant& value);
    void on_submit();
    void on_cancel();

private:
    void initStylesPropert();
    void initStylesList();
    void initStrStylesValue();
    void setStylesAllPropert(QString symbol, QString groupKey, QString flagId, PropertyMaps table);
    int getStyleListVal(QStringList rows);
    void addStylesAllPropert(QString symbol, QString key, PropertyMaps table);
    void addStylesStyle(QString rowName, QString key, int type, QStringList options, QString defaultText);
    void editStylesList(QString id, const QVariant& value);
    void editStylesAllPropert(QString symbol, QString key, const QVariant& value, PropertyMaps table);
    void editStylesStyle(QString rowName, QString key, int type, QStringList options, const QVariant& value);
    int getIndex(int& bit, QString flagId, const QVariant& value);
    void removeStylesStyle(QString key);
    void setExpanded(QtBrowserItem* item, bool expanded, int depth);
    void addProperty(QtProperty* property, const QString& id);
    // True when some symbol table has a row of that key.
    bool knownKey(const QString& key) const;

    Ui::stylesPropert* ui;
    QString styleText;
    osgEarth::Config element;
    QStringList symbols;
    QMap<QString, PropertyMaps> symbolTables;
    QStringList textKeys;
    QMap<QString, QString> initialValues;
    QMap<QString, QString> currentValues;
    QMap<QString, QtVariantProperty*> shownRows;
    QMap<QString, QtProperty*> symbolGroups;
    QMap<int, QString> groupOrder;
    QMap<QString, int> flagValues;
    QStringList idList;
    QMap<QtProperty*, QString> propertyToId;
    QMap<QString, QtProperty*> idToProperty;
    QtVariantPropertyManager* variantManager;
    // Set while the dialog itself sets values, whose change signals are
    // not edits.
    bool loading;
};
