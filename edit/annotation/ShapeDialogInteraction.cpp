// ShapeDialog: clicks, rubber band, double clicks, end steps, point
// draggers, heights, the clamp box, the circle radius and undo.
#include "ShapeDialog.h"

#include "AnnotationProperty.h"
#include "ShapeDraggerCallback.h"
#include "ShapeMouseHandler.h"
#include "ZRManip.h"
#include "ZRStringUtil.h"
#include "ui_ShapeDialog.h"

#include <QTimer>
#include <osgEarth/GeoMath>
#include <osgEarthAnnotation/Draggers>

using osgEarth::GeoPoint;

namespace {

// The view the current shape was started in, one value for every dialog.
bool& startView()
{
    // Starts as true, so startedIn3d() answers 3D until a click sets it.
    static bool view = true;
    return view;
}

// updateRadius() turns points into a length with this radius and on_radiusSpinBox_valueChanged()
// turns a length back into a point. Both must use the same value, or a radius typed in would not
// match the one measured afterwards.
constexpr double kSphereRadius = 6378137.0;

} // namespace

bool ShapeDialog::startedIn3d()
{
    return startView();
}

void ShapeDialog::installHandler(bool geographic)
{
    osgViewer::View* view = geographic ? view3d : view2d;
    bool& added = geographic ? handler3dAdded : handler2dAdded;
    // The flag makes repeated calls harmless: a handler added twice to a view would get each event
    // twice.
    if (view && !added) {
        view->addEventHandler(geographic ? handler3d.get() : handler2d.get());
        added = true;
    }
}

void ShapeDialog::uninstallHandlers()
{
    if (handler3dAdded && view3d) {
        view3d->removeEventHandler(handler3d.get());
    }
    if (handler2dAdded && view2d) {
        view2d->removeEventHandler(handler2d.get());
    }
    // The flags are cleared even when a view is gone, so installHandler() can add the handlers
    // again. Both handler objects must exist here, since they are used without a check.
    handler3dAdded = false;
    handler2dAdded = false;
    handler3d->clearDisplay();
    handler2d->clearDisplay();
}

// Handles one click as a chain: end an edit, drop a shape begun in the other view, save and clear
// a finished shape, then add the point and test whether the shape is complete. A replayed click
// skips the edit and other-view exits, so points can be fed in while editMode is set.
void ShapeDialog::mapMouseClick(GeoPoint point, bool geographic, bool replay)
{
    if (endCounter == 2) {
        return;
    }
    // The clicked point takes the place of the hover point; left set, the flag would make
    // saveShape() append the old hover position.
    hovered = false;
    if (editMode && !replay) {
        finishEdit();
        return;
    }
    if (drawnPoints.empty()) {
        startView() = geographic;
    }
    points3d = geographic;
    if (geographic != startView() && !drawnPoints.empty() && !replay) {
        // A click in the other view drops the shape in progress.
        saveOnEnd = 1;
        // points3d goes back to the view the shape was begun in, so the scheduled endCreate()
        // works on that side. The nodes and points are cleared right here, before that step runs,
        // so it finds no preview to write.
        points3d = startView();
        scheduleEnd();
        openShape = false;
        startView() = geographic;
        removeShape();
        clearShape();
        return;
    }
    startView() = geographic;
    // A shape ended without saving stays on the map with its draggers. It is written here, when
    // the next shape begins, unless frontEndMode is 1. Saving has to come before the two clearing
    // calls because it reads the nodes and points they take away.
    if (!openShape) {
        if (frontEndMode != 1) {
            saveShape();
        }
        removeShape();
        clearShape();
        openShape = true;
    }
    if (shapeIndex < 0) {
        return;
    }
    saveFlag = true;
    osgEarth::MapNode* mapNode = geographic ? mapNode3d.get() : mapNode2d.get();
    // The index given to the dragger is the point's place in draggerPoints. movePoint() uses it on
    // drawnPoints and points3D, so the lists have to grow in the same order.
    auto addPoint = [&](const GeoPoint& p) {
        drawShape(p, geographic, true);
        draggerPoints.push_back(p);
        createPointDragger(int(draggerPoints.size()) - 1, p, mapNode);
    };
    // One click yields three corners of a box around it, sized from the 3D camera's range even
    // when the click is in the 2D view. Without a ZRManip there is no range and the click adds
    // nothing.
    if (typeKey == QLatin1String("imageoverlay") && !replay) {
        auto* manip = view3d ? dynamic_cast<ZRManip*>(view3d->getCameraManipulator()) : nullptr;
        if (!manip) {
            return;
        }
        const osgEarth::Viewpoint vp = manip->getViewpoint();
        const double range = vp.range().isSet() ? vp.range()->as(osgEarth::Units::METERS) : 0.0;
        // A range of 55500 m gives r = 1110 m; on the globe that becomes 1110 / 111000 = 0.01
        // degrees and h = 0.008. The corners are then (x - 0.01, y + 0.008), (x + 0.01, y + 0.008)
        // and (x + 0.01, y - 0.008). In the 2D view h equals r.
        double r = range / 50.0;
        if (geographic) {
            r /= 111000.0;
        }
        const double h = geographic ? 0.8 * r : r;
        const double x = point.x();
        const double y = point.y();
        addPoint(GeoPoint(point.getSRS(), x - r, y + h, point.z(), point.altitudeMode()));
        addPoint(GeoPoint(point.getSRS(), x + r, y + h, point.z(), point.altitudeMode()));
        // The third corner replaces the clicked point and is added by the common call below.
        point = GeoPoint(point.getSRS(), x + r, y - h, point.z(), point.altitudeMode());
    }
    addPoint(point);
    endAddPoint();
}

// Shows the rubber band by drawing with the mouse position as a real point and then taking that
// point off again. With two clicked points the list grows to three, the shape is drawn through all
// three, and the list returns to two. The position is kept in hoverPoint because saveShape() ends
// the saved shape there.
void ShapeDialog::mapMouseMove(GeoPoint point, bool geographic)
{
    if (shapeIndex < 0 || !openShape) {
        return;
    }
    drawShape(point, geographic, true);
    hoverPoint = point.vec3d();
    hovered = true;
    // Freehand shapes keep each mouse position as a point, so nothing is taken off.
    if (typeKey == QLatin1String("freehand_line") || typeKey == QLatin1String("freehand_area")) {
        return;
    }
    if (drawnPoints.size() > 1) {
        drawnPoints.pop_back();
        // The raw lists must shrink together with the drawn ones, since switching the clamp box on
        // copies them back. They can be empty here: setPointHeight() fills them for lines and
        // areas, not for an overlay.
        if (!rawPoints.empty()) {
            rawPoints.pop_back();
        }
    }
    if (points3D.size() > 1) {
        points3D.pop_back();
        if (!rawPoints3D.empty()) {
            rawPoints3D.pop_back();
        }
    }
}

void ShapeDialog::endAddPoint()
{
    // A count of 1 ends the shape without looking at drawnPoints, which kinds such as places and
    // labels do not fill. A count of 2 ends it when the second point is stored. Other results
    // leave the shape open for a double click or saveAllPoints().
    const int count = endPointCount(typeKey);
    if (count == 1 || (count > 1 && int(drawnPoints.size()) == count)) {
        ++endCounter;
        scheduleEnd();
    }
}

void ShapeDialog::scheduleEnd()
{
    // The end step runs later from the event loop, so the rest of the calling click is done first.
    // With this as the context object, Qt drops the call if the dialog is destroyed before then.
    QTimer::singleShot(50, this, &ShapeDialog::endCreate);
}

void ShapeDialog::saveAllPoints(bool count)
{
    if (count) {
        ++endCounter;
    }
    scheduleEnd();
}

// Ends the shape in progress, or the edit. The argument is stored in saveOnEnd and read by
// endCreate(): 0 leaves the shape on the map for adjusting, 1 saves and removes it.
void ShapeDialog::mapMouseDoubleClick(int notLeft)
{
    if (shapeIndex < 0) {
        return;
    }
    if (editMode) {
        finishEdit();
        return;
    }
    saveOnEnd = notLeft;
    if (notLeft == 0) {
        static const QList<int> pointKinds = {0, 3, 4, 5, 6, 7, 9, 10};
        static const QStringList doubleClickKeys = {"polyline",
                                                    "curve",
                                                    "double_polyline",
                                                    "double_poly_area",
                                                    "double_curve",
                                                    "double_curve_area",
                                                    "freehand_line",
                                                    "freehand_area",
                                                    "parallel_search",
                                                    "polygon_line",
                                                    "polygon_area",
                                                    "curve_close_line",
                                                    "curve_close_area",
                                                    "arraw_attack",
                                                    "arraw_attack_area",
                                                    "arraw_attack_tailled",
                                                    "arraw_attack_tailled_area",
                                                    "arraw_squad_cambat",
                                                    "arraw_tailed_squad_cambat",
                                                    "arraw_squad_cambat_area",
                                                    "arraw_tailed_squad_cambat_area"};
        if (pointKinds.contains(geometryKind)) {
            scheduleEnd();
        }
        // These keys need two stored points, because drawLineOrArea() draws nothing with fewer.
        if (drawnPoints.size() >= 2 && doubleClickKeys.contains(typeKey)) {
            scheduleEnd();
        }
    } else if (frontEndMode != 1) {
        scheduleEnd();
    }
}

void ShapeDialog::finishEdit()
{
    // The order matters: saveShape() reads the nodes and points, removeShape() needs the node
    // pointers to detach them from the groups, and clearShape() drops those pointers.
    saveShape();
    removeShape();
    clearShape();
    QTimer::singleShot(50, this, &ShapeDialog::clearDisplay);
    ZRStringUtil::setCurID(0);
}

void ShapeDialog::endCreate()
{
    // Closed or handlers removed: a step still pending saves nothing and
    // installs nothing.
    if (saveOnEnd == -1) {
        return;
    }
    ++endCounter;
    // For these shape indexes a single point is no shape, so it is thrown away without saving.
    if (drawnPoints.size() == 1 && shapeIndex >= 1 && shapeIndex <= 45) {
        removeShape();
        clearShape();
        return;
    }
    // This detaches the preview from both groups, removes both handlers and closes the shape, so
    // the next click starts a new one. The nodes themselves survive, and the loop below puts them
    // back into the group of the view drawn in, where they stay visible for adjusting.
    clearDisplay();
    osg::Group* group = points3d ? group3d.get() : group2d.get();
    for (osg::Node* node : {static_cast<osg::Node*>(placeNode.get()), static_cast<osg::Node*>(lineNode.get()),
                            static_cast<osg::Node*>(areaNode.get()), static_cast<osg::Node*>(labelNode.get()),
                            static_cast<osg::Node*>(modelNode.get()), static_cast<osg::Node*>(circleNode.get()),
                            static_cast<osg::Node*>(ellipseNode.get()), static_cast<osg::Node*>(overlayNode.get()),
                            static_cast<osg::Node*>(localNode.get()), static_cast<osg::Node*>(rectangleNode.get())}) {
        if (node && group && !group->containsNode(node)) {
            group->addChild(node);
        }
    }
    installHandler(points3d);
    ZRStringUtil::setCurID(9);
    if (saveOnEnd != 0) {
        saveShape();
        removeShape();
        clearShape();
    }
    endCounter = 0;
    saveOnEnd = 0;
}

void ShapeDialog::clearDisplay()
{
    // Detaches the preview but keeps nodes, points and draggers, unlike clearShape(); endCreate()
    // relies on this to show the shape again.
    openShape = false;
    removeShape();
    uninstallHandlers();
}

// Tries both groups, so it works whatever points3d says now; removing a node that is not a child
// has no effect. The counterpart nodes are not listed because the draw methods give them no
// parent.
void ShapeDialog::removeShape()
{
    for (osg::Group* group : {group3d.get(), group2d.get()}) {
        if (!group) {
            continue;
        }
        for (osg::Node* node :
             {static_cast<osg::Node*>(placeNode.get()), static_cast<osg::Node*>(lineNode.get()),
              static_cast<osg::Node*>(areaNode.get()), static_cast<osg::Node*>(labelNode.get()),
              static_cast<osg::Node*>(modelNode.get()), static_cast<osg::Node*>(circleNode.get()),
              static_cast<osg::Node*>(ellipseNode.get()), static_cast<osg::Node*>(overlayNode.get()),
              static_cast<osg::Node*>(localNode.get()), static_cast<osg::Node*>(rectangleNode.get())}) {
            if (node) {
                group->removeChild(node);
            }
        }
    }
}

// Forgets the shape's nodes, points and draggers, and does nothing unless both groups exist. Call
// removeShape() first: once the pointers are null, it can no longer find the nodes to detach.
void ShapeDialog::clearShape()
{
    if (!group3d.valid() || !group2d.valid()) {
        return;
    }
    if (draggerGroup.valid()) {
        group3d->removeChild(draggerGroup);
        group2d->removeChild(draggerGroup);
        draggerGroup = nullptr;
    }
    placeNode = placeNode3 = nullptr;
    lineNode = lineNode3 = areaNode = areaNode3 = nullptr;
    lineFeature = lineFeature3 = areaFeature = areaFeature3 = nullptr;
    labelNode = labelNode3 = nullptr;
    modelNode = modelNode3 = nullptr;
    circleNode = circleNode3 = nullptr;
    ellipseNode = ellipseNode3 = nullptr;
    overlayNode = overlayNode3 = nullptr;
    localNode = localNode3 = nullptr;
    rectangleNode = rectangleNode3 = nullptr;
    drawnPoints.clear();
    points3D.clear();
    rawPoints.clear();
    rawPoints3D.clear();
    draggerPoints.clear();
    placeList.clear();
    placeList3.clear();
}

void ShapeDialog::createPointDragger(int index, GeoPoint point, osgEarth::MapNode* mapNode)
{
    if (!mapNode) {
        return;
    }
    // The point is a copy, so the height set here does not reach draggerPoints.
    if (!ui->clampToTerrainCheckBox->isChecked()) {
        point.z() = ui->heightSpinBox->value();
    }
    osg::ref_ptr<osgEarth::Annotation::SphereDragger> dragger = new osgEarth::Annotation::SphereDragger(mapNode);
    dragger->setSize(6.0f);
    dragger->setColor(osg::Vec4f(0.8f, 0.0f, 0.0f, 0.3f));
    dragger->setPickColor(osg::Vec4f(0.0f, 1.0f, 0.0f, 1.0f));
    // False suppresses the position event, which would otherwise redraw the shape through the
    // callback while draggers are being built.
    dragger->setPosition(point, false);
    const bool geographic = mapNode->getMapSRS() && mapNode->getMapSRS()->isGeographic();
    dragger->addPositionChangedCallback(new ShapeDraggerCallback(index, this, geographic));
    if (!draggerGroup.valid()) {
        draggerGroup = new osg::Group;
        draggerGroup->setName("shape draggers");
        osg::Group* group = geographic ? group3d.get() : group2d.get();
        if (group) {
            group->addChild(draggerGroup);
        }
    }
    draggerGroup->addChild(dragger);
}

void ShapeDialog::rebuildDraggers()
{
    // The old draggers go first, since createPointDragger() appends and child positions must match
    // point indexes.
    if (draggerGroup.valid()) {
        draggerGroup->removeChildren(0, draggerGroup->getNumChildren());
    }
    osgEarth::MapNode* mapNode = points3d ? mapNode3d.get() : mapNode2d.get();
    for (size_t i = 0; i < draggerPoints.size(); ++i) {
        createPointDragger(int(i), draggerPoints[i], mapNode);
    }
}

// Moves one stored point and redraws without adding one. For kinds that store no points, both list
// updates are skipped and the redraw itself moves the node to the position.
void ShapeDialog::movePoint(int index, const GeoPoint& position, bool geographic)
{
    if (shapeIndex < 0 || index < 0) {
        return;
    }
    if (index < int(drawnPoints.size())) {
        drawnPoints[size_t(index)] = position.vec3d();
    }
    if (index < int(points3D.size())) {
        points3D[size_t(index)] = map2dPoint2map3d(position, mapNode3d).vec3d();
        // An overlay keeps globe coordinates in both lists, so the position of the 2D view written
        // just above is replaced here.
        if (geometryKind == OverlayKind) {
            drawnPoints = points3D;
        }
    }
    drawShape(position, geographic, false);
}

void ShapeDialog::setPointHeight(GeoPoint& point, bool addPoint, std::vector<osg::Vec3d>& raw)
{
    // The point is recorded before its height is overwritten; the raw lists are what brings the
    // original heights back when clamping is switched on.
    if (addPoint) {
        raw.push_back(point.vec3d());
    }
    if (!ui->clampToTerrainCheckBox->isChecked()) {
        point.z() = ui->heightSpinBox->value();
    }
}

void ShapeDialog::redrawFromFirstPoint()
{
    if (drawnPoints.empty()) {
        return;
    }
    // The first control point in the coordinates of the view drawn in.
    osgEarth::MapNode* mapNode = points3d ? mapNode3d.get() : mapNode2d.get();
    const osgEarth::SpatialReference* srs = mapNode ? mapNode->getMapSRS() : nullptr;
    const osg::Vec3d& first = drawnPoints.front();
    // The position is one already stored and addPoint is false, so no list grows. Lines, areas and
    // overlays are rebuilt from their whole list.
    drawShape(GeoPoint(srs, first.x(), first.y(), first.z()), points3d, false);
}

void ShapeDialog::on_heightSpinBox_valueChanged(double value)
{
    if (ui->comboBoxbuildingStyles->currentIndex() > 1) {
        return;
    }
    // Picks the list in globe coordinates, the same one saveShape() stores.
    for (osg::Vec3d& p : points3d ? drawnPoints : points3D) {
        p.z() = value;
    }
    if (!drawnPoints.empty()) {
        redrawFromFirstPoint();
        rebuildDraggers();
    }
}

void ShapeDialog::on_clampToTerrainCheckBox_clicked(bool checked)
{
    if (ui->comboBoxbuildingStyles->currentIndex() > 1) {
        return;
    }
    const bool lineOrArea = geometryKind == LineKind || geometryKind == AreaKind;
    if (lineOrArea) {
        applyClampStyle(checked);
    }
    if (checked) {
        ui->heightSpinBox->setEnabled(false);
        // Restores the points as recorded before the height box was applied.
        drawnPoints = rawPoints;
        points3D = rawPoints3D;
    } else {
        ui->heightSpinBox->setEnabled(true);
        // Called directly because enabling the box emits no valueChanged signal.
        on_heightSpinBox_valueChanged(ui->heightSpinBox->value());
    }
    // Only a line or an area has a clamp style; another kind keeps its text.
    if (lineOrArea && shapeIndex >= 0) {
        styleTexts.insert(shapeIndex, clampStyleText(geometryKind, typeKey, checked));
        getShapeStyle(styleTexts.value(shapeIndex));
    }
    // The new style has to be in place before the redraw, because drawLineOrArea() copies it into
    // the feature it builds.
    setShapeStyle();
    if (!drawnPoints.empty()) {
        redrawFromFirstPoint();
        rebuildDraggers();
    }
}

void ShapeDialog::updateRadius()
{
    if (typeKey != QLatin1String("circle_line") && typeKey != QLatin1String("circle_area")) {
        return;
    }
    // The polyline length on the sphere, from the geographic control points.
    const std::vector<osg::Vec3d>& points = points3d ? drawnPoints : points3D;
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        // Takes latitude before longitude, in radians, so y comes first. Two points 0.01 degrees
        // of latitude apart give about 1113.2 m.
        length += osgEarth::GeoMath::distance(
            osg::DegreesToRadians(points[i - 1].y()), osg::DegreesToRadians(points[i - 1].x()),
            osg::DegreesToRadians(points[i].y()), osg::DegreesToRadians(points[i].x()), kSphereRadius);
    }
    ui->radiusSpinBox->setValue(length);
}

void ShapeDialog::on_radiusSpinBox_valueChanged(double value)
{
    // A radius needs a centre and an edge point. While the second point is being clicked,
    // updateRadius() may set the box before that point has its dragger, and the slot returns here.
    if (!draggerGroup.valid() || draggerGroup->getNumChildren() != 2) {
        return;
    }
    const std::vector<osg::Vec3d>& points = points3d ? drawnPoints : points3D;
    if (points.empty() || !mapNode3d.valid()) {
        return;
    }
    double lat = 0.0;
    double lon = 0.0;
    // Bearing 0.0 puts the edge point due north of the centre: from latitude 30 a value of 1113.2
    // m leads to about latitude 30.01 on the same longitude.
    osgEarth::GeoMath::destination(osg::DegreesToRadians(points[0].y()), osg::DegreesToRadians(points[0].x()), 0.0,
                                   value, lat, lon, kSphereRadius);
    const GeoPoint north(mapNode3d->getMapSRS(), osg::RadiansToDegrees(lon), osg::RadiansToDegrees(lat), 0.0);
    const GeoPoint moved = points3d ? north : map3dPoint2map2d(north);
    movePoint(1, moved, points3d);
    if (auto* dragger = dynamic_cast<osgEarth::Annotation::Dragger*>(draggerGroup->getChild(1))) {
        // No event is fired, since movePoint() has already redrawn the shape.
        dragger->setPosition(moved, false);
    }
}

void ShapeDialog::on_doubleSpinBox_valueChanged(double)
{
    if (!drawnPoints.empty()) {
        // The redraw reads the box itself, so the argument is not needed.
        redrawFromFirstPoint();
    }
}

void ShapeDialog::on_pushButton_Undo_clicked()
{
    // saveShape() raises the counter for each saved shape and undo lowers it; at undoFloor there
    // is nothing left to take back.
    if (nameCounter == undoFloor) {
        return;
    }
    AnnotationProperty* panel = annotationPanel();
    if (!panel) {
        return;
    }
    // The last element this dialog wrote that is still in the document; an
    // element deleted or changed elsewhere since is skipped.
    while (!savedElements.isEmpty()) {
        const osgEarth::Config saved = savedElements.takeLast();
        // Each record is taken off the list whether or not it is found. The counter drops only for
        // an element that is really deleted, and the index has to be set before deleteNode().
        const int index = panel->findAnnotation(saved);
        if (index >= 0) {
            --nameCounter;
            panel->setLayIndex(index);
            panel->deleteNode();
            return;
        }
    }
}
