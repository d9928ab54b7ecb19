/*
 * Moves or copies an existing annotation by dragging a temporary node in the 2D or the 3D view. A
 * start reads the element's config from the owner panel, builds one temporary node in the chosen
 * view and, for a move, hides the original. Each move call shifts the stored position and control
 * points and updates that node. The end hands a node for the 3D map back to the owner and, for a
 * move, deletes the original, while cancelling drops the temporary node and shows the original
 * again. Stored coordinates belong to the view the drag started in, so 2D ones are converted
 * before they reach the owner.
 */
#include "AnnotationMove.h"

#include "AnnotationProperty.h"
#include "FeatureNodeStruct.h"

#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgEarthFeatures/GeometryCompiler>

using osgEarth::Config;
using osgEarth::GeoPoint;
using namespace osgEarth::Annotation;

AnnotationMove::AnnotationMove(AnnotationProperty* panel, QWidget* parent) : BaseLayersProperty(parent), owner(panel)
{
    // Without an owner the panel is not initialized, and startMoveAnnotationNode and
    // endMoveAnnotationNode return at once.
    if (owner) {
        initProperty(5, owner->getOsgApp(), owner->getSceneWidget());
    }
    // Despite the name, these are the element keys that can be moved; startMoveAnnotationNode
    // turns away other keys.
    blockKeys = QStringList{"circle",         "ellipse", "feature", "imageoverlay", "label",
                            "local_geometry", "place",   "model",   "rectangle"};
}

AnnotationMove::~AnnotationMove() = default;

osgEarth::MapNode* AnnotationMove::viewMapNode(bool is3d) const
{
    return is3d ? mapNode3d.get() : mapNode2d.get();
}

osg::Node* AnnotationMove::getTransientNode() const
{
    // A start fills one of these slots according to the element key, so the first one set is the
    // node being dragged.
    for (osg::Node* node : std::initializer_list<osg::Node*>{
             placeNode.get(), lineNode.get(), polyNode.get(), labelNode.get(), modelNode.get(), circleNode.get(),
             ellipseNode.get(), overlayNode.get(), localNode.get(), rectangleNode.get()}) {
        if (node) {
            return node;
        }
    }
    return nullptr;
}

void AnnotationMove::startMoveAnnotationNode(int index, bool copy, bool is3d)
{
    if (!owner) {
        return;
    }
    layIndex = index;
    // Kept for cancelMove, which is not told the view and must take the node out of the map it was
    // added to.
    startedIn3d = is3d;
    const Config element = owner->getLayConfig(index);
    const std::string key = element.key();
    if (!blockKeys.contains(QString::fromStdString(key))) {
        return;
    }
    // Set once the key is accepted; until then moveAnnotationNode and endMoveAnnotationNode do
    // nothing.
    started = true;
    styleText = owner->getCurrntAnnoStyle(index);
    viewSelector = QString::fromStdString(element.value("is2d3d"));
    if (viewSelector.isEmpty()) {
        viewSelector = QStringLiteral("map_2d_3d");
    }
    // Places and labels keep their visible text under "text", so that stands in for the name.
    name = QString::fromStdString(element.value(key == "place" || key == "label" ? "text" : "name"));
    workgroup = QString::fromStdString(element.value("workgroup"));
    description = QString::fromStdString(element.value("description"));
    billboard = element.child("billboard");
    if (copy && !workgroup.isEmpty()) {
        // A copy's group: "c" in front until no element uses the name.
        QString candidate = QStringLiteral("c") + workgroup;
        const int count = owner->getAnnotationNumber();
        bool taken = true;
        // Each clash adds one more "c" and restarts the search from the first element, because the
        // longer name may be taken too. Example: with group "a" and "ca" already in use, the copy
        // gets "cca". An element without a group is copied without one.
        while (taken) {
            taken = false;
            for (int i = 0; i < count; ++i) {
                if (QString::fromStdString(owner->getLayConfig(i).value("workgroup")) == candidate) {
                    candidate.prepend(QLatin1Char('c'));
                    taken = true;
                    break;
                }
            }
        }
        workgroup = candidate;
    }
    if (key == "place") {
        startMovePlaceNode(element, is3d);
    } else if (key == "label") {
        startMoveLabelNode(element, is3d);
    } else if (key == "model") {
        startMoveModelNode(element, is3d);
    } else if (key == "circle") {
        startMoveCircleNode(element, is3d);
    } else if (key == "ellipse") {
        startMoveEllipseNode(element, is3d);
    } else if (key == "rectangle") {
        startMoveRectangleNode(element, is3d);
    } else if (key == "local_geometry") {
        startMoveLocalGeometryNode(element, is3d);
    } else if (key == "imageoverlay") {
        startMoveImageoverlayNode(element, is3d);
    } else if (key == "feature") {
        lineWidth = QString::fromStdString(element.value("doublelinewidth"));
        typeKey = QString::fromStdString(element.value("militarytype"));
        const QString wkt = QString::fromStdString(element.value("geometry"));
        // The geometry text decides between line and polygon, and the type key picks the shape
        // drawn from the control points. A feature without a type gets the plain line or area type
        // here, because outline hands the key on to getTypePoints.
        if (wkt.contains(QLatin1String("LINESTRING"))) {
            if (typeKey.isEmpty()) {
                typeKey = QStringLiteral("polyline");
            }
            startMoveLineNode(element, is3d);
        } else if (wkt.contains(QLatin1String("POLYGON"))) {
            if (typeKey.isEmpty()) {
                typeKey = QStringLiteral("polygon_area");
            }
            startMovePolyNode(element, is3d);
        }
    }
    // A copy leaves the original visible. For a move, hidden records that the original has to be
    // shown again if the drag is cancelled or adds nothing.
    if (!copy) {
        owner->setNodeVisible(false, index);
        hidden = true;
    }
}

void AnnotationMove::startMovePlaceNode(Config element, bool is3d)
{
    iconPath = element.value("icon");
    // The position is kept beside the node as the base for later deltas, in the coordinates of the
    // view being dragged in.
    position = owner->getCurPosition(element, viewMapNode(is3d), is3d);
    osg::ref_ptr<osg::Image> image =
        iconPath.empty() ? nullptr : osgDB::readImageFile(iconPath, osgDB::Registry::instance()->getOptions());
    // An existing temporary node is kept, not replaced, so a second one is not added to the map.
    if (!placeNode.valid()) {
        placeNode = new PlaceNode(position, element.value("text"), getSymbologyStyle(styleText), image.get(), true);
        viewMapNode(is3d)->addChild(placeNode);
    }
}

void AnnotationMove::startMoveLabelNode(Config element, bool is3d)
{
    position = owner->getCurPosition(element, viewMapNode(is3d), is3d);
    if (!labelNode.valid()) {
        labelNode = new LabelNode(position, element.value("text"), getSymbologyStyle(styleText));
        viewMapNode(is3d)->addChild(labelNode);
    }
}

void AnnotationMove::startMoveModelNode(Config element, bool is3d)
{
    position = owner->getCurPosition(element, viewMapNode(is3d), is3d);
    if (!modelNode.valid()) {
        // The node is built from the whole element and takes its place from there; the stored
        // position reaches it with the first move.
        modelNode = new ModelNode(viewMapNode(is3d), element);
        viewMapNode(is3d)->addChild(modelNode);
    }
}

void AnnotationMove::startMoveCircleNode(Config element, bool is3d)
{
    position = owner->getCurPosition(element, viewMapNode(is3d), is3d);
    if (!circleNode.valid()) {
        circleNode = new CircleNode(viewMapNode(is3d), element);
        viewMapNode(is3d)->addChild(circleNode);
    }
}

void AnnotationMove::startMoveEllipseNode(Config element, bool is3d)
{
    position = owner->getCurPosition(element, viewMapNode(is3d), is3d);
    if (!ellipseNode.valid()) {
        ellipseNode = new EllipseNode(viewMapNode(is3d), element);
        viewMapNode(is3d)->addChild(ellipseNode);
    }
}

void AnnotationMove::startMoveRectangleNode(Config element, bool is3d)
{
    position = owner->getCurPosition(element, viewMapNode(is3d), is3d);
    if (!rectangleNode.valid()) {
        rectangleNode = new RectangleNode(viewMapNode(is3d), element);
        viewMapNode(is3d)->addChild(rectangleNode);
    }
}

void AnnotationMove::startMoveLocalGeometryNode(Config element, bool is3d)
{
    position = owner->getCurPosition(element, viewMapNode(is3d), is3d);
    if (!localNode.valid()) {
        localNode = new LocalGeometryNode(viewMapNode(is3d), element);
        viewMapNode(is3d)->addChild(localNode);
    }
}

void AnnotationMove::startMoveImageoverlayNode(Config element, bool is3d)
{
    // The control points are read from the original text, before the geometry below is exchanged
    // for the node's config.
    controlPoints =
        owner->getListVec3d(QString::fromStdString(element.value("geometry")), QStringLiteral("POLYGON"), is3d ? 1 : 0);
    Config changed = element;
    const Config geometry = FeatureNodeStruct::getGeomConf(changed);
    // The old geometry is removed before the converted one is added, so the two do not stand side
    // by side. An empty conversion leaves the element as it was.
    if (!geometry.empty()) {
        changed.remove("geometry");
        changed.add(geometry);
    }
    // For overlays iconPath holds the picture's address, which endMoveAnnotationNode passes on to
    // addImageoverlay.
    iconPath = element.value("url");
    if (!overlayNode.valid()) {
        overlayNode = new ImageOverlay(viewMapNode(is3d), changed);
        viewMapNode(is3d)->addChild(overlayNode);
    }
}

void AnnotationMove::startMoveLineNode(Config element, bool is3d)
{
    // Must be filled before getLineString, which derives the drawn line from these points.
    controlPoints = owner->getListVec3d(QString::fromStdString(element.value("geometry")), QStringLiteral("LINESTRING"),
                                        is3d ? 1 : 0);
    lineFeature = new osgEarth::Features::Feature(getLineString(false, is3d).get(), viewMapNode(is3d)->getMapSRS(),
                                                  getSymbologyStyle(styleText));
    lineFeature->setFID(0);
    if (!lineNode.valid()) {
        // The style sits in the feature, so the node itself gets an empty one. moveAnnotationNode
        // can then swap in a new feature, style included.
        lineNode = new FeatureNode(viewMapNode(is3d), lineFeature.get(), osgEarth::Symbology::Style(),
                                   osgEarth::Features::GeometryCompilerOptions());
        viewMapNode(is3d)->addChild(lineNode);
    }
}

void AnnotationMove::startMovePolyNode(Config element, bool is3d)
{
    controlPoints =
        owner->getListVec3d(QString::fromStdString(element.value("geometry")), QStringLiteral("POLYGON"), is3d ? 1 : 0);
    polyFeature = new osgEarth::Features::Feature(getPolygon(false, is3d).get(), viewMapNode(is3d)->getMapSRS(),
                                                  getSymbologyStyle(styleText));
    polyFeature->setFID(0);
    if (!polyNode.valid()) {
        polyNode = new FeatureNode(viewMapNode(is3d), polyFeature.get(), osgEarth::Symbology::Style(),
                                   osgEarth::Features::GeometryCompilerOptions());
        viewMapNode(is3d)->addChild(polyNode);
    }
}

std::vector<osg::Vec3d> AnnotationMove::points3d(bool is3d) const
{
    if (is3d) {
        return controlPoints;
    }
    std::vector<osg::Vec3d> out;
    for (const osg::Vec3d& p : controlPoints) {
        // Points from a 2D drag are converted one by one, and the stored list keeps its 2D
        // coordinates for the next move.
        out.push_back(map2dPoint2map3d(p, mapNode3d));
    }
    return out;
}

GeoPoint AnnotationMove::position3d(bool is3d) const
{
    return is3d ? position : map2dPoint2map3d(position, mapNode3d);
}

// Turns the control points into the drawn shape. The shape is computed in 3D map coordinates
// whichever view is used, so 2D points are converted first and, for display in the 2D view, the
// result is converted back. With to3d set, the result of a 2D drag stays in 3D coordinates, as the
// end of the drag needs it.
std::vector<osg::Vec3d> AnnotationMove::outline(bool to3d, bool is3d)
{
    // Fewer than two points make no shape; the line or polygon built from the result is then
    // empty.
    if (controlPoints.size() < 2) {
        return {};
    }
    std::vector<osg::Vec3d> points = points3d(is3d);
    std::vector<osg::Vec3d> shape = FeatureNodeStruct::getTypePoints(points, typeKey.toStdString(),
                                                                     lineWidth.isEmpty() ? 0.0 : lineWidth.toDouble());
    if (!to3d && !is3d) {
        for (osg::Vec3d& p : shape) {
            p = map3dPoint2map2d(p);
        }
    }
    return shape;
}

osg::ref_ptr<osgEarth::Symbology::LineString> AnnotationMove::getLineString(bool to3d, bool is3d)
{
    osg::ref_ptr<osgEarth::Symbology::LineString> line = new osgEarth::Symbology::LineString;
    for (const osg::Vec3d& p : outline(to3d, is3d)) {
        line->push_back(p);
    }
    return line;
}

osg::ref_ptr<osgEarth::Symbology::Polygon> AnnotationMove::getPolygon(bool to3d, bool is3d)
{
    osg::ref_ptr<osgEarth::Symbology::Polygon> polygon = new osgEarth::Symbology::Polygon;
    for (const osg::Vec3d& p : outline(to3d, is3d)) {
        polygon->push_back(p);
    }
    return polygon;
}

void AnnotationMove::changeListVec3d(osg::Vec3d delta)
{
    // The delta's x and y are steps, but its z is a new height. Example: point (10, 20, 5) with
    // delta (1, 2, 30) becomes (11, 22, 30), or (11, 22, 5) when the style text contains both
    // "absolute" and "scene".
    const bool keepHeights =
        styleText.contains(QLatin1String("absolute")) && styleText.contains(QLatin1String("scene"));
    for (osg::Vec3d& p : controlPoints) {
        p.x() += delta.x();
        p.y() += delta.y();
        if (!keepHeights) {
            p.z() = delta.z();
        }
    }
}

void AnnotationMove::setOverlayCorners(bool is3d)
{
    // The rectangle is computed from 3D map coordinates in both views, so 2D points are converted
    // here as well.
    std::vector<osg::Vec3d> points = points3d(is3d);
    const std::vector<osg::Vec3d> rect = FeatureNodeStruct::getTypePoints(points, "imageoverlay", -1.0);
    // Without four corners the overlay stays where it was.
    if (rect.size() < 4) {
        return;
    }
    const auto corner = [&](size_t i) {
        // Rounds to six significant digits, not six decimals: 116.391275 becomes 116.391.
        return osg::Vec2d(QString::number(rect[i].x(), 'g', 6).toDouble(),
                          QString::number(rect[i].y(), 'g', 6).toDouble());
    };
    // setCorners wants lower left, lower right, upper left, upper right, while the rectangle runs
    // around its edge; hence 3 comes before 2.
    overlayNode->setCorners(corner(0), corner(1), corner(3), corner(2));
}

void AnnotationMove::moveAnnotationNode(osg::Vec3d delta, bool is3d)
{
    if (!started) {
        return;
    }
    // The shift is added to what earlier calls left behind, so delta is the step since the last
    // call, not since the start. It has to come before the branches below, which rebuild lines,
    // polygons and overlay corners from the shifted points.
    changeListVec3d(delta);
    osgEarth::MapNode* mapNode = viewMapNode(is3d);
    // As with the control points, x and y are added while z replaces the height, here whatever the
    // style says.
    position = GeoPoint(mapNode ? mapNode->getMapSRS() : nullptr, position.x() + delta.x(), position.y() + delta.y(),
                        delta.z());
    if (placeNode.valid()) {
        placeNode->setPosition(position);
    } else if (lineNode.valid()) {
        // Lines and polygons have no single position to set. The whole shape is derived again from
        // the moved control points and swapped in as a new feature.
        lineFeature = new osgEarth::Features::Feature(getLineString(false, is3d).get(), mapNode->getMapSRS(),
                                                      getSymbologyStyle(styleText));
        lineFeature->setFID(0);
        lineNode->setFeature(lineFeature.get());
    } else if (polyNode.valid()) {
        polyFeature = new osgEarth::Features::Feature(getPolygon(false, is3d).get(), mapNode->getMapSRS(),
                                                      getSymbologyStyle(styleText));
        polyFeature->setFID(0);
        polyNode->setFeature(polyFeature.get());
    } else if (labelNode.valid()) {
        labelNode->setPosition(position);
    } else if (modelNode.valid()) {
        modelNode->setPosition(position);
    } else if (circleNode.valid()) {
        circleNode->setPosition(position);
    } else if (ellipseNode.valid()) {
        ellipseNode->setPosition(position);
    } else if (!overlayNode.valid() && localNode.valid()) {
        localNode->setPosition(position);
    } else if (!overlayNode.valid() && rectangleNode.valid()) {
        rectangleNode->setPosition(position);
    } else if (overlayNode.valid()) {
        setOverlayCorners(is3d);
    }
}

void AnnotationMove::removeTransient(bool is3d)
{
    osgEarth::MapNode* mapNode = viewMapNode(is3d);
    if (!mapNode) {
        return;
    }
    // The node is looked up through the slots, so this must run before they are cleared. The
    // slot's reference keeps the node alive after it leaves the map.
    if (osg::Node* node = getTransientNode()) {
        mapNode->removeChild(node);
    }
}

void AnnotationMove::cancelMove()
{
    removeTransient(startedIn3d);
    placeNode = nullptr;
    lineNode = polyNode = nullptr;
    lineFeature = polyFeature = nullptr;
    labelNode = nullptr;
    modelNode = nullptr;
    circleNode = nullptr;
    ellipseNode = nullptr;
    overlayNode = nullptr;
    localNode = nullptr;
    rectangleNode = nullptr;
    // Nothing was hidden for a copy. Clearing the flag keeps a second cancel from touching the
    // element again.
    if (hidden && owner) {
        owner->setNodeVisible(true, layIndex);
        hidden = false;
    }
}

// Ends the drag by handing the result to the owner. After a 3D drag the temporary node itself is
// passed on; after a 2D drag a new node is built for the 3D map from converted coordinates. is3d
// must name the view the drag started in, because it selects both the map the node is taken from
// and the conversion.
void AnnotationMove::endMoveAnnotationNode(bool is3d, bool copy)
{
    if (!owner || !started) {
        return;
    }
    removeTransient(is3d);
    const osgEarth::Symbology::Style style = getSymbologyStyle(styleText);
    const QStringList nodeValues = {name, styleText, viewSelector, workgroup, description};
    bool readded = false;
    // Every re-added element carries its own billboard.
    auto giveBillboard = [this] { owner->pendingBillboard = billboard; };
    if (placeNode.valid()) {
        osg::ref_ptr<PlaceNode> node = placeNode;
        if (!is3d) {
            osg::ref_ptr<osg::Image> image =
                iconPath.empty() ? nullptr : osgDB::readImageFile(iconPath, osgDB::Registry::instance()->getOptions());
            node = new PlaceNode(position3d(is3d), placeNode->getText(), style, image.get(), true);
        }
        giveBillboard();
        // The value lists are read by position and their order differs between the add calls: here
        // the style comes first and the name fourth, while nodeValues starts with the name.
        owner->addMarker(node, iconPath, {styleText, viewSelector, workgroup, name, description});
        placeNode = nullptr;
        readded = true;
    }
    // Pass 0 handles the line and pass 1 the polygon. The slot is a reference, so setting it to
    // null at the end of the pass clears the member itself.
    for (int area = 0; area < 2; ++area) {
        osg::ref_ptr<FeatureNode>& slot = area ? polyNode : lineNode;
        if (!slot.valid()) {
            continue;
        }
        osg::ref_ptr<FeatureNode> node = slot;
        if (!is3d) {
            // Passing true keeps the derived shape in 3D map coordinates; the false used while
            // dragging would convert it back to 2D.
            osg::ref_ptr<osgEarth::Symbology::Geometry> geometry =
                area ? osg::ref_ptr<osgEarth::Symbology::Geometry>(getPolygon(true, is3d).get())
                     : osg::ref_ptr<osgEarth::Symbology::Geometry>(getLineString(true, is3d).get());
            osg::ref_ptr<osgEarth::Features::Feature> feature =
                new osgEarth::Features::Feature(geometry.get(), mapNode3d->getMapSRS(), style);
            node = new FeatureNode(mapNode3d.get(), feature.get(), osgEarth::Symbology::Style(),
                                   osgEarth::Features::GeometryCompilerOptions());
        }
        const QStringList values = {name, typeKey, lineWidth, styleText, viewSelector, workgroup, description};
        giveBillboard();
        if (area) {
            // The control points go along with the node because the drawn shape may differ from
            // them, and a later drag starts again from control points.
            owner->addPoly(points3d(is3d), node, values);
        } else {
            owner->addLine(points3d(is3d), node, values);
        }
        slot = nullptr;
        readded = true;
    }
    if (labelNode.valid()) {
        osg::ref_ptr<LabelNode> node =
            is3d ? labelNode : osg::ref_ptr<LabelNode>(new LabelNode(position3d(is3d), labelNode->getText(), style));
        giveBillboard();
        // No name is passed for a label: its text was read as the name and is already in the node.
        owner->addLabel(node, {styleText, viewSelector, workgroup, description});
        labelNode = nullptr;
        readded = true;
    }
    if (modelNode.valid()) {
        osg::ref_ptr<ModelNode> node = modelNode;
        if (!is3d) {
            // This node is built from the style alone, unlike the config-based shapes below, so
            // position and rotation have to be set separately.
            node = new ModelNode(mapNode3d.get(), style);
            node->setPosition(position3d(is3d));
            node->setLocalRotation(modelNode->getLocalRotation());
        }
        giveBillboard();
        owner->addModel(node, nodeValues);
        modelNode = nullptr;
        readded = true;
    }
    if (circleNode.valid()) {
        osg::ref_ptr<CircleNode> node = circleNode;
        if (!is3d) {
            // The temporary node's config supplies the shape, but its position belongs to the 2D
            // map and is replaced with the converted one.
            node = new CircleNode(mapNode3d.get(), circleNode->getConfig());
            node->setPosition(position3d(is3d));
        }
        giveBillboard();
        owner->addCircle(node, nodeValues);
        circleNode = nullptr;
        readded = true;
    }
    if (ellipseNode.valid()) {
        osg::ref_ptr<EllipseNode> node = ellipseNode;
        if (!is3d) {
            node = new EllipseNode(mapNode3d.get(), ellipseNode->getConfig());
            node->setPosition(position3d(is3d));
        }
        giveBillboard();
        owner->addEllipse(node, nodeValues);
        ellipseNode = nullptr;
        readded = true;
    }
    if (overlayNode.valid()) {
        osg::ref_ptr<ImageOverlay> node = overlayNode;
        if (!is3d) {
            // No position is set for an overlay: its corners come with the config, and
            // setOverlayCorners already computes them from 3D coordinates during a 2D drag.
            node = new ImageOverlay(mapNode3d.get(), overlayNode->getConfig());
        }
        giveBillboard();
        owner->addImageoverlay(points3d(is3d), node,
                               {QString::fromStdString(iconPath), viewSelector, workgroup, name, description});
        overlayNode = nullptr;
        readded = true;
    }
    if (localNode.valid()) {
        osg::ref_ptr<LocalGeometryNode> node = localNode;
        if (!is3d) {
            node = new LocalGeometryNode(mapNode3d.get(), localNode->getConfig());
            node->setPosition(position3d(is3d));
        }
        giveBillboard();
        owner->addLocalGeometry({}, node, nodeValues);
        localNode = nullptr;
        readded = true;
    }
    if (rectangleNode.valid()) {
        osg::ref_ptr<RectangleNode> node = rectangleNode;
        if (!is3d) {
            node = new RectangleNode(mapNode3d.get(), rectangleNode->getConfig());
            node->setPosition(position3d(is3d));
        }
        giveBillboard();
        owner->addRectangle(node, nodeValues);
        rectangleNode = nullptr;
        readded = true;
    }
    // The original goes after its replacement has been added, so a drag that adds nothing does not
    // lose it. The flag is cleared because a later cancelMove would otherwise try to show the
    // deleted element by its old index.
    if (readded && !copy) {
        owner->deleteOneNode(layIndex);
        hidden = false;
    } else if (!readded && hidden) {
        // Nothing could be moved (a feature without line or polygon text):
        // the old element shows again.
        owner->setNodeVisible(true, layIndex);
        hidden = false;
    }
}
