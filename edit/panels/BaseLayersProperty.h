#pragma once
// The base of every layer property panel: a frameless dialog that stands for
// one category of the scene tree. It knows the scene record, the 3D and 2D
// scene roots, map nodes and maps, the scene dock, the layer the user works on
// and the property manager, editor factory and tree browser under the
// property tree it builds.
//
// The sources are split by concern:
//   BaseLayersProperty.cpp          construction, binding, scene-tree hooks
//   BaseLayersPropertyConfig.cpp    finding, counting, wrapping and writing entries
//   BaseLayersPropertyStyles.cpp    style blocks in text and tree form (StyleBlocks)
//   BaseLayersPropertyTree.cpp      a Config shown as a property tree
//   BaseLayersPropertyWriteBack.cpp an edited value written back into the Config
//   BaseLayersPropertyKeys.cpp      adding and removing keys, blocks and entries
//   BaseLayersPropertySimple.cpp    merging, following and flattening simple models
//   BaseLayersPropertyTemplates.cpp layer templates of the program's resources
//   BaseLayersPropertyGeometry.cpp  points of both maps and annotation outlines (LayerGeometry)
//   BaseLayersPropertyExport.cpp    model export, shader parameters, documents
//   BaseLayersPropertyBlocks.cpp    blocks standing directly under the map document
//   BaseLayersPropertyMenus.cpp     right-button menus (what they offer: LayerMenus)
// Option and property paths ("image+e*1+v@3") are read and made by OptionPath.
#include "BaseDialog.h"
#include "LayerMenus.h"
#include "ZRManip.h"
#include "keyPropert.h"

#include <OpenThreads/ReentrantMutex>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <optional>
#include <osg/Vec3d>
#include <osg/ref_ptr>
#include <osgEarth/Config>
#include <osgEarth/GeoPoint>
#include <osgEarth/Layer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>
#include <osgEarth/TerrainLayer>
#include <osgEarthFeatures/FeatureModelLayer>
#include <osgEarthFeatures/FeatureSourceLayer>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/Style>
#include <osgViewer/View>
#include <string>
#include <vector>

class osgApp;
namespace osg {
class Geode;
}
class QAction;
class QMenu;
class QtProperty;
class QtTreePropertyBrowser;
class QtVariantProperty;
class QtVariantPropertyManager;
class QTreeWidgetItem;
class SceneDock;
class StyleBlocks;

class BaseLayersProperty : public BaseDialog
{
    Q_OBJECT
public:
    // The mode of a descent along an option path.
    enum modifiedMode
    {
        EditMode = 0,
        DeleteMode = 1,
        AddMode = 2
    };

    explicit BaseLayersProperty(QWidget* parent = nullptr);
    BaseLayersProperty(SceneDock* dock, QWidget* parent);
    ~BaseLayersProperty() override;

    // Binds the panel to a scene: the record, its roots, map nodes and maps,
    // the dock and the panel's category code. May be called again to re-bind.
    void initProperty(int category, osgApp* app, SceneDock* dock);

    osgApp* getOsgApp() const { return app; }
    SceneDock* getSceneWidget() const { return sceneWidget; }
    osg::ref_ptr<osgEarth::Map> getMap3d() const { return map3d; }
    osg::ref_ptr<osgEarth::Map> getMap2d() const { return map2d; }
    int getLayIndex() const { return layIndex; }
    void setLayIndex(int index) { layIndex = index; }
    int getCategory() const { return category; }
    QTreeWidgetItem* getCurrentItem() const { return currentItem; }
    bool isItemChosen() const { return itemChosen; }
    QtVariantPropertyManager* getVariantPropertyManager() const { return variantManager; }
    QMap<QString, QtVariantProperty*> getQtVariantPropertys() const { return variantPropertys; }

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

    // Adds an extension block (with its required children) to the map
    // document and lists it; the graticule twin does the same for "otherlayers".
    void addKeyToExtensions(QString key);
    void addKeyToOtherLayer(QString key);

    // Replaces the style editor that "edit style" opens (tests and later
    // dialogs). The editor gets the style block in tree form and returns true
    // with the edited block when the user accepts. Without one, "edit style"
    // changes nothing.
    using StyleEditor = std::function<bool(osgEarth::Config& style)>;
    static void setStyleEditor(StyleEditor editor);

    // Replaces the "Sure to delete?" question (tests): returns true for Yes.
    using DeleteQuestion = std::function<bool(QWidget* parent)>;
    static void setDeleteQuestion(DeleteQuestion question);

    // --- model export, shader parameters, document rows (BaseLayersPropertyExport.cpp) ---
    // The user's side of a model export; empty members keep the standard
    // file dialog, message boxes and the desktop's opener.
    struct ExportHooks
    {
        // The file to write, empty when the user cancels.
        std::function<QString(QWidget* parent, const QString& caption, const QString& filter)> saveFileName;
        // The information (ok) or critical box after the write.
        std::function<void(QWidget* parent, const QString& title, const QString& text, bool ok)> report;
        // Shows the folder that holds the written file.
        std::function<void(const QString& folder)> openFolder;
    };
    static void setExportHooks(ExportHooks hooks);
    // Makes the shader parameter dialog over the two scene roots; while none
    // is set, "set parameters" does nothing. The dialog is made once per panel.
    using ParametersDialogFactory =
        std::function<QWidget*(osg::ref_ptr<osg::Group> root3d, osg::ref_ptr<osg::Group> root2d, QWidget* parent)>;
    static void setParametersDialogFactory(ParametersDialogFactory factory);
    // Edits a document text of the highlighting kind (0 code, 1 XML); true
    // with the edited text when the user confirms. The standard one is the
    // document editor dialog.
    using DocumentEditor = std::function<bool(int kind, QString& text)>;
    static void setDocumentEditor(DocumentEditor editor);

    // --- virtual operations, in the order the derived dialogs rely on ---
    // 1. Lists every entry of the category in the scene dock; the base lists
    // the layers of a declared LayerTree, nothing otherwise.
    virtual void readAllLayer();
    // 2. The context menu of a property row; the base shows none.
    virtual void rightButtonMenu(QTreeWidgetItem* row);

protected:
    // 3. Unused by the panels.
    virtual void editLayersShowPropert(int, int, bool);
    // 4. Moves the entry movedIndex to the place of targetIndex in the live maps.
    virtual void editLayersRowPropert(int targetIndex, int movedIndex);

public:
    // 5. Deletes what the current index stands for; the base clears the
    // property tree and forgets the current item.
    virtual void deleteNode();

protected:
    // 6. The style Config of the shape-style dialog; empty here.
    virtual osgEarth::Config getShapeStyleConfig();
    // 7. Adds the schema rows of a driver to a table; the base adds none.
    virtual void addDriverQPropertMaps(PropertyMaps& table, QString driver, bool full);
    // 8. The schema table for a layer key and driver; the base gives a
    // declared LayerTree's rows, an empty table otherwise.
    virtual PropertyMaps getPropertyMaps(QString key, QString driver);
    // 9. Annotation actions of a scene-tree menu; none here.
    virtual void editAnnoMenu(QMenu* menu);
    // 10. Applies an edited entry; the base writes the map document.
    virtual void updataCurentLayer(osgEarth::Config conf, QString path, int index);
    // 11. Shows the current entry's properties again; the base does for a
    // declared LayerTree (showTreeAgain), nothing otherwise.
    virtual void updataAllLayer();
    // 12. Builds the property tree of the current entry; the base builds a
    // declared LayerTree's on a left click, none otherwise.
    virtual void setMapLayerPropert(Qt::MouseButton button);
    // 13. Inserts a layer built from conf at index in the live maps.
    virtual void insertNewLayer(osgEarth::Config conf, int index, bool is2d3dEdit);
    // 14. Writes one edited value of entry index back.
    virtual void editLayer(QString path, int index, const QVariant& value);
    // 15-17. Element sub-menu, removal and addition of repeated elements.
    virtual void editSubMenuAction(int index);
    virtual void delNodeFromLayer(int index);
    virtual void addNodeToLayer(int index);

public:
    // Shows or hides the entries an item of the panel's category stands for:
    // the category item all, a workgroup item its children, a leaf its own.
    virtual void setVisibleLayer(QTreeWidgetItem* item, bool visible);

protected slots:
    void valueChanged(QtProperty* property, const QVariant& value);
    void on_hideNode();
    // Asks before it deletes what the current index stands for.
    virtual void on_delNode();
    void on_mergeNode();
    void on_followingNode();
    void on_modelFlatten();
    void on_modelFlattenClear();
    void on_exportModel();
    void on_setParameters();
    void on_editSubMenuAction();
    void on_delNodeFromLayer();
    void on_addNodeToLayer();
    void on_editStyleNode();
    void on_editNodeDoc();
    void on_addKeyMenuAction();
    // Opens the attribute editor of the current annotation element; the
    // annotation panel does, the base nothing.
    virtual void on_editAttributes();

public:
    // Puts copy at old's place in map and takes old out; nothing without
    // map, old or copy.
    static void replaceInPlace(osgEarth::Map* map, osgEarth::Layer* old, osgEarth::Layer* copy);
    // Sets the "enabled" child of conf in place (added when missing).
    static void setEnabled(osgEarth::Config& conf, bool enabled);
    // The add-layer value lists of the layer panels: value i, empty past the
    // end; the workgroup, the last value of a list of complete values or
    // more (none for a shorter one); and whether the "is2d3d" selector lets
    // a copy show in the 3D (in3d) or the 2D map.
    static std::string valueAt(const std::vector<std::string>& values, size_t i);
    static std::string lastValue(const std::vector<std::string>& values, size_t complete);
    static bool selectedIn(const std::string& selector, bool in3d);
    // Puts workgroup as the "workgroup" of conf (in place of one there,
    // moved last); nothing for an empty one.
    static void setWorkgroup(osgEarth::Config& conf, const std::string& workgroup);
    // Adds each key and value to conf as a child of its own, in order.
    static void addValues(osgEarth::Config& conf, std::initializer_list<std::pair<const char*, std::string>> values);

    // The focal point (geographic) and view triple (heading, pitch, range) a
    // viewpoint entry or an annotation element gives; values not written keep
    // what the caller put in.
    void getViewPoint(osgEarth::Config conf, osgEarth::GeoPoint& focal, osg::Vec3d& view);
    // The centre of the layer's first data extent and its larger side in
    // degrees as the range; false without data extents.
    bool viewPointFromLayer(osgEarth::TerrainLayer* layer, osgEarth::GeoPoint& focal, osg::Vec3d& view);
    // The centre of a vector layer's feature extent and its larger side (in
    // metres: projected units as they are, degrees times 133344); false
    // without a feature source that knows its extent.
    bool viewPointFromModelLayer(osgEarth::ModelLayer* layer, osgEarth::GeoPoint& focal, osg::Vec3d& view);

    // Geographic (longitude, latitude) to spherical Mercator, height 1.
    static osgEarth::GeoPoint map3dPoint2map2d(osgEarth::GeoPoint p);
    static osg::Vec3d map3dPoint2map2d(osg::Vec3d p);
    // A point of profile's SRS to geographic; invalid / (0, 0, 0) without one.
    static osgEarth::GeoPoint gpoint2LLA(osgEarth::GeoPoint p, const osgEarth::Profile* profile);
    static osg::Vec3d point2LLA(osg::Vec3d p, const osgEarth::Profile* profile);
    // The southern (byX: western) point of the list, which is converted in
    // place to world coordinates; (0, 0, 0) for an empty or missing list.
    osg::Vec3d getOriginVec3(std::vector<osg::Vec3d>* points, bool byX);

    // --- outlines and points of the 2D map (BaseLayersPropertyGeometry.cpp) ---
    // Spherical Mercator x and y (the point's own SRS and height are not
    // read) to geographic, height 0, or the terrain height of node there.
    static osgEarth::GeoPoint map2dPoint2map3d(osgEarth::GeoPoint p);
    static osgEarth::GeoPoint map2dPoint2map3d(osgEarth::GeoPoint p, osg::ref_ptr<osgEarth::MapNode> node);
    static osg::Vec3d map2dPoint2map3d(osg::Vec3d p);
    static osg::Vec3d map2dPoint2map3d(osg::Vec3d p, osg::ref_ptr<osgEarth::MapNode> node);
    // A point of the 3D map's SRS in the 2D map's SRS; unchanged with keep
    // (or while a map node is missing).
    osg::Vec3d change3dTo2d(osg::Vec3d p, bool keep);
    static osg::ref_ptr<osgEarth::Symbology::LineString> ListPoint2LineString(std::vector<osg::Vec3d> points);
    static osg::ref_ptr<osgEarth::Symbology::Polygon> ListPoint2Polygon(std::vector<osg::Vec3d> points);
    // The outline of the control points for shapeType and shapeWidth; the
    // points are 2D-map points unless points3d is set. Null for fewer than
    // two points. The forms with a point append it to the caller's list
    // (getLineString / getPolygon only with append).
    osg::ref_ptr<osgEarth::Symbology::LineString> getLineSymbology(std::vector<osg::Vec3d>& points);
    osg::ref_ptr<osgEarth::Symbology::LineString> getLineSymbology(osgEarth::GeoPoint point,
                                                                   std::vector<osg::Vec3d>& points);
    osg::ref_ptr<osgEarth::Symbology::LineString> getLineString(osgEarth::GeoPoint point, bool append,
                                                                std::vector<osg::Vec3d>& points);
    osg::ref_ptr<osgEarth::Symbology::Polygon> getPolySymbology(std::vector<osg::Vec3d>& points);
    osg::ref_ptr<osgEarth::Symbology::Polygon> getPolySymbology(osgEarth::GeoPoint point,
                                                                std::vector<osg::Vec3d>& points);
    osg::ref_ptr<osgEarth::Symbology::Polygon> getPolygon(osgEarth::GeoPoint point, bool append,
                                                          std::vector<osg::Vec3d>& points);
    // The points of an annotation's "geometry" (the outline for a plotting
    // symbol), kind 0 none, 1 line, 2 polygon. The caller deletes the list.
    static std::vector<osg::Vec3d>* readGeometryPropert(osgEarth::Config conf, int& kind);
    static std::vector<osg::Vec3d>* readGeometryPropert(osgEarth::Config conf);
    // A flat outline around origin (geographic) from world points: a line
    // strip for kind 1, else a polygon, at z 0 in the origin's local frame.
    // The geode is new and unreferenced.
    osg::Geode* creatGeode(std::vector<osg::Vec3d>* points, osg::Vec3d origin, int kind);

protected:
    // --- layer templates (BaseLayersPropertyTemplates.cpp) ---
    // The block blockKey of the template ":/earths/" + name with its "url"
    // switched to the interface language (and moved last); empty when the
    // template cannot be read or has no such block.
    osgEarth::Config readFileConfig(QString name, std::string blockKey);
    // The text of the template with quotation-mark entities plain and every
    // ampersand written "&amp;"; empty when it cannot be opened.
    static QString readQRCFile(QString name);
    // Copies the template into the program's data folder; the destination
    // path either way.
    static QString readQRCFilePath(QString name);
    // The display name of a template layer: in a Chinese interface each
    // word translated and joined without a blank, else the name unchanged.
    static QString onlineDisplayName(const QString& name);
    // Replaces the layer's "name" by its display name (moved last).
    static void setOnlineDisplayName(osgEarth::Config& layer);
    // The block of an online template, with the loading message shown;
    // empty (and nothing shown) when the template has none.
    osgEarth::Config readOnlineTemplate(const QString& templatePath, const std::string& blockKey);
    // The source a template layer is known by: its "url", or the driver
    // name of a "google" layer (and of a "tdt" one with tdt).
    static QString onlineSource(const osgEarth::Config& layer, bool tdt);
    // The position of the first layer whose source is source (its "url" with
    // "&amp;" read as "&", or its driver for "google" and "tdt"); -1 when
    // none or source is empty.
    static int findOnlineSource(const QString& source, const osgEarth::LayerVector& layers);
    // Whether a map holds the layer of source (a panel's judgeOnlineMap,
    // which may act on that layer): the source, the map, its tag "map_3d"
    // or "map_2d" and the template layer's selector.
    using OnlineFound = std::function<bool(const QString& source, osg::ref_ptr<osgEarth::Map> map,
                                           const std::string& mapTag, const std::string& selector)>;
    // The online-template add of the layer panels: the block kind of the
    // template; nothing without one, nor when found (where given) finds its
    // source (onlineSource with tdt) in the 3D map, after which found looks
    // at the 2D map too. Otherwise the layer gets its display name, add adds
    // it and the views fly to its viewpoint.
    void addOnlineTemplate(const QString& templatePath, const std::string& kind, bool tdt, const OnlineFound& found,
                           const std::function<void(osgEarth::Config& layer)>& add);

public:
    // Removes blanks from a style text in place: none of a text with
    // "stroke-stipple-factor", only those around separators of one with
    // "icon", every blank otherwise.
    static void replaceSpace(QString& style);

protected:
    // --- right-button menus: filling is split from running ---
    // The entries of the scene-tree item menu for key (category key,
    // "workgroup" or an entry's name); sets layIndex and currentItem.
    void fillItemMenu(QMenu* menu, QString key, int index, QTreeWidgetItem* item);
    // The property path of a row ("imagelayers@3" root form, "+" joined).
    QString getRBMenuPropertyName(QTreeWidgetItem* row, QString suffix);
    // Sets menuPath and lastPath from a property row; false for the
    // viewpoint panel, which has no row menu.
    bool setMenuPath(QTreeWidgetItem* row);
    // The property-row entries for menuPath; true when any was added.
    bool rightButtonMenuProperty(QMenu* menu);
    QStringList getExistMenuPropert(bool withElements);
    void addMenuProperty(QMenu* menu, QString key, QStringList existing);
    void addMenuToResource(QMenu* menu);
    void addKeyMenuToResource(QMenu* menu, QString key);
    void editSubMenuProperty(QString key, QStringList existing);
    // A new entry of the panel with the key as its what's-this.
    using MenuSlot = void (BaseLayersProperty::*)();
    QAction* addMenuEntry(QMenu* menu, const QString& text, const QString& key, MenuSlot slot);
    // Runs a filled menu at the cursor and releases it with its entries.
    static void runMenu(QMenu* menu);
    // Adds the entries LayerMenus offers, each connected to the panel's slot
    // for its action ("insert" to the dock's add command of the category).
    void addMenuEntries(QMenu* menu, const std::vector<LayerMenus::Entry>& entries);

    // The three deletions of a layer panel: the entry layIndex, the chosen
    // workgroup's entries from the highest index down, or (removeAll) the
    // whole category; the tree follows, then the base deleteNode.
    void deleteEntriesBy(int code, const std::function<void(int)>& removeOne, const std::function<void()>& removeAll);

    // Rebuilds the layer index of one map from conf, "enabled" as given.
    using ReplaceInMap = std::function<void(osgEarth::Map*, int, const osgEarth::Config&, bool)>;
    // The panel layer index of one map (null when there is none).
    using LayerInMap = std::function<osgEarth::Layer*(osgEarth::Map*, int)>;
    // An edit of the property path of the layer block key of parent: the
    // name goes to the tree, "enabled" rebuilds the copies the selector
    // shows, any other path rebuilds both copies; a driver change rebuilds
    // the tree. code is the panel's category.
    void updateLayerByPath(const osgEarth::Config& parent, const QString& key, const QString& path, int index, int code,
                           const ReplaceInMap& replace);
    // Rebuilds both copies of the layer index (hidden where the selector
    // does not show it), then the scene node and the tree.
    void replaceInBothMaps(const osgEarth::Config& layer, int index, int code, const ReplaceInMap& replace);
    // Moves the panel layer movedIndex to the place of targetIndex in both maps.
    void moveInBothMaps(int targetIndex, int movedIndex, const LayerInMap& layerAt);
    // Removes the panel layer index from both maps.
    void removeFromBothMaps(int index, const LayerInMap& layerAt);

protected:
    // --- property items ---
    void addProperty(QtVariantProperty* item, const QString& path);

    // --- layer and document access ---
    osgEarth::Config getLayConfig(int index);
    osgEarth::Config getParentLayConfig(int index);
    int getLayerCount();
    void setLayConfig(int index, osgEarth::Config conf);
    osgEarth::Layer* getCurrentLayer(osg::ref_ptr<osgEarth::Map> map, int index);
    int getCurrentLayerIndex(osg::ref_ptr<osgEarth::Map> map, osgEarth::Layer* layer);
    osgEarth::ModelLayer* getCurrentModelLayer(osg::ref_ptr<osgEarth::Map> map, int index);
    int getCurrentModelLayerIndex(osg::ref_ptr<osgEarth::Map> map, osgEarth::ModelLayer* layer);
    osgEarth::Features::FeatureModelLayer* getCurrentFeatureModelLayer(osg::ref_ptr<osgEarth::Map> map, int index);
    osgEarth::Features::FeatureSourceLayer* getCurrentFeatureSourceLayer(osg::ref_ptr<osgEarth::Map> map, int index);
    std::vector<osg::ref_ptr<osgEarth::Features::FeatureModelLayer>>
    getFeatureModelLayerVector(osg::ref_ptr<osgEarth::Map> map);
    std::vector<osg::ref_ptr<osgEarth::Features::FeatureSourceLayer>>
    getFeatureSourceLayerVector(osg::ref_ptr<osgEarth::Map> map);
    void updateConfig(osgEarth::Config& doc, osgEarth::Config block, std::string key, int index);
    void updateConfig(osgEarth::Config& conf, osgEarth::Config block, int index);
    void addFeaturesPropert(std::string key, osgEarth::Config& conf, std::string url, int geometryType,
                            std::string driver);
    // The map document held by the 3D map node, and the write of both copies.
    osgEarth::Config documentConfig() const;
    void setDocumentConfig(const osgEarth::Config& doc);
    // The document's top-level blocks whose key wanted accepts, in order,
    // without copying the rest of it (its annotations may be many).
    osgEarth::ConfigSet documentBlocks(const std::function<bool(const std::string& key)>& wanted) const;

    // --- style blocks ---
    // The style blocks for the panel's state (graticule or not, category).
    StyleBlocks styleBlocks() const;
    std::string getCurrentStyleKey(osgEarth::Config conf);
    QString getCurrentStyleKey();
    void changeStyleConfig(osgEarth::Config& conf);
    void changeConfigStyle(osgEarth::Config& conf);
    void changeStyleOrConfig(osgEarth::Config& conf, bool toTree);
    void addStyleConfig(osgEarth::Config& conf, bool flat);
    void addConfigStyle(osgEarth::Config& conf, bool flat);
    osgEarth::Config getStyleConfig(const osgEarth::Config& rule, bool flat);
    osgEarth::Config getCurentStyleConfig(QString path, osgEarth::Config conf);
    void setCurentStyleConfig(QString path, osgEarth::Config& conf, osgEarth::Config style);
    void updataStyle(osgEarth::Config& conf, QString css);
    osgEarth::Symbology::Style getSymbologyStyle(QString css);

    // --- tree building ---
    void setKeyNode(int index, osgEarth::Config conf, QtProperty* parent, QString path, QString group,
                    PropertyMaps table, QString prefix);
    void setKeyConf(int index, osgEarth::Config conf, QtProperty* parent, QString path, QString group,
                    PropertyMaps table, QString prefix);
    bool setValuePropert(QString path, QString key, int type, QStringList options, int index, osgEarth::Config block,
                         QtProperty* parent, bool single);
    QtVariantProperty* setValueType(QString key, int type, QStringList options, osgEarth::Config block,
                                    int elementIndex);
    keyPropert getCurrentKeyPropert(QString optionPath, PropertyMaps table);
    PropertyMaps getCurPropertyMaps(QString driver);
    QString getCurPropertyName(QString optionPath, bool keepIndex);
    void updataExpandState();

    // --- write-back ---
    void editKeyNode(osgEarth::Config& conf, QString fullPath, QString restPath, int index, const QVariant& value);
    void modifiedKeyNode(osgEarth::Config& conf, QString fullPath, QString restPath, int index, const QVariant& value,
                         modifiedMode mode);
    bool handleBranchValue(QString key, osgEarth::Config& block, QString fullPath, QString restPath, int index,
                           const QVariant& value, modifiedMode mode);
    void handleLeafConfig(QString& key, QString& fullPath, osgEarth::Config snapshot, osgEarth::Config& conf,
                          bool before);
    void handleLeafNoValue(QString key, QString fullPath, osgEarth::Config& conf, bool before);
    void editKeyConf(osgEarth::Config& block, QString fullPath, QString key, const QVariant& value);
    void editValuePropert(QString parentPath, QString key, int conversion, QStringList options, osgEarth::Config& block,
                          QString fullPath, const QVariant& value);

    // --- keys and blocks ---
    void addKeyConf(osgEarth::Config& parent, QString optionPath);
    void delKeyConf(osgEarth::Config& block, QString key);
    void addKeyNode(osgEarth::Config& conf, QString fullPath, QString restPath, int index);
    void delKeyNode(osgEarth::Config& conf, QString fullPath, QString restPath, int index);
    QStringList getExtensionsNameList();
    int getExtensionsNumber();

    // --- blocks standing directly under the map document (BaseLayersPropertyBlocks.cpp) ---
    // The panels whose entries are the document's blocks of blockKeys (the
    // extensions and the graticules) share these.
    // Lists the blocks in the dock, the category item first where there is
    // any; layIndex counts them on the first reading.
    void listDocumentBlocks();
    // Shows the block layIndex as the property tree under a root named
    // rootPrefix and its index; nothing where there is no such block.
    void showDocumentBlock(const QString& rootPrefix);
    // The property tree of one block, index its place among the blocks.
    void showBlockTree(int index, const osgEarth::Config& block);
    // Takes the block index out of both copies of the document; removeLive
    // drops what the panel made of it first.
    void removeDocumentBlock(int index, const std::function<void(int)>& removeLive);
    // The three deletions of a panel over document entries: the entry
    // layIndex, the chosen item's entries from the last down, or all count()
    // entries from the last; the dock follows each.
    void deleteDocumentEntries(const std::function<void(int)>& removeOne, const std::function<int()>& count);
    // The same over the blocks, then the 3D map reports the change and the
    // base deleteNode follows.
    void deleteDocumentBlocks(const std::function<void(int)>& removeBlock);
    // The schema of a document block of group: the first key of path after
    // group and "+" chooses its rows from rows (none for a key not there),
    // then the key becomes a repeatable block row of group.
    using BlockRows = std::function<PropertyMaps(const QString& key)>;
    static PropertyMaps documentBlockRows(const QString& group, QString path,
                                          std::initializer_list<std::pair<const char*, BlockRows>> rows);
    void deleteProperty();
    // Deletes the property tree (value items and roots) and empties the
    // tables; the current item and the chosen flag stay.
    void releaseTree();
    // Records a root built for the tree so that releaseTree deletes it.
    void registerRoot(QtProperty* root);
    // Where the schema of an entry's tree takes its driver from: the entry's
    // "driver" (kept in driverName), driverName as it stands, or none.
    enum class TreeDriver
    {
        Entry,
        Kept,
        None
    };
    // Builds the property tree of entry layIndex in place of the previous
    // one, under a root named rootPrefix and the index: layerKey becomes key
    // (the entry's own key when key is empty), the schema is
    // getPropertyMaps(layerKey, driver) and the tree's paths start with
    // layerKey and "+". The set...Layer step of the layer panels.
    void showEntryTree(const QString& rootPrefix, const QString& key, TreeDriver driver);
    // What a panel whose entries are layers of the maps declares in its
    // constructor: the category code the dock shows it by, the tree of an
    // entry (showEntryTree's root prefix, key and driver) and, where the
    // schema is the kind's rows of the layer key followed by the driver's
    // rows (addDriverQPropertMaps), the kind's rows. With it the base lists
    // the category's layers of the 3D map (readAllLayer), builds the current
    // entry's tree on a left click (setMapLayerPropert), shows it again
    // (updataAllLayer) and gives the schema (getPropertyMaps); without it
    // those do nothing.
    struct LayerTree
    {
        int code;
        QString rootPrefix;
        QString key;
        TreeDriver driver;
        // Empty where the panel gives its schema itself.
        std::function<PropertyMaps(const QString& key)> rows;
    };
    void setLayerTree(const LayerTree& tree);
    // Builds the current entry's tree as the panel declared; nothing without
    // a declaration.
    void showLayerTree();
    // Clears the property tree, builds it again as a left click does and has
    // the dock show the panel of code: the updataAllLayer of the panels.
    void showTreeAgain(int code);

    // Shows a short message in the status bar of the dock's main window;
    // nothing without a dock.
    void showStatusMessage(const QString& text, int ms);
    // Opens the style editor on a block in tree form (the factory point set by
    // setStyleEditor); true with the edited block when accepted.
    bool runStyleEditor(osgEarth::Config& style);

    // --- helpers the scene dock's listing relies on ---
    // The entries of the category in a map, in the map's order: its layers
    // for the categories whose entries are layers (CategoryLayers), none for
    // the others.
    virtual osgEarth::LayerVector categoryLayers(const osgEarth::Map* map) const;
    // Removes what the current index stands for from the live maps and the
    // tree, by categoryLayers: an entry, a workgroup's entries or all.
    void deleteCategoryEntries();
    // The model layers of a map whose model source is "simple" (simple true)
    // or is not (simple false).
    static osgEarth::LayerVector modelLayers(const osgEarth::Map* map, bool simple);
    // The leaf kind (what's-this of a leaf) of the panel's category.
    QString leafKind() const;
    // The category key (tool tip of the category item).
    QString categoryKey() const;
    // Creates the category item through the dock's init function.
    void initCategoryItem();
    // Lists the category's layers of the 3D map (categoryLayers) with
    // listEntries: the readAllLayer of the panels whose entries are layers.
    void listMapLayers();
    // Files one tree item per name in index order, each under the
    // "workgroup" of its entry (none when workgroups is false), the category
    // item first where there is any; layIndex counts them on the first
    // reading.
    void listEntries(const QStringList& names, bool workgroups);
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
    SceneDock* sceneWidget;
    QTreeWidgetItem* currentItem;
    int layIndex;
    bool itemChosen;
    int category;
    bool firstRead;
    QMap<QString, QtVariantProperty*> variantPropertys;
    QtProperty* rootProperty;
    QtTreePropertyBrowser* propertyBrowser;
    QtVariantPropertyManager* variantManager;
    QMap<QtProperty*, QString> propertyPaths;
    QMap<QString, bool> expandStates;
    int docKind;
    QString menuPath;
    QString lastPath;
    QMap<int, QStringList> layerPaths;
    QString layerKey;
    QStringList blockKeys;
    QStringList multiBlockKeys;
    QString driverName;
    QWidget* parametersDialog;
    QString shapeType;
    double shapeWidth;
    bool points3d;
    int lastAddedIndex;
    OpenThreads::ReentrantMutex mutex;
    std::optional<LayerTree> layerTree;

    // --- simple models: merging, following, flattening (BaseLayersPropertySimple.cpp) ---
public:
    // The merge key of a simple model: "url" then "workgroup", then, for a
    // model whose first "animation" block names a path, its ordinal.
    static std::string mergeKey(const osgEarth::Config& model, int ordinal);
    // The simple models that share a merge key made into one model each, in
    // first-seen key order: positions joined with "," under "geometry",
    // "random" "true" and the name "mergeModel" + the key's place.
    static std::vector<osgEarth::Config> mergeModels(const std::vector<osgEarth::Config>& models);
    // The node named "FollowingNode" along the first children of node.
    static osg::Node* findFollowingNode(osg::Node* node);
    // The group of several children (the tiles) along the one-child groups
    // from node; null when the chain ends without one.
    static osg::Group* findFlattenGroup(osg::Node* node);
    // The view published as plug-in data "osgViewer::View".
    static osgViewer::View* publishedView();
    // Replaces the about box of the simple-model actions (tests).
    using InfoBox = std::function<void(const QString& title, const QString& text)>;
    static void setInfoBox(InfoBox box);

protected:
    // Gives the globe manipulator back to the published view when another
    // one (a node tracker) is installed.
    void restoreEarthManipulator();
    // An about box without parent (the factory point of setInfoBox).
    static void showAbout(const QString& title, const QString& text);

    osg::ref_ptr<ZRManip> earthManipulator;

private slots:
    // Forgets an item deleted elsewhere (a browser that showed it).
    void forgetProperty(QtProperty* property);

private:
    void initBaseLayersProperty();
    // Every root built since the last clearing; deleted with the tree.
    QList<QtProperty*> builtRoots;
};
