#pragma once
// The scene dock: a tab widget with the resource tree of the map document
// (eleven categories with optional workgroups; SceneWidgetTree.cpp), its
// mouse, key, drop and menu handling (SceneWidgetInteraction.cpp), the region
// tab with temporary marks (SceneWidgetRegion.cpp) and the picture tab. The
// dock creates the layer panels once and keeps the tree in step with the maps
// as the panels add, rename and delete layers; the panels reach it through
// SceneDock.
#include "SceneDock.h"

#include <OpenThreads/Mutex>
#include <QDockWidget>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <osg/Node>
#include <osg/ref_ptr>
#include <osgEarth/Config>
#include <osgEarthDrivers/kml/KMLOptions>
#include <osgEarthUtil/Controls>
#include <osgViewer/View>
#include <string>
#include <vector>

class AnnotationProperty;
class AttributeEditDlg;
class BaseLayersProperty;
class DrawPictureWidget;
class ElevationLayersProperty;
class ExtensionsProperty;
class FeatureModelLayersProperty;
class FeatureSourceLayersProperty;
class ImageLayersProperty;
class KmlImport;
class MapProperty;
class MaskLayersProperty;
class ModelLayersProperty;
class OtherLayersProperty;
class PropertyWidget;
class ResourceTreeView;
class ShapeDialog;
class SimpleLayersProperty;
class ViewPointProperty;
class osgApp;

class QLineEdit;
class QMainWindow;
class QMenu;
class QTabWidget;
class QTreeWidgetItem;

namespace osgEarth {
namespace Annotation {
class PlaceNode;
}
} // namespace osgEarth

// The category code of a scene tree item; also its place under the root.
enum SceneCategory
{
    SceneImage = 0,
    SceneElevation = 1,
    SceneFeatureModel = 2,
    SceneFeatureSource = 3,
    SceneVector = 4,
    SceneAnnotation = 5,
    SceneOther = 6,
    SceneSimpleModel = 7,
    SceneExtensions = 8,
    SceneMask = 9,
    SceneViewPoint = 10,
    SceneShapeStyle = 11,
    SceneMap = 100
};

class SceneWidget : public QDockWidget, public SceneDock
{
    Q_OBJECT
public:
    SceneWidget(const QString& title, QMenu* menu, PropertyWidget* propertyWidget, QWidget* parent = nullptr,
                Qt::WindowFlags flags = Qt::WindowFlags());
    ~SceneWidget() override;

    // --- binding and shell ---
    void setMainWindow(QMainWindow* window);
    void addSceneProperty(osgApp* app, osg::ref_ptr<osgViewer::View> view3D, osg::ref_ptr<osgViewer::View> view2D);
    void updataAllLayer(int category, Qt::MouseButton button) override;
    void setStatusBar() override;
    void addShapes(QString shapeKey, bool flag, int value) override;
    // Imports a file by its suffix: oblique project, KML/KMZ, raster
    // (image or elevation) or vector layer (SceneWidgetImport.cpp).
    void addNewLayer(std::string path);
    // Hands an oblique-photography project (".xml", ".desc" or ".json"
    // metadata) to the simple-model panel; true when a layer was handed over.
    bool addObliquePhotographToScene(std::string path);
    void removeKml();
    void removeVAPS_XT();
    void openAttributeEditDlg(osgEarth::Config config, int index, osg::Node* node) override;

    // --- categories ---
    void initImageItem() override;
    void initElevationItem() override;
    void initFeatureModelItem() override;
    void initFeatureSourceItem() override;
    void initModelItem() override;
    void initAnnotationItem() override;
    void initOtherItem() override;
    void initSimpleItem() override;
    void initExtensionsItem() override;
    void initMaskItem() override;
    void initViewPointItem() override;
    void setHiddenItem(int category) override;
    QTreeWidgetItem* getTypeItem(int category);
    QMap<QString, QTreeWidgetItem*> getTypeQMap(int category);

    // --- items ---
    void addNode(QString name, int category, QString workgroup, int index) override;
    void addCheckedNode(QString name, int category, QString workgroup, int index, bool checked) override;
    void delNode(int category, int index) override;
    void delSubNode(int category, int index, QTreeWidgetItem* categoryItem, QMap<QString, QTreeWidgetItem*>& groups,
                    bool& inWorkgroup);
    void delLayerItem(int category) override;
    void deleteItemImage() override;
    void deleteItemElevation();
    void updataLayerName(QString name, int category, int annotationIndex) override;
    void updataNode(int category) override;
    // While held, addNode leaves the check states of its category to the
    // matching release, which sets each touched category's once: a document
    // of N elements is then filed in time linear in N. Holds nest.
    void holdCheckStates() override;
    void releaseCheckStates() override;

    // --- interaction entry points ---
    void updataMousePress();
    void deleteProperty();
    void removeProperty();
    void removeCurrentItem(int category);

    // The members the panels read (SceneDock).
    osgApp* getApp() const override { return app; }
    QMainWindow* getMainWindow() const override { return mainWindow; }
    QWidget* getContentWidget() const override { return widget(); }
    AnnotationProperty* getAnnotationProperty() const override { return annotationProperty; }
    ShapeDialog* getShapeDialog() const override { return shapeDialog; }
    SimpleLayersProperty* getSimpleProperty() const override { return simpleProperty; }

    // The trees and the picture tab, for the host and for tests.
    ResourceTreeView* getResourceTree() const { return resourceTree; }
    ResourceTreeView* getRegionTree() const { return regionTree; }
    QTabWidget* getTabWidget() const { return tabWidget; }
    QLineEdit* getSearchLineEdit() const { return searchLineEdit; }
    QTreeWidgetItem* getMarkingItem() const { return markingItem; }
    const QList<osgEarth::Annotation::PlaceNode*>& getPlaceNodes() const { return placeNodes; }

    // The panels, created once and owned by the dock; the command object and
    // the picking callbacks reach them here.
    MapProperty* getMapProperty() const { return mapProperty; }
    ImageLayersProperty* getImageProperty() const { return imageProperty; }
    ElevationLayersProperty* getElevationProperty() const { return elevationProperty; }
    ModelLayersProperty* getModelProperty() const { return modelProperty; }
    FeatureModelLayersProperty* getFeatureModelProperty() const { return featureModelProperty; }
    FeatureSourceLayersProperty* getFeatureSourceProperty() const { return featureSourceProperty; }
    ViewPointProperty* getViewPointProperty() const { return viewPointProperty; }
    ExtensionsProperty* getExtensionsProperty() const { return extensionsProperty; }
    OtherLayersProperty* getOtherProperty() const { return otherProperty; }
    MaskLayersProperty* getMaskProperty() const { return maskProperty; }
    // The panel of a category code (0..10, 100 the map), null for another.
    BaseLayersProperty* getPanel(int category) const;
    PropertyWidget* getPropertyWidget() const { return propertyWidget; }

    // The tree's state: its root, the item addNode filed last, whether a
    // category's item exists, the category of the last released item.
    QTreeWidgetItem* getSceneRoot() const { return sceneRoot; }
    QTreeWidgetItem* getLastItem() const { return lastItem; }
    bool isItemPresent(int category) const { return category >= 0 && category < 12 && itemPresent[category]; }
    int getCurrentCategory() const { return currentCategory; }
    DrawPictureWidget* getDrawPictureWidget() const { return drawPictureWidget; }
    // Created on the first openAttributeEditDlg.
    AttributeEditDlg* getAttributeEditDlg() const { return attributeEditDlg; }

    // The display node of the last VAPS XT import (SceneWidgetImport.cpp).
    osg::ref_ptr<osg::Node> getVapsNode() const { return vapsNode; }
    void setVapsNode(osg::Node* node) { vapsNode = node; }
    // The last KML import, its placemark list and what its file held that
    // the scene does not show.
    osg::ref_ptr<osg::Node> getKmlNode() const { return kmlNode; }
    osg::ref_ptr<osgEarth::Util::Controls::Control> getKmlControl() const { return kmlControl; }
    const QString& getKmlSkipped() const { return kmlSkipped; }

    // The region settings store: organisation "QuorviaEdit", application
    // "SceneWidgetRegion" followed by the interface language's name.
    QVariant getSettingVal(QString key, QVariant defaultValue);
    void setSettingVal(const QString& key, const QVariant& value);
    void removeSettingVal(const QString& key);
    void removeAllSettingVal();
    void removeSingeSettingVal(int i);

signals:
    void addImage();
    void addElevation();
    void addVector();
    void addFeatureModel();
    void addFeatureSource();
    void addSimpleModel();
    void addViewPoint();
    void addMask();
    void addExtensions();
    void addOtherLayer();

public:
    // Asks "Sure to delete?"; Yes is true. The tree's Delete key and a view's
    // ask it before anything is deleted.
    virtual bool confirmDelete();

protected:
    // Where the file import hands a layer over: the image (0), elevation (1)
    // or vector (4) panel with its values and int, or the simple-model panel
    // with a project list. Virtual so the import can be followed in tests.
    virtual void importLayer(int category, std::vector<std::string> values, int code);
    virtual void importProject(QStringList project);

public slots:
    // The place search's found place, kept as a region row (SceneWidgetRegion.cpp).
    void on_recPlaceNode(osgEarth::Annotation::PlaceNode* node);

private slots:
    // Scene tree.
    void slotMousePressItem(QTreeWidgetItem* item, Qt::MouseButton button);
    void slotMouseReleaseItem(QTreeWidgetItem* item);
    void slotRightButtonMenu(QTreeWidgetItem* item);
    void slotMouseDoubleClickItem(QTreeWidgetItem* item);
    void slotDropItem(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void slotKeyReleaseItem(QKeyEvent* event);
    void on_editSubMenuAction();
    void on_addImage() override;
    void on_addElevation() override;
    void on_addVector() override;
    void on_addFeatureModel() override;
    void on_addFeatureSource() override;
    void on_addSimpleModel() override;
    void on_addViewPoint() override;
    void on_addMask() override;
    void on_addExtensions();
    void on_addOtherLayer();

    // Region tab.
    void on_search();
    void on_chinaRegion();
    void on_worldRegion();
    void on_delNodeRegion();
    void slotMousePressItemRegion(QTreeWidgetItem* item, Qt::MouseButton button);
    void slotMouseReleaseItemRegion(QTreeWidgetItem* item);
    void slotMouseDoubleClickItemRegion(QTreeWidgetItem* item);
    void slotRightButtonMenuRegion(QTreeWidgetItem* item);

    // Picture tab.
    void on_choosePicture(QString path);

public:
    // --- region tab (public so the host can reload it and tests can drive it) ---
    void addPlaceNode(double lon, double lat, QString name, bool save, bool show);
    // storedIndex: the store entry the text came from (-1: not stored).
    void addPlaceNode(QString text, bool show, int storedIndex = -1);
    void initTempMarking();
    void readRegionFile();
    void initDataBase();
    void readDataBase();
    QString selectDataBase(QString table, QString code);
    void updateDataBase(QString table, QString data, QString code);
    void updateDB(QTreeWidgetItem* item, bool mark);
    // The store entry of mark i (a child of the marking group), -1 when the
    // mark is not stored.
    int markStoreIndex(int i) const { return i >= 0 && i < markStoreIndices.size() ? markStoreIndices.at(i) : -1; }

private:
    void initItem(int category, QString name, QTreeWidgetItem* parent, bool first, bool second, bool checkable);
    void setItemPosition(int category, QTreeWidgetItem* item);
    void initHiddenItem(QString key, QTreeWidgetItem* item);
    void setHiddenItem(QString key);
    void changeItemIndex(QTreeWidgetItem* parent, int removedIndex);
    QTreeWidgetItem* findCurItem(QTreeWidgetItem* parent, int index);
    QTreeWidgetItem* getCurrentItem(int index, QTreeWidgetItem* parent);
    void setCheckState(int category, QTreeWidgetItem* categoryItem);
    // The leaves under item by the index in their status tip, in one walk.
    static void indexLeaves(QTreeWidgetItem* item, QHash<int, QTreeWidgetItem*>& leaves);
    void setVisibleLayer(QTreeWidgetItem* item);
    void addMenuProperty(QMenu* menu, QString key, bool hidden);
    void clearProperty();
    void initMap();
    void sceneProperty();
    void initCategory(int category);
    void inteRegionTree();
    void readTable(QString table, QTreeWidgetItem* parent, QString parentCode);
    // Clears the region tab and reads its marks and regions again.
    void reloadRegionTree();
    // A mark item at the end of the marking group (the group goes first in
    // the tree with its first mark).
    void addMarkItem(const QString& name, const QString& position, bool checked);
    // Deletes a category item with its children, leaving the property dock.
    void deleteCategoryItem(int category);
    void inteDrawPictureTree();
    // The member of a category's item, and its workgroup map.
    QTreeWidgetItem*& categoryItem(int category);
    QString regionStoreName() const;
    void openShapeDialog();
    static bool endsWithFormat(const std::string& path, const std::string& suffix);
    static bool endsWithFormat(const std::string& path, const std::vector<std::string>& suffixes);
    static bool isTms(std::string path);
    // The layer values of an import: the category's name with its count,
    // the driver, the path, "map_2d_3d" and no workgroup.
    std::vector<std::string> importValues(const char* categoryName, QTreeWidgetItem* categoryItem,
                                          const std::string& driver, const std::string& path);
    void importKml(const std::string& path);

public:
    // True while a KML import reads its file or attaches its scene.
    bool kmlImportRunning() const;
    // The settings a KML import reads with.
    static osgEarth::Drivers::KMLOptions kmlOptions();
    // Opening a document files its annotations in slices from the event
    // loop (the host's way) instead of in one call (the default).
    void setOpenInSlices(bool on) { openInSlices = on; }
    // True while an opened document's annotations are still being filed.
    bool annotationsReading() const;

protected:
    // Set by the region tab's context menu and the binding; open to test docks.
    QTreeWidgetItem* currentMarkItem = nullptr;
    osg::ref_ptr<osgViewer::View> view3D;
    osg::ref_ptr<osgViewer::View> view2D;

private:
    // The panels, created once and owned by the dock.
    MapProperty* mapProperty = nullptr;
    ImageLayersProperty* imageProperty = nullptr;
    ElevationLayersProperty* elevationProperty = nullptr;
    ModelLayersProperty* modelProperty = nullptr;
    FeatureModelLayersProperty* featureModelProperty = nullptr;
    FeatureSourceLayersProperty* featureSourceProperty = nullptr;
    SimpleLayersProperty* simpleProperty = nullptr;
    ViewPointProperty* viewPointProperty = nullptr;
    ExtensionsProperty* extensionsProperty = nullptr;
    OtherLayersProperty* otherProperty = nullptr;
    AnnotationProperty* annotationProperty = nullptr;
    MaskLayersProperty* maskProperty = nullptr;
    QMainWindow* mainWindow = nullptr;
    ShapeDialog* shapeDialog = nullptr;
    osg::ref_ptr<osg::Node> vapsNode;
    osgApp* app = nullptr;

    ResourceTreeView* resourceTree = nullptr;
    ResourceTreeView* regionTree = nullptr;
    DrawPictureWidget* drawPictureWidget = nullptr;
    QTreeWidgetItem* sceneRoot = nullptr;
    QTreeWidgetItem* itemImage = nullptr;
    QTreeWidgetItem* itemElevation = nullptr;
    QTreeWidgetItem* itemModel = nullptr;
    QTreeWidgetItem* itemFeatureModel = nullptr;
    QTreeWidgetItem* itemFeatureSource = nullptr;
    QTreeWidgetItem* itemSimple = nullptr;
    QTreeWidgetItem* itemViewPoint = nullptr;
    QTreeWidgetItem* itemMask = nullptr;
    QTreeWidgetItem* itemExtensions = nullptr;
    QTreeWidgetItem* itemOther = nullptr;
    QTreeWidgetItem* itemAnnotation = nullptr;
    QTreeWidgetItem* lastItem = nullptr;
    // Workgroup name to group item, one map per category code 0..10.
    QMap<QString, QTreeWidgetItem*> workgroupItems[11];
    PropertyWidget* propertyWidget = nullptr;
    bool itemPresent[12] = {};
    // The leaf addNode files (null for a category without an item).
    QTreeWidgetItem* fileNode(const QString& name, int category, const QString& workgroup, int index, bool checked);
    // The check states of a category from its maps, now or at the release.
    void deriveCheckStates(int category);
    int checkStateHolds = 0;
    QSet<int> heldCheckStates;
    Qt::CheckState pressCheckState = Qt::Unchecked;
    int currentCategory = -1;
    osg::ref_ptr<osg::Node> kmlNode;
    osg::ref_ptr<osgEarth::Util::Controls::Control> kmlControl;
    // The import of kmlNode while it reads or attaches, and what its file
    // held that the scene does not show ("2 GroundOverlay, 1 gx:Track").
    KmlImport* kmlImport = nullptr;
    bool openInSlices = false;
    QString kmlSkipped;
    AttributeEditDlg* attributeEditDlg = nullptr;
    QLineEdit* searchLineEdit = nullptr;
    QTreeWidgetItem* markingItem = nullptr;
    QList<osgEarth::Annotation::PlaceNode*> placeNodes;
    QSqlDatabase regionDatabase;
    OpenThreads::Mutex regionMutex;
    QTabWidget* tabWidget = nullptr;

    // Entry i: the store entry of placeNodes[i], -1 for an adopted mark.
    QList<int> markStoreIndices;
    // The store entry of the mark being restored by addPlaceNode(text, ...).
    int pendingStoreIndex = -1;
};
