#pragma once
// The name/value attribute editor of one annotation element. Its attributes
// live in the element's "description" as one text: pairs separated by ";",
// each a name and a value separated by ":".
#include "BaseDialog.h"

#include <QMap>
#include <QStringList>
#include <osgEarth/Config>

class QTreeWidget;

namespace osg {
class Node;
}
namespace osgEarth {
class MapNode;
}

class AttributeEditDlg : public BaseDialog
{
    Q_OBJECT
public:
    explicit AttributeEditDlg(QWidget* parent = nullptr);
    ~AttributeEditDlg() override;

    // Keeps the map node, the node, the index and a copy of the element and
    // lists the element's attributes. An element without a description takes
    // the one stored last (store "Quorvia"/"Attribute_Description", key
    // "Description") as its "description".
    void setDescription(osgEarth::MapNode* mapNode, osgEarth::Config element, int index, osg::Node* node);

    const osgEarth::Config& getConfig() const { return config; }
    QStringList getNames() const { return names; }
    QMap<QString, QString> getValues() const { return values; }

private:
    QTreeWidget* treeWidget = nullptr;
    osgEarth::MapNode* mapNode = nullptr;
    osg::Node* node = nullptr;
    osgEarth::Config config;
    int annotationIndex = -1;
    QMap<QString, QString> values;
    QStringList names;
};
