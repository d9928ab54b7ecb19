#pragma once
// The drawing dialog for annotations and plotting symbols: one per drawing
// command of the scene dock. It installs a mouse handler in each view, turns
// clicks into the control points of the chosen shape type, shows a preview in
// its own drawing groups under the map nodes and hands every finished shape,
// in 3D-map coordinates, to the annotation panel's writers. The style of the
// shape is edited in the dock inside the dialog.
//
// The sources are split by concern:
//   ShapeDialog.cpp             the type table, the form and its life
//   ShapeDialogInteraction.cpp  clicks, rubber band, ends, draggers, heights, undo
//   ShapeDialogPreview.cpp      the preview node of each kind and the save
//   ShapeDialogStyles.cpp       default styles, the style tree and the modes
#include "BaseLayersProperty.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <osg/Group>
#include <osg/Quat>
#include <osg/Vec3d>
#include <osg/Vec3f>
#include <osg/observer_ptr>
#include <osgEarth/Config>
#include <osgEarth/GeoPoint>
#include <osgEarth/Units>
#include <osgEarthAnnotation/CircleNode>
#include <osgEarthAnnotation/EllipseNode>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/ImageOverlay>
#include <osgEarthAnnotation/LabelNode>
#include <osgEarthAnnotation/LocalGeometryNode>
#include <osgEarthAnnotation/ModelNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthAnnotation/RectangleNode>
#include <osgEarthFeatures/Feature>
#include <osgEarthSymbology/Geometry>
#include <osgEarthSymbology/Style>
#include <string>
#include <vector>

class AddModelDialog;
class AddPicDialog;
class AnnotationProperty;
class ShapeMouseHandler;
class StylePropertyWidget;
class QCloseEvent;

namespace Ui {
class ShapeDialog;
}

class ShapeDialog : public BaseLayersProperty
{
    Q_OBJECT
public:
    // Geometry kinds (getGeometryType). Kind 3 is never selected and acts
    // as a place.
    enum Kind
    {
        PlaceKind = 0,
        LineKind = 1,
        AreaKind = 2,
        LabelKind = 4,
        ModelKind = 5,
        CircleKind = 6,
        EllipseKind = 7,
        OverlayKind = 8,
        LocalGeometryKind = 9,
        RectangleKind = 10
    };

    ShapeDialog(QString title, osgApp* app, SceneDock* dock, QWidget* parent = nullptr);
    ~ShapeDialog() override;

    // --- the shape type table ---
    // The 53 type keys in table order; the position is the shape index.
    static const QStringList& shapeKeys();
    // The geometry kind of a shape index (-1 outside the table).
    static int kindOfIndex(int index);
    // The index of the line or area twin of a shape index, -1 when it has none.
    static int twinIndex(int index);
    // The number of control points that ends a shape by itself, 0 for shapes
    // ended by a double click and 1 for one-point shapes.
    static int endPointCount(const QString& key);
    int getNameEnumListIndex(QString key) const { return shapeKeys().indexOf(key); }

    // --- set-up by the scene dock ---
    // Finds the views, installs one mouse handler per view, makes drawing the
    // current tool and takes the annotation count as name counter.
    void initHandler(bool editMode, int frontEndMode);
    // Selects the type of the key; an unknown key selects none.
    void setShapesIndex(QString key);
    // The picture of the next places (a resource name or a picture file).
    void setPlaceImageUrl(QString name);

    // --- loading an existing annotation for point editing ---
    void setShapeType(std::string key, int kind, QString styleText, QString is2d3d, double doubleLineWidth);
    void setImageOverlayParameter(QString url, std::string alpha, osgEarth::Config overlay);
    void setShapeName(QString name);
    void setCurrentShapeName(QString name);
    void setWorkGroup(QString workgroup);
    void setDescription(QString text) { description = text; }
    void setIs2d3d(QString text);
    void setCircleRadius(osgEarth::Distance value) { circleRadius = value; }
    void setEllipseMajor(osgEarth::Distance value) { ellipseMajor = value; }
    void setEllipseMinor(osgEarth::Distance value) { ellipseMinor = value; }
    void setEllipseRotationAngle(osgEarth::Angle value) { ellipseRotation = value; }
    void setRectangleWidth(osgEarth::Distance value) { rectangleWidth = value; }
    void setRectangleHeight(osgEarth::Distance value) { rectangleHeight = value; }
    void setLocalGeometry(osgEarth::Symbology::Geometry* geometry) { localGeometry = geometry; }
    void setModelRotation(osg::Quat rotation) { modelRotation = rotation; }
    void setNormal(osg::Vec3f value) { normal = value; }
    void setUpVec(osg::Vec3f value) { upVec = value; }
    void setImageUrl(QString url) { imageOverlayUrl = url; }
    // The annotation panel took an element out for this dialog to re-create:
    // until a save the panel keeps a copy, which goes back when the dialog
    // ends without saving.
    void holdEditedElement() { editPending = true; }
    bool holdsEditedElement() const { return editPending; }

    // --- front ends and the scene dock ---
    void setWallWidth(double width) { setDoubleLineWidth(width); }
    void setDoubleLineWidth(double width);
    void setHeightShape(double height);
    void setClampToTerrain(bool clamp);
    void setBuildingStyle(int entry);
    QStringList getBuildingStyle() const;
    QVariant getBuildingValue(QString typeKey, QString styleKey);
    void editBuildingModel(QString typeKey, QString styleKey, const QVariant& value);
    QString getCurrentShapeName() const;
    int getGeometryType() const { return geometryKind; }
    bool getSave() const { return saveFlag; }
    bool isSaveShape() const { return !drawnPoints.empty(); }
    bool saveCurrentShape();
    void deleteShape();
    void removeHandler();
    void closeDlg();
    void updataShapeStyle() { setShapeStyle(); }
    QtProperty* setShapeStylePropert() const { return rootProperty; }

    // --- mouse input (the handlers, point editing and tests call these) ---
    void mapMouseClick(osgEarth::GeoPoint point, bool geographic, bool replay);
    void mapMouseMove(osgEarth::GeoPoint point, bool geographic);
    void mapMouseDoubleClick(int notLeft);
    // Moves control point index (a dragger, the radius box).
    void movePoint(int index, const osgEarth::GeoPoint& position, bool geographic);
    // Schedules an end step; with count true it counts as pending first.
    void saveAllPoints(bool count);

    // --- read access (host, tests) ---
    int getShapeIndex() const { return shapeIndex; }
    QString getShapeKey() const { return typeKey; }
    bool isEditMode() const { return editMode; }
    int getFrontEndMode() const { return frontEndMode; }
    int getNameCounter() const { return nameCounter; }
    bool isOpenShape() const { return openShape; }
    int getSaveOnEnd() const { return saveOnEnd; }
    QString getStyleText(int index) const { return styleTexts.value(index); }
    QString getPlaceImageName() const { return placeImageName; }
    QString getDescription() const { return description; }
    QString getImageOverlayUrl() const { return imageOverlayUrl; }
    const std::vector<osg::Vec3d>& getDrawnPoints() const { return drawnPoints; }
    const std::vector<osg::Vec3d>& get3dPoints() const { return points3D; }
    const std::vector<osgEarth::GeoPoint>& getDraggerPoints() const { return draggerPoints; }
    osg::Group* getDrawingGroup(bool geographic) const { return geographic ? group3d.get() : group2d.get(); }
    osg::Group* getDraggerGroup() const { return draggerGroup.get(); }
    // The node shown for the shape in the view being drawn in (null when
    // none), and its 3D counterpart while drawing in the 2D view.
    osg::Node* getPreviewNode() const;
    osg::Node* getPreview3dNode() const;
    const osgEarth::Symbology::Style& getKindStyle(int kind) const;
    bool isHandlerInstalled(bool geographic) const { return geographic ? handler3dAdded : handler2dAdded; }
    bool isDrawingIn3d() const { return points3d; }
    static bool startedIn3d();
    StylePropertyWidget* getStyleDock() const { return styleDock; }
    AddModelDialog* getModelPicker() const { return modelPicker; }
    AddPicDialog* getPicPicker() const { return picPicker; }
    Ui::ShapeDialog* form() const { return ui; }

    // The default style text of a kind for a type key (empty for overlays).
    static QString defaultStyleText(int kind, const QString& key);
    // The style texts of the clamp box for lines (kind 1) and areas (kind 2).
    static QString clampStyleText(int kind, const QString& key, bool clamp);
    // The style text of mode entry 2 to 18, empty for any other entry.
    static QString modeStyleText(int entry);
    // The stipple pattern of a "stroke-stipple-pattern" option name.
    static unsigned short stipplePattern(const QString& name);

    void rightButtonMenu(QTreeWidgetItem* row) override;
    // The entries of a style row's menu ("edit style" on the style block,
    // "delete" on a key the style may go without) put into menu; false when
    // the row offers none (the root row, a colour's channel rows). Sets the
    // menu path the entries act on.
    bool fillRowMenu(QMenu* menu, QTreeWidgetItem* row);

public slots:
    void endCreate();
    void clearDisplay();

protected:
    void closeEvent(QCloseEvent* event) override;
    osgEarth::Config getShapeStyleConfig() override;
    PropertyMaps getPropertyMaps(QString key, QString driver) override;
    void updataCurentLayer(osgEarth::Config conf, QString path, int index) override;
    void updataAllLayer() override;

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Undo_clicked();
    void on_comboBoxbuildingStyles_currentIndexChanged(int index);
    void on_doubleSpinBox_valueChanged(double value);
    void on_heightSpinBox_valueChanged(double value);
    void on_clampToTerrainCheckBox_clicked(bool checked);
    void on_radiusSpinBox_valueChanged(double value);

private:
    friend class ShapeMouseHandler;

    AnnotationProperty* annotationPanel() const;
    // Selecting a type: kind and index, the key, the rows, the name, the style.
    void selectShape(int kind, int index);
    void updateRows();
    void proposeName();

    // --- interaction ---
    void endAddPoint();
    void scheduleEnd();
    void createPointDragger(int index, osgEarth::GeoPoint point, osgEarth::MapNode* mapNode);
    void rebuildDraggers();
    void setPointHeight(osgEarth::GeoPoint& point, bool addPoint, std::vector<osg::Vec3d>& raw);
    void redrawFromFirstPoint();
    void installHandler(bool geographic);
    void uninstallHandlers();
    void removeShape();
    void clearShape();
    // Ends edit mode: saves, clears and lets the handlers go.
    void finishEdit();
    // Puts an edited element that was not saved back into the document.
    void releaseEditedElement();
    // Preview and handlers go, nothing more is saved, no type is current.
    void stopDrawing();
    // The preview node of every kind (null where a kind has none).
    std::vector<osg::Node*> previewNodes() const;

    // --- preview and save ---
    void drawShape(osgEarth::GeoPoint point, bool geographic, bool addPoint);
    bool drawPlace(const osgEarth::GeoPoint& point, const osgEarth::GeoPoint& point3, osg::Group* group,
                   bool geographic);
    bool drawLabel(const osgEarth::GeoPoint& point, const osgEarth::GeoPoint& point3, osg::Group* group,
                   bool geographic);
    bool drawModel(const osgEarth::GeoPoint& point, const osgEarth::GeoPoint& point3, osg::Group* group,
                   osgEarth::MapNode* mapNode, bool geographic);
    bool drawLineOrArea(osgEarth::GeoPoint point, osgEarth::GeoPoint point3, osg::Group* group,
                        osgEarth::MapNode* mapNode, bool geographic, bool addPoint);
    bool drawCircle(const osgEarth::GeoPoint& point, const osgEarth::GeoPoint& point3, osg::Group* group,
                    bool geographic);
    bool drawEllipse(const osgEarth::GeoPoint& point, const osgEarth::GeoPoint& point3, osg::Group* group,
                     bool geographic);
    bool drawOverlay(const osgEarth::GeoPoint& point, const osgEarth::GeoPoint& point3, osg::Group* group,
                     osgEarth::MapNode* mapNode, bool geographic, bool addPoint);
    bool drawLocalGeometry(const osgEarth::GeoPoint& point, const osgEarth::GeoPoint& point3, osg::Group* group,
                           bool geographic);
    bool drawRectangle(const osgEarth::GeoPoint& point, const osgEarth::GeoPoint& point3, osg::Group* group,
                       bool geographic);
    osg::ref_ptr<osgEarth::Annotation::ImageOverlay> buildOverlay(std::vector<osg::Vec3d>& points,
                                                                  osgEarth::MapNode* mapNode);
    osg::Image* placeImage() const;
    void updateRadius();
    bool saveShape();
    void rememberSaved();

    // --- styles ---
    void onChickShape();
    void getShapeStyle(QString text);
    void refreshFeatureNode();
    void setShapeStyle();
    void setLineStipplePattern(osgEarth::Config conf);
    osgEarth::Symbology::Style& kindStyle(int kind);
    void applyClampStyle(bool checked);

    Ui::ShapeDialog* ui;

    int shapeIndex = -1;
    int geometryKind = LineKind;
    QString typeKey;
    bool openShape = false;
    int saveOnEnd = 0;
    bool fromAnnotation = false;
    bool editMode = false;
    int frontEndMode = 0;
    bool editPending = false;
    int nameCounter = 0;
    int undoFloor = 0;
    QString placeImageName;
    QString description;
    QString imageOverlayUrl;
    // The icon of a place reopened for editing.
    QString keptIcon;
    QString alphaText = QStringLiteral("1.0");
    osgEarth::Config overlayConfig;

    osgEarth::Distance circleRadius{0.0, osgEarth::Units::METERS};
    osgEarth::Distance ellipseMajor{0.0, osgEarth::Units::METERS};
    osgEarth::Distance ellipseMinor{0.0, osgEarth::Units::METERS};
    osgEarth::Angle ellipseRotation{0.0, osgEarth::Units::DEGREES};
    osgEarth::Distance rectangleWidth{0.0, osgEarth::Units::METERS};
    osgEarth::Distance rectangleHeight{0.0, osgEarth::Units::METERS};
    osg::ref_ptr<osgEarth::Symbology::Geometry> localGeometry;
    osg::Quat modelRotation;
    osg::Vec3f normal;
    osg::Vec3f upVec;

    // One style per kind, indexed by kind (0 to 10).
    osgEarth::Symbology::Style styles[11];

    osg::ref_ptr<osgEarth::Annotation::PlaceNode> placeNode, placeNode3;
    std::vector<osg::ref_ptr<osgEarth::Annotation::PlaceNode>> placeList, placeList3;
    osg::ref_ptr<osgEarth::Annotation::FeatureNode> lineNode, lineNode3, areaNode, areaNode3;
    osg::ref_ptr<osgEarth::Features::Feature> lineFeature, lineFeature3, areaFeature, areaFeature3;
    osg::ref_ptr<osgEarth::Annotation::LabelNode> labelNode, labelNode3;
    osg::ref_ptr<osgEarth::Annotation::ModelNode> modelNode, modelNode3;
    osg::ref_ptr<osgEarth::Annotation::CircleNode> circleNode, circleNode3;
    osg::ref_ptr<osgEarth::Annotation::EllipseNode> ellipseNode, ellipseNode3;
    osg::ref_ptr<osgEarth::Annotation::ImageOverlay> overlayNode, overlayNode3;
    osg::ref_ptr<osgEarth::Annotation::LocalGeometryNode> localNode, localNode3;
    osg::ref_ptr<osgEarth::Annotation::RectangleNode> rectangleNode, rectangleNode3;

    std::vector<osg::Vec3d> drawnPoints;
    std::vector<osg::Vec3d> points3D;
    std::vector<osg::Vec3d> rawPoints;
    std::vector<osg::Vec3d> rawPoints3D;
    std::vector<osgEarth::GeoPoint> draggerPoints;

    QMap<int, QString> styleTexts;

    osg::Vec3d hoverPoint;
    bool hovered = false;
    bool saveFlag = false;
    int endCounter = 0;

    // The views, watched: the host may take them down before the dialog.
    osg::observer_ptr<osgViewer::View> view3d;
    osg::observer_ptr<osgViewer::View> view2d;
    osg::ref_ptr<ShapeMouseHandler> handler3d;
    osg::ref_ptr<ShapeMouseHandler> handler2d;
    bool handler3dAdded = false;
    bool handler2dAdded = false;
    osg::ref_ptr<osg::Group> group3d;
    osg::ref_ptr<osg::Group> group2d;
    osg::ref_ptr<osg::Group> draggerGroup;

    StylePropertyWidget* styleDock = nullptr;
    AddModelDialog* modelPicker = nullptr;
    AddPicDialog* picPicker = nullptr;

    // The elements this dialog wrote, as stored, for undo (last on top).
    QList<osgEarth::Config> savedElements;
};
