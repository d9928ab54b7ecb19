#pragma once
// The annotation panel (category 5): the only owner of the "annotations"
// block of the 3D map node's document. It lists the elements under
// "markerlist" in the scene tree, builds one annotation node per element in
// the 3D globe and in the 2D map, shows the selected element as a property
// tree and writes every change back into the document.
//
// The sources are split by concern:
//   AnnotationProperty.cpp          the block, its rewrites and the node groups
//   AnnotationPropertyLookup.cpp    counts, names, positions, geometry text
//   AnnotationPropertyVisible.cpp   information billboards and visibility
//   AnnotationPropertyWriters.cpp   the element writers add*
//   AnnotationPropertyTables.cpp    the property tables of the nine kinds
//   AnnotationPropertyExport.cpp    the shapefile export
//   AnnotationPropertyEditing.cpp   selection and point editing
//   AnnotationPropertyMoving.cpp    dragging and copying elements
#include "BaseLayersProperty.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <osg/Group>
#include <osg/Vec2f>
#include <osg/Vec3d>
#include <osg/Vec4f>
#include <osg/ref_ptr>
#include <osgDB/Options>
#include <osgEarth/Config>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>
#include <string>
#include <vector>

namespace osgEarth {
namespace Annotation {
class CircleNode;
class EllipseNode;
class FeatureNode;
class ImageOverlay;
class LabelNode;
class LocalGeometryNode;
class ModelNode;
class PlaceNode;
class RectangleNode;
} // namespace Annotation
} // namespace osgEarth
namespace quorvia {
class BillboardCallback;
}
class AnnotationMove;
class VectorExportDlg;

class AnnotationProperty : public BaseLayersProperty
{
    Q_OBJECT
public:
    explicit AnnotationProperty(QWidget* parent = nullptr);
    ~AnnotationProperty() override;

    // ---- the block and the panel -------------------------------------------

    // The nine element kinds, in the panel's order.
    static const QStringList& kindNames();
    // The elements (children of a known kind) of the document's first
    // "annotations" block, in order.
    static osgEarth::ConfigSet annotationElements(const osgEarth::Config& doc);

    void readAllLayer() override;
    void deleteNode() override;

    // ---- opening in slices ----------------------------------------------------

    // Files and builds the elements of a newly opened document a slice at a
    // time: the first slice at once, the rest from the event loop, each slice
    // taking about sliceMilliseconds (and at least sliceElements elements),
    // so that the GUI thread and the views keep going through a document of
    // thousands of elements. A slice after a longer frame runs as long as
    // that frame took, up to longestSliceMilliseconds: the frames of the
    // growing scene then cost about as much as the filing, and no slice
    // holds the GUI thread much longer than a frame. The tree, check states
    // and views end as readAllLayer leaves them.
    void readAllLayerInSlices();
    // True while elements are left to file.
    bool isReadingSlices() const { return pendingRead != nullptr; }
    // Files the elements left at once: whatever needs every element (an
    // edit, a deletion, an export, a selection) calls it first.
    void finishReading();
    // Drops the elements left: the document is being closed or replaced.
    void stopReading();
    static constexpr int sliceMilliseconds = 40;
    static constexpr int longestSliceMilliseconds = 100;
    static constexpr int sliceElements = 50;
    // Deletes element index from the block and the tree (moving uses it).
    void deleteOneNode(int index);

    // The root property the panel built last (none before it builds one).
    QtProperty* setAnnotationPropert() const { return rootProperty; }
    // The groups under the two map nodes (child i = element i), the group
    // the next build takes unchanged nodes from, and the block's copy.
    osg::Group* annotationGroup3d() const { return annoGroup3d.get(); }
    osg::Group* annotationGroup2d() const { return annoGroup2d.get(); }
    osg::Group* annotationShadowGroup() const { return shadowGroup.get(); }
    const osgEarth::Config& annotationsCopy() const { return annotations; }

    // The maker of information billboards; tests and views without a
    // billboard layer replace it. Null restores the default.
    using BillboardFactory = std::function<quorvia::BillboardCallback*(
        QStringList keys, QMap<QString, osg::Vec4f> colours, osg::Vec3d anchor, bool follow, osg::Vec2f offset,
        int width, int height, std::string url)>;
    static void setBillboardFactory(BillboardFactory factory);

    // ---- lookups and geometry access ----------------------------------------

    int getAnnotationNumber();
    int getAnnotationNumber(QStringList& names);
    osgEarth::GeoPoint getCurPosition(osgEarth::Config element, osg::ref_ptr<osgEarth::MapNode> mapNode, bool is3d);
    QString getCurrntAnnoStyle(int index);
    std::vector<osg::Vec3d> getListVec3d(QString wkt, QString typeWord, int is3d);
    std::vector<osg::Vec3d> getPathCurrentPoints();

    // Geometry text of points: "LINESTRING(x y z,...)", "POLYGON((...))" or
    // the bare list for another word.
    static QString geometryText(const std::vector<osg::Vec3d>& points, const QString& typeWord);
    // The vertices of a geometry text after the type word is removed.
    static std::vector<osg::Vec3d> parseVertices(QString wkt, const QString& typeWord);
    // The point text of an element: its "position" child, else its own keys.
    static osg::Vec3d pointText(const osgEarth::Config& element);

    // ---- billboards and visibility ------------------------------------------

    void setVisibleLayer(QTreeWidgetItem* item, bool on) override;
    void setNodeVisible(bool visible, int index);
    // The pending billboard becomes a copy of element index's "billboard".
    void getBillboardByIndex(int index);
    const QList<int>& hiddenList() const { return hiddenIndices; }

    // ---- element writers -----------------------------------------------------

    void addMarker(osg::ref_ptr<osgEarth::Annotation::PlaceNode> node, std::string icon, QStringList values);
    void addMarker(std::vector<osgEarth::Annotation::PlaceNode*> nodes, std::string icon, QStringList values);
    void addLabel(osg::ref_ptr<osgEarth::Annotation::LabelNode> node, QStringList values);
    void addModel(osg::ref_ptr<osgEarth::Annotation::ModelNode> node, QStringList values);
    void addCircle(osg::ref_ptr<osgEarth::Annotation::CircleNode> node, QStringList values);
    void addEllipse(osg::ref_ptr<osgEarth::Annotation::EllipseNode> node, QStringList values);
    void addRectangle(osg::ref_ptr<osgEarth::Annotation::RectangleNode> node, QStringList values);
    void addLocalGeometry(std::vector<osg::Vec3d> points, osg::ref_ptr<osgEarth::Annotation::LocalGeometryNode> node,
                          QStringList values);
    void addImageoverlay(std::vector<osg::Vec3d> points, osg::ref_ptr<osgEarth::Annotation::ImageOverlay> node,
                         QStringList values);
    void addLine(std::vector<osg::Vec3d> points, osg::ref_ptr<osgEarth::Annotation::FeatureNode> node,
                 QStringList values);
    void addPoly(std::vector<osg::Vec3d> points, osg::ref_ptr<osgEarth::Annotation::FeatureNode> node,
                 QStringList values);
    void addAutoLine(std::vector<osg::Vec3d> points, QStringList values);

    // ---- selection, point editing and moving ----------------------------------

    // The element of a picked node becomes the current one (-2 for none) and
    // the elements that move with it are noted: its whole "_c" workgroup.
    void setCurrentIndex(osg::Node* node, bool is3d);
    // Selection with the property tree; optionally the attribute editor.
    void setCurrentAnnotation(osg::Node* node, bool is3d, bool openAttributes);
    // A right click on an element: delete it, or reopen it for point editing
    // once per arming of the view.
    void editAnnotationNode(osg::Node* node, bool deleteIt, bool is3d);
    const QList<int>& getMoveIndices() const { return moveIndices; }
    // The element last shown as the property tree (empty before any).
    const osgEarth::Config& getCurrentElement() const { return currentElement; }
    bool isEditArmed(bool is3d) const { return is3d ? editArmed3d : editArmed2d; }
    QString getEditedViewSelector() const { return editedViewSelector; }
    // The element taken out for point editing: put back when the drawing
    // dialog ends without saving it, forgotten once it saved it.
    void restoreEditedElement();
    void forgetEditedElement();
    bool holdsEditedElement() const { return !editedCopy.empty(); }
    // The index of the last element equal to element, -1 when there is none.
    int findAnnotation(const osgEarth::Config& element);
    // A copy of element index (empty outside the block).
    osgEarth::Config annotationConfig(int index) { return getLayConfig(index); }

    // Dragging: start on a picked node (copy: the elements stay), a step of
    // the mouse (x and y change, z the height under the cursor), the end
    // (clears the caller's flag when a step took place).
    void startMoveAnnotationNode(osg::Node* picked, bool copy, bool is3d);
    void moveAnnotationNode(osg::Vec3d delta, bool is3d);
    void endMoveAnnotationNode(bool& dragging, bool is3d, bool copy);
    int moverCount() const { return movers.size(); }

protected:
    void editAnnoMenu(QMenu* menu) override;

signals:
    // A slice of elements was filed and built (the views should draw it).
    void sliceRead();
    // Every element of the document is filed and built.
    void readingFinished();

private slots:
    void on_editPoint();
    // Opens the attribute editor on the element of the menu (the current index).
    void on_editAttributes() override;

private:
    friend class AnnotationMove;
    void editAnnotationNode(osg::Node* node, bool deleteIt, osg::Group* group, bool& armed, bool is3d);
    void editAnnotationPoint(int index, bool fromPick, bool is3d);
    // Ends a drag that had no step: transient nodes go, hidden elements show.
    void dropMovers();

    osgEarth::Config editedCopy;

public:
    // ---- property tables ------------------------------------------------------

    // The table of the element kind the path's first part names.
    PropertyMaps getPropertyMaps(QString layer, QString path) override;

    // ---- shapefile export -----------------------------------------------------

    // What the export writes, collected from the block in element order.
    struct ShapeCollection
    {
        QList<osgEarth::GeoPoint> points;
        QStringList pointNames;
        QMap<int, QList<osgEarth::GeoPoint>> lines;
        QStringList lineNames;
        QMap<int, QList<osgEarth::GeoPoint>> polygons;
        QStringList polygonNames;
        bool empty() const { return points.isEmpty() && lines.isEmpty() && polygons.isEmpty(); }
    };
    ShapeCollection collectShapes();
    // Asks for the folder and file names and writes the shapefiles.
    void saveShapefile();

protected:
    // ---- the block and the panel -------------------------------------------
    void updataAllLayer() override;
    void setMapLayerPropert(Qt::MouseButton button) override;
    void editLayer(QString path, int index, const QVariant& value) override;

    void addAnnotationLayer(osgEarth::Config element);
    void delAnnotation(int index);
    osgEarth::Config encodeAnnotationName(osgEarth::Config block);
    // One element of the block as the registry builds it.
    static osgEarth::Config encodeElement(const osgEarth::Config& element);
    // The node of a prepared element for the 3D (in3d) or the 2D map node:
    // an empty group keeps the element's place where the registry cannot
    // build it or where its "is2d3d" leaves that map out.
    static osg::ref_ptr<osg::Node> elementNode(osgEarth::MapNode* mapNode, const osgEarth::Config& element,
                                               const osgDB::Options* options, bool in3d);
    void addAnnotationToRoot();
    void removeAnnotationToRoot();
    void updataAnnoRoot();
    void getAnnoChildConfig();
    // Takes the freshly built 3D group: keeps unchanged nodes (and their
    // billboards) and takes over only the edited or appended one.
    void updateBillboard(osg::Group* fresh);
    void setTagNode(osg::Node* node3d, osg::Node* node2d, QStringList texts);
    // Gives every element node of both groups a first description of its own
    // (children from to before to only).
    void tagElementNodes(unsigned from = 0, unsigned to = ~0u);
    // Copies the document into the 2D map node's and both maps' documents.
    void copyDocumentEverywhere(const osgEarth::Config& doc);

    // ---- lookups and geometry access ----------------------------------------
    QString getAnnotationName(int index, const osgEarth::Config& element);
    // The names of a block's elements (appended to names) and the hidden
    // list; the number of elements.
    int listElements(const osgEarth::Config& block, QStringList& names);
    int getAnnoLayerIndex(osg::Group* group, osg::Node* node);
    osg::Vec3d getCenter(osg::Node* node);
    double getAnnotationHeight(osgEarth::Config element);
    std::vector<osgEarth::GeoPoint> getListGeoPoint(QString wkt, QString typeWord, bool is3d);
    osgEarth::GeoPoint getPointInfo(osgEarth::Config element, QString& text);
    QList<osgEarth::GeoPoint> getPointListInfo(osgEarth::Config element, QString& name, int& kind);
    void setCurGeometry(osgEarth::Config& element, std::vector<osg::Vec3d> points, QString typeWord);
    void setCurGeometry(osgEarth::Config& element, std::vector<osg::Vec3d> points);
    std::string getGeometryVal(double value, int index, QString key);
    void setGeometryProperty(double value, int index, QString path, QString key);
    void setAnnotation();
    void setAnnotationLayer(int index, osgEarth::Config element);

    // ---- billboards and visibility ------------------------------------------
    quorvia::BillboardCallback* getBillboardCallback(int index, osgEarth::Config element, osg::Node* node);
    quorvia::BillboardCallback* getBillboardCallback(int index);
    void addBillboard();
    // The billboards of the 3D group's children from to before to; child i
    // is configs[i].
    void addBillboards(unsigned from, unsigned to, const std::vector<osgEarth::Config>& configs);
    void addBillboardByIndex(int index, osg::Node* node);
    void delBillboard();
    void delBillboardByIndex(int index);
    void visibleBillboard(int index, bool visible);
    void addAnno(int index);
    void removeAnno(int index);
    void updataAnnoList(int deletedIndex);
    void updateConfigVisible();
    // Node masks of both groups: every element shown, hidden ones hidden
    // (children from to before to only).
    void applyVisibility(unsigned from = 0, unsigned to = ~0u);

    // ---- element writers -----------------------------------------------------
    // Steps shared by the node writers: default style, add, tree item and
    // rebuild. changeMap: mapChange after the rebuild.
    void storeElement(osgEarth::Config element, const QString& style, const QString& defaultStyle, bool writeStyle,
                      const QString& name, const QString& workgroup, bool changeMap);

    // ---- property tables ------------------------------------------------------
    PropertyMaps initCirclePropertyMaps();
    PropertyMaps initEllipsePropertyMaps();
    PropertyMaps initFeaturePropertyMaps();
    PropertyMaps initImageoverlayPropertyMaps();
    PropertyMaps initLabelPropertyMaps();
    PropertyMaps initLocalGeometryPropertyMaps();
    PropertyMaps initModelPropertyMaps();
    PropertyMaps initPlacePropertyMaps();
    PropertyMaps initRectanglePropertyMaps();
    PropertyMaps initBasePropertyMaps(QString kind);
    PropertyMaps initDistancePropertyMaps(QString group, QString name, QString value, QString units);
    PropertyMaps initGeoPositionPropertyMaps(QString kind);

    // ---- shapefile export -----------------------------------------------------
    int savePointShp(QList<osgEarth::GeoPoint> points, QStringList names, QString path);
    int saveLineShp(QMap<int, QList<osgEarth::GeoPoint>> lines, QStringList names, QString path);
    int savePolygonShp(QMap<int, QList<osgEarth::GeoPoint>> polygons, QStringList names, QString path);
    // The modal run of the export dialog and the export's message boxes;
    // tests answer them.
    virtual bool runExportDialog(VectorExportDlg* dialog);
    virtual void showExportMessage(const QString& title, const QString& text);
    // Drops the groups and the block's copy of the document shown so far.
    void resetGroups();
    void readSlice();

    // What a sliced read has still to do: element i gets its row and its
    // nodes in both views.
    struct PendingRead
    {
        QStringList names;
        std::vector<osgEarth::Config> elements;
        osg::ref_ptr<osgDB::Options> options;
        int next = 0;
        // Since the last slice ended: the views drew meanwhile.
        QElapsedTimer sinceSlice;
        int count() const { return int(elements.size()); }
    };

    // ---- state -----------------------------------------------------------------
    osg::ref_ptr<osg::Group> annoGroup3d;
    osg::ref_ptr<osg::Group> shadowGroup;
    osg::ref_ptr<osg::Group> annoGroup2d;
    osgEarth::Config annotations;
    QList<int> hiddenIndices;
    bool editArmed3d;
    bool editArmed2d;
    bool moving;
    QString editedViewSelector;
    osgEarth::Config currentElement;
    QList<int> moveIndices;
    QList<AnnotationMove*> movers;
    osgEarth::Config pendingBillboard;
    std::unique_ptr<PendingRead> pendingRead;
    QTimer sliceTimer;
    // Set while a slice runs: what the tree calls back meanwhile waits for
    // nothing.
    bool inSlice = false;
};
