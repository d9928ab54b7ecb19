#pragma once
// The name/value attribute editor of one annotation element. Its attributes
// live in the element's "description" as one text: pairs separated by ";",
// each a name and a value separated by ":". OK writes the text back into the
// element's entry of the map document, onto the picked node as its user value
// "description", and into the settings as the template for elements without
// attributes.
#include "BaseDialog.h"

#include <QMap>
#include <QStringList>
#include <osgEarth/Config>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace osg {
class Node;
}
namespace osgEarth {
class MapNode;
}

namespace Ui {
class AttributeEditDlg;
}

class AttributeEditDlg : public BaseDialog
{
    Q_OBJECT
public:
    explicit AttributeEditDlg(QWidget* parent = nullptr);
    ~AttributeEditDlg() override;

    // Keeps the map node, the node, the index and a copy of the element and
    // lists the element's attributes. An element without attributes lists the
    // names of the stored template (store "Quorvia"/"Attribute_Description",
    // key "Description"), each with an empty value.
    void setDescription(osgEarth::MapNode* mapNode, osgEarth::Config element, int index, osg::Node* node);

    const osgEarth::Config& getConfig() const { return config; }
    QStringList getNames() const { return names; }
    QMap<QString, QString> getValues() const { return values; }

    // The attribute text of one element: names in text order (repeated once per
    // occurrence) into names, the last value of each name returned.
    static QMap<QString, QString> parse(const QString& text, QStringList& names);
    // The attribute text of the listed rows.
    static QString compose(const QStringList& names, const QMap<QString, QString>& values);
    // The document with its "annotations" blocks rebuilt, the child at index
    // replaced by edited, and moved to the end.
    static osgEarth::Config rebuildAnnotations(const osgEarth::Config& document, const osgEarth::Config& edited,
                                               int index);

private slots:
    void on_addPushButton_clicked();
    void on_changeNamePushButton_clicked();
    void on_changeValuePushButton_clicked();
    void on_deletePushButton_clicked();
    void on_cancelPushButton_clicked();
    void on_OKPushButton_clicked();
    void on_textChanged(const QString& text);

protected:
    // The small change window and the repeated-name box; tests replace them.
    virtual void runChangeDialog();
    virtual void warnRepeatedName();

private:
    void buildForm();
    void initChangeDlg();
    QMap<QString, QString> getMap(const osgEarth::Config& element, QStringList& names);
    void insertValue(const QString& name, const QString& value);
    void addValueToTreeWidget();
    void writeConfig();
    void editAnnotationLayer(osgEarth::Config edited);

    Ui::AttributeEditDlg* ui;
    osgEarth::MapNode* mapNode = nullptr;
    osg::Node* node = nullptr;
    osgEarth::Config config;
    int annotationIndex = -1;
    QMap<QString, QString> values;
    QStringList names;
    int editIndex = -1;
    QDialog* changeDialog = nullptr;
    bool changingName = false;
    QLineEdit* changeEdit = nullptr;
    QLabel* changeLabel = nullptr;
};
