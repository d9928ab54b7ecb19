#pragma once
// The panel of the simple models (category 7): model layers whose model source
// is "simple", each kept once in the 3D and once in the 2D map. A model is
// added from a form's value list, shown and edited as a property tree, picked
// and dragged on the globe, and removed with its billboard and its mask's
// elevation layer.
//
// The sources are split by concern:
//   SimpleLayersProperty.cpp      adding, listing, editing, deleting, visibility
//   SimpleLayersPropertyMove.cpp  picking and moving on the globe
#include "BaseLayersProperty.h"

#include <osg/observer_ptr>
#include <osgEarth/ModelLayer>

namespace quorvia {
class BillboardCallback;
}

class SimpleLayersProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit SimpleLayersProperty(QWidget* parent = nullptr);

    // Adds a model from a value list: the short form (name, an oblique
    // project's ".xml", ".desc" or ".json" file, "lon lat alt") or the full
    // form of 26 values (the place-model dialog).
    void addSimpleLayer(QStringList values);
    // The Config the value list gives; empty for a list of neither form.
    osgEarth::Config addConfig(QStringList values);
    // Whether a value list is the short form.
    static bool isShortForm(const QStringList& values);

    // The root property the panel built last (none before it builds one).
    QtProperty* setSimpleLayersPropert() const { return rootProperty; }

    void readAllLayer() override;
    // Removes the current model, workgroup or category from both maps and the tree.
    void deleteNode() override;
    // Restores the globe manipulator, makes layer index the current one,
    // then writes one edited value back (the tree then shows that layer).
    void editSimpleLayer(QString path, int index, const QVariant& value);
    // Shows or hides both copies whatever the selector, with the billboard.
    void setVisibleLayer(QTreeWidgetItem* item, bool visible) override;
    // Appends the names of the annotation paths of the map document.
    void setPathName(QStringList& names);
    // The path's name of an annotation element, or the empty text.
    static QString getAnnotaPathName(const osgEarth::Config& element);
    // Removes the mask elevation layer of model (all: every tagged one).
    void deleteElevationLayers(osgEarth::Config model, bool all);

    // --- picking and moving ---
    void setCurrentIndex(osg::Node* node, bool in3d);
    void setCurrentSimpleLayer(osg::Node* node, bool in3d);
    void startMoveSimpleLayer(osg::Node* node, bool keepSource, bool in3d);
    void moveSimpleLayer(osg::Vec3d position, bool in3d);
    void endMoveSimpleLayer(bool& movingFlag, bool keepSource);
    // The index of the simple model of map that owns node, or -2.
    int getSimpleLayerIndex(osg::Node* node, osg::ref_ptr<osgEarth::Map> map);
    bool isMoving() const { return moved; }

    // A coordinate as a move writes it: 16 significant digits, shortest form.
    static std::string coordinateText(double value);
    // Builds one copy of a model with the selector rule (the 3D copy off for
    // "map_2d", the 2D copy off for "map_3d").
    static osg::ref_ptr<osgEarth::ModelLayer> makeCopy(const osgEarth::Config& conf, bool in3d);

protected:
    // Billboards, looked up on the 3D copy only.
    quorvia::BillboardCallback* getBillboardCallback(osgEarth::ModelLayer* layer);
    void deleteBillboard(int index);
    void deleteBillboard(osgEarth::ModelLayer* layer);
    void visibleBillboard(int index, bool visible);
    void visibleBillboard(osgEarth::ModelLayer* layer, bool visible);

    void editLayer(QString path, int index, const QVariant& value) override;
    void editSubMenuAction(int index) override;
    void delNodeFromLayer(int index) override;
    void addNodeToLayer(int index) override;
    void updataCurentLayer(osgEarth::Config parent, QString path, int index) override;
    void insertNewLayer(osgEarth::Config layer, int index, bool is2d3dEdit) override;
    void addDriverQPropertMaps(PropertyMaps& table, QString driver, bool full) override;

    void setSimpleLayer();
    // Rebuilds the moving copies from a model Config.
    void startMoveModelNode(osgEarth::Config model);
    void setNodeVisible(bool visible);

    osg::observer_ptr<osgEarth::ModelLayer> moveLayer3d;
    osg::observer_ptr<osgEarth::ModelLayer> moveLayer2d;
    QString moveName;
    QString moveWorkgroup;
    bool moved;

private:
    // Removes simple model index of both maps with its billboard and mask layer.
    void deleteOne(int index);
    // Puts a copy built from conf at the place of simple model index of map.
    void replaceAt(osgEarth::Map* map, int index, const osgEarth::Config& conf, bool in3d);
    // Carries the old 3D copy's "flatten_list" user value into conf.
    void carryFlattenList(int index, osgEarth::Config& conf);
};
