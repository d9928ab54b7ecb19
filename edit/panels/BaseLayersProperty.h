#pragma once
// The base of every layer property panel: a frameless dialog that stands for
// one category of the scene tree. It knows the scene record, the 3D and 2D
// scene roots, map nodes and maps, the scene dock, the layer the user works on
// and the property manager under the property tree it builds.
//
// This is the part the scene dock relies on: binding to a scene, the tree
// hooks the dock calls for items of the panel's category, listing, showing,
// deleting and reordering the category's entries, and the root property the
// property dock shows.
#include "BaseDialog.h"

#include <QString>
#include <osg/Vec3d>
#include <osg/ref_ptr>
#include <osgEarth/Config>
#include <osgEarth/Layer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgViewer/View>
#include <vector>

class osgApp;
class QtProperty;
class QtTreePropertyBrowser;
class QtVariantPropertyManager;
class QTreeWidgetItem;
class SceneWidget;

class BaseLayersProperty : public BaseDialog
{
    Q_OBJECT
public:
    explicit BaseLayersProperty(QWidget* parent = nullptr);
    BaseLayersProperty(SceneWidget* dock, QWidget* parent);
    ~BaseLayersProperty() override;

    // Binds the panel to a scene: the record, its roots, map nodes and maps,
    // the dock and the panel's category code. May be called again to re-bind.
    void initProperty(int category, osgApp* app, SceneWidget* dock);

    osgApp* getOsgApp() const { return app; }
    SceneWidget* getSceneWidget() const { return sceneWidget; }
    osg::ref_ptr<osgEarth::Map> getMap3d() const { return map3d; }
    osg::ref_ptr<osgEarth::Map> getMap2d() const { return map2d; }
    int getLayIndex() const { return layIndex; }
    void setLayIndex(int index) { layIndex = index; }
    int getCategory() const { return category; }
    QTreeWidgetItem* getCurrentItem() const { return currentItem; }
    bool isItemChosen() const { return itemChosen; }
    QtVariantPropertyManager* getVariantPropertyManager() const { return variantManager; }

    // Removes all children of the bound scene roots and map nodes (the scene,
    // not the property tree); unbound handles are skipped.
    void clearProperty();

    // Scene-tree hooks. index is the item's status-tip index, -1 for an item
    // that stands for no single entry (category or workgroup item).
    void mousePressItem(int index, Qt::MouseButton button, QTreeWidgetItem* item);
    void mouseReleaseItem(QTreeWidgetItem* item);
    // Flies both views to the entry the item's status-tip index names; an item
    // without a status tip does nothing.
    void mouseDoubleClickItem(QTreeWidgetItem* item, osg::ref_ptr<osgViewer::View> view3D,
                              osg::ref_ptr<osgViewer::View> view2D);
    // The context menu of a scene-tree item of the panel's category: key is the
    // category key, "workgroup" or the entry's name; index its status-tip index.
    void rightButtonMenuItem(QString key, int index, QTreeWidgetItem* item);
    // Moves the entry the dragged item carries to the place of the target's,
    // then lists the category again.
    void dropItem(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    // Lists every entry of the category in the scene dock; the base lists nothing.
    virtual void readAllLayer();
    // The context menu of a property row; the base shows none.
    virtual void rightButtonMenu(QTreeWidgetItem* row);
    // Deletes what the current index stands for: an entry (0 or more), every
    // entry of the released workgroup item or of the whole category (-1), or
    // nothing (-2).
    virtual void deleteNode();
    // Shows or hides the entries an item of the panel's category stands for:
    // the category item all, a workgroup item its children, a leaf its own.
    virtual void setVisibleLayer(QTreeWidgetItem* item, bool visible);

protected:
    // Moves the entry movedIndex to the place of targetIndex in the live maps.
    virtual void editLayersRowPropert(int targetIndex, int movedIndex);
    // Builds the property tree of the current entry; the base builds none.
    virtual void setMapLayerPropert(Qt::MouseButton button);

    // The entries of the category in a map, in the map's order; panels whose
    // entries are layers override it. The base has none.
    virtual osgEarth::LayerVector categoryLayers(const osgEarth::Map* map) const;
    // The model layers of a map whose model source is "simple" (simple true)
    // or is not (simple false).
    static osgEarth::LayerVector modelLayers(const osgEarth::Map* map, bool simple);
    // The leaf kind (what's-this of a leaf) of the panel's category.
    QString leafKind() const;
    // The category key (tool tip of the category item).
    QString categoryKey() const;
    // Creates the category item through the dock's init function.
    void initCategoryItem();
    // Files the layers of the category from the 3D map.
    void readLayers();
    // Files the children of a block of the 3D map node's document.
    void readDocumentEntries(const osgEarth::ConfigSet& entries);
    // The status-tip indices of the leaves an item stands for (itself, its
    // group's children, or every leaf of the category item).
    std::vector<int> leafIndices(QTreeWidgetItem* item) const;
    // Flies both views to entry index; false when the panel cannot tell
    // where it is (the base cannot).
    virtual bool flyToEntry(int index);

    osgApp* app;
    osg::ref_ptr<osg::Group> root3d;
    osg::ref_ptr<osg::Group> root2d;
    osg::ref_ptr<osgEarth::MapNode> mapNode3d;
    osg::ref_ptr<osgEarth::MapNode> mapNode2d;
    osg::ref_ptr<osgEarth::Map> map3d;
    osg::ref_ptr<osgEarth::Map> map2d;
    SceneWidget* sceneWidget;
    QTreeWidgetItem* currentItem;
    int layIndex;
    bool itemChosen;
    int category;
    bool firstRead;
    QtProperty* rootProperty;
    QtTreePropertyBrowser* propertyBrowser;
    QtVariantPropertyManager* variantManager;

private:
    void initBaseLayersProperty();
};
