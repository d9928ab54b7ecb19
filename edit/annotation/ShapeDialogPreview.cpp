// ShapeDialog: the preview node of each kind and the save through the
// annotation panel's writers.
#include "ShapeDialog.h"

#include "AddModelDialog.h"
#include "AddPicDialog.h"
#include "AnnotationProperty.h"
#include "FeatureNodeStruct.h"
#include "PublicProperty.h"
#include "ui_ShapeDialog.h"

#include <QFileInfo>
#include <QGLWidget>
#include <QImage>
#include <cstring>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgEarthFeatures/GeometryCompiler>
#include <osgEarthFeatures/GeometryUtils>
#include <osgEarthSymbology/ModelSymbol>

using osgEarth::GeoPoint;
using namespace osgEarth::Annotation;

namespace {

} // namespace

// Gives the node shown in the view drawn in, or null when nothing has been drawn yet or the kind
// is not listed. Kind 3 shares the place node.
osg::Node* ShapeDialog::getPreviewNode() const
{
    switch (geometryKind) {
    case PlaceKind:
    case 3:
        return placeNode.get();
    case LineKind:
        return lineNode.get();
    case AreaKind:
        return areaNode.get();
    case LabelKind:
        return labelNode.get();
    case ModelKind:
        return modelNode.get();
    case CircleKind:
        return circleNode.get();
    case EllipseKind:
        return ellipseNode.get();
    case OverlayKind:
        return overlayNode.get();
    case LocalGeometryKind:
        return localNode.get();
    case RectangleKind:
        return rectangleNode.get();
    default:
        return nullptr;
    }
}

// Gives the globe counterpart of a shape drawn in the 2D map. It is null for a shape drawn in 3D,
// where the preview node itself stands on the globe and no counterpart is built.
osg::Node* ShapeDialog::getPreview3dNode() const
{
    switch (geometryKind) {
    case PlaceKind:
    case 3:
        return placeNode3.get();
    case LineKind:
        return lineNode3.get();
    case AreaKind:
        return areaNode3.get();
    case LabelKind:
        return labelNode3.get();
    case ModelKind:
        return modelNode3.get();
    case CircleKind:
        return circleNode3.get();
    case EllipseKind:
        return ellipseNode3.get();
    case OverlayKind:
        return overlayNode3.get();
    case LocalGeometryKind:
        return localNode3.get();
    case RectangleKind:
        return rectangleNode3.get();
    default:
        return nullptr;
    }
}

// Draws or moves the preview for a click, a mouse move or a dragged point. Each draw method
// refuses kinds other than its own, so the chain reaches the one that fits. With addPoint false
// the stored points are redrawn and none is added.
void ShapeDialog::drawShape(GeoPoint point, bool geographic, bool addPoint)
{
    osgEarth::MapNode* mapNode = geographic ? mapNode3d.get() : mapNode2d.get();
    osg::Group* group = geographic ? group3d.get() : group2d.get();
    // A point of the 2D map also stands on the globe: the shape is stored
    // from its 3D counterpart.
    const GeoPoint point3 = geographic ? point : map2dPoint2map3d(point, mapNode3d);
    if (drawPlace(point, point3, group, geographic) || drawLabel(point, point3, group, geographic) ||
        drawModel(point, point3, group, mapNode, geographic)) {
        return;
    }
    // A line or area with fewer than two points also answers false and falls through; the methods
    // after it refuse its kind, so nothing is drawn and the radius box stays as it is.
    if (drawLineOrArea(point, point3, group, mapNode, geographic, addPoint)) {
        updateRadius();
        return;
    }
    if (drawCircle(point, point3, group, geographic) || drawEllipse(point, point3, group, geographic) ||
        drawOverlay(point, point3, group, mapNode, geographic, addPoint)) {
        return;
    }
    if (!drawLocalGeometry(point, point3, group, geographic)) {
        drawRectangle(point, point3, group, geographic);
    }
}

// Returns a new image that nobody references yet, so the caller must hold it in a ref_ptr. An
// unreadable picture gives an empty image, not null.
osg::Image* ShapeDialog::placeImage() const
{
    // A picture file chosen in the picture tab, else a picture resource.
    const QString source =
        QFileInfo(placeImageName).isFile() ? placeImageName : QStringLiteral(":/add_data/") + placeImageName;
    QImage picture(source);
    osg::Image* image = new osg::Image;
    if (picture.isNull()) {
        return image;
    }
    const QImage gl = QGLWidget::convertToGLFormat(picture);
    const int width = gl.width();
    const int height = gl.height();
    // The pixels are copied because the QImage dies with this function, while the osg::Image lives
    // on. USE_NEW_DELETE hands the array to the image, which is why it must come from new[]. At
    // four bytes a pixel, a 32 by 32 picture takes 4096 bytes.
    auto* data = new unsigned char[size_t(width) * size_t(height) * 4];
    std::memcpy(data, gl.constBits(), size_t(width) * size_t(height) * 4);
    image->setImage(width, height, 1, 4, GL_RGBA, GL_UNSIGNED_BYTE, data, osg::Image::USE_NEW_DELETE, 1);
    return image;
}

// Shows either a picture or a text: with a picture name set the text stays empty, otherwise the
// image stays null.
bool ShapeDialog::drawPlace(const GeoPoint& point, const GeoPoint& point3, osg::Group* group, bool geographic)
{
    if (geometryKind != PlaceKind && geometryKind != 3) {
        return false;
    }
    std::string text;
    osg::ref_ptr<osg::Image> image;
    if (!placeImageName.isEmpty()) {
        image = placeImage();
    } else {
        text = ui->lineEdit->text().toStdString();
        imageOverlayUrl.clear();
    }
    auto place = [&](osg::ref_ptr<PlaceNode>& node, const GeoPoint& at, osg::Group* parent,
                     std::vector<osg::ref_ptr<PlaceNode>>& list) {
        // An existing node is just moved. Text, picture and style are read when the node is
        // created, so a change to them shows after the node has been dropped and built again.
        if (node.valid()) {
            node->setPosition(at);
        } else {
            node = new PlaceNode(at, text, styles[PlaceKind], image.get());
            if (parent) {
                parent->addChild(node);
            }
        }
        // The list is replaced, not extended, so repeated mouse moves leave one node for
        // saveShape().
        list = {node};
    };
    place(placeNode, point, group, placeList);
    if (!geographic) {
        // The counterpart gets no parent and stays invisible; it exists so that saveShape() can
        // hand over a node in globe coordinates.
        place(placeNode3, point3, nullptr, placeList3);
    }
    return true;
}

// Works like drawPlace(): the first call creates the label with the text typed so far, later calls
// move it, and a hidden counterpart follows for a shape in the 2D map.
bool ShapeDialog::drawLabel(const GeoPoint& point, const GeoPoint& point3, osg::Group* group, bool geographic)
{
    if (geometryKind != LabelKind) {
        return false;
    }
    const std::string text = ui->lineEdit->text().toStdString();
    auto label = [&](osg::ref_ptr<LabelNode>& node, const GeoPoint& at, osg::Group* parent) {
        if (node.valid()) {
            node->setPosition(at);
            return;
        }
        node = new LabelNode(at, text, styles[LabelKind]);
        if (parent) {
            parent->addChild(node);
        }
    };
    label(labelNode, point, group);
    if (!geographic) {
        label(labelNode3, point3, nullptr);
    }
    return true;
}

bool ShapeDialog::drawModel(const GeoPoint& point, const GeoPoint& point3, osg::Group* group,
                            osgEarth::MapNode* mapNode, bool geographic)
{
    if (geometryKind != ModelKind) {
        return false;
    }
    // The picker gets the current normal and up vector before setModelParam(), and its path, scale
    // and rotation are read after that.
    modelPicker->setNormal(normal);
    modelPicker->setUpVec(upVec);
    modelPicker->setModelParam();
    osgEarth::Symbology::Style style;
    auto* symbol = style.getOrCreate<osgEarth::Symbology::ModelSymbol>();
    symbol->url() = osgEarth::Symbology::StringExpression(modelPicker->getModelPath());
    // Automatic scaling and a fixed scale exclude each other, so the symbol gets one of them.
    if (modelPicker->getAutoScale()) {
        symbol->autoScale() = true;
    } else {
        symbol->scale() = osgEarth::Symbology::NumericExpression(double(modelPicker->getScale()));
    }
    styles[ModelKind] = style;
    if (shapeIndex >= 0) {
        // saveShape() stores this text as the model's style, so it has to follow the picker at
        // each draw.
        styleTexts.insert(shapeIndex, modelPicker->getModelStyle());
    }
    // During an edit the rotation held in modelRotation wins over the picker's.
    const osg::Quat rotation = editMode ? modelRotation : modelPicker->getRotateQuat();
    auto model = [&](osg::ref_ptr<ModelNode>& node, osgEarth::MapNode* onMap, const GeoPoint& at, osg::Group* parent) {
        if (!node.valid()) {
            node = new ModelNode(onMap, styles[ModelKind]);
            if (parent) {
                parent->addChild(node);
            }
        }
        // Position and rotation are applied to new and existing nodes alike, so a turn shows at
        // the next draw; path and scale take effect when a node is created.
        node->setPosition(at);
        node->setLocalRotation(rotation);
    };
    model(modelNode, mapNode, point, group);
    if (!geographic) {
        model(modelNode3, mapNode3d.get(), point3, nullptr);
    }
    return true;
}

// Builds the line or area anew at each call, since its outline depends on all its points; the old
// node is taken out and a new one put in. For the 2D map the same outline is built a second time
// from points3D for storing. Both points are copies, so heights set here do not reach the caller.
bool ShapeDialog::drawLineOrArea(GeoPoint point, GeoPoint point3, osg::Group* group, osgEarth::MapNode* mapNode,
                                 bool geographic, bool addPoint)
{
    if (geometryKind != LineKind && geometryKind != AreaKind) {
        return false;
    }
    const bool area = geometryKind == AreaKind;
    shapeWidth = ui->doubleSpinBox->value();
    shapeType = typeKey;
    // Must run before the outline is built, so that the new point enters it with its final height.
    setPointHeight(point, addPoint, rawPoints);
    if (!geographic) {
        setPointHeight(point3, addPoint, rawPoints3D);
    }
    // points3d is switched while the outlines are built and has to be put back before the early
    // return below, because saving and ending the shape depend on it.
    const bool drawingIn3d = points3d;
    points3d = geographic;
    osg::ref_ptr<osgEarth::Symbology::Geometry> geometry;
    if (area) {
        geometry = getPolygon(point, addPoint, drawnPoints).get();
    } else {
        geometry = getLineString(point, addPoint, drawnPoints).get();
    }
    osg::ref_ptr<osgEarth::Symbology::Geometry> geometry3;
    if (!geographic) {
        // The counterpart is outlined on the globe's own coordinates.
        points3d = true;
        if (area) {
            geometry3 = getPolygon(point3, addPoint, points3D).get();
        } else {
            geometry3 = getLineString(point3, addPoint, points3D).get();
        }
    }
    points3d = drawingIn3d;
    // The first click of a line has one point and leaves here; the second one draws.
    if (drawnPoints.size() < 2 || !geometry.valid() || !mapNode) {
        return false;
    }
    const osgEarth::Symbology::Style& style = styles[geometryKind];
    // References to the members, so the assignments below replace the stored node and feature of
    // the right kind.
    osg::ref_ptr<FeatureNode>& node = area ? areaNode : lineNode;
    osg::ref_ptr<osgEarth::Features::Feature>& feature = area ? areaFeature : lineFeature;
    // The old node has to leave the group before the pointer is overwritten, or it would stay on
    // the map with no member leading to it.
    if (group && node.valid()) {
        group->removeChild(node.get());
    }
    // The style travels with the feature, which is why the node gets an empty one.
    feature = new osgEarth::Features::Feature(geometry.get(), mapNode->getMapSRS(), style);
    node = new FeatureNode(mapNode, feature.get(), osgEarth::Symbology::Style(),
                           osgEarth::Features::GeometryCompilerOptions());
    if (!geographic && geometry3.valid() && mapNode3d.valid()) {
        osg::ref_ptr<FeatureNode>& node3 = area ? areaNode3 : lineNode3;
        osg::ref_ptr<osgEarth::Features::Feature>& feature3 = area ? areaFeature3 : lineFeature3;
        feature3 = new osgEarth::Features::Feature(geometry3.get(), mapNode3d->getMapSRS(), style);
        node3 = new FeatureNode(mapNode3d.get(), feature3.get(), osgEarth::Symbology::Style(),
                                osgEarth::Features::GeometryCompilerOptions());
    }
    if (group) {
        group->addChild(node);
    }
    return true;
}

// The first call creates the circle, later ones move it. The angles 0 to 360 close the full ring.
bool ShapeDialog::drawCircle(const GeoPoint& point, const GeoPoint& point3, osg::Group* group, bool geographic)
{
    if (geometryKind != CircleKind) {
        return false;
    }
    auto circle = [&](osg::ref_ptr<CircleNode>& node, const GeoPoint& at, osg::Group* parent) {
        if (!node.valid()) {
            node = new CircleNode();
            // Radius and style are set at creation, so a change to them needs a new node.
            node->set(at, circleRadius, styles[CircleKind], osgEarth::Angle(0.0, osgEarth::Units::DEGREES),
                      osgEarth::Angle(360.0, osgEarth::Units::DEGREES), false);
            if (parent) {
                parent->addChild(node);
            }
        }
        node->setPosition(at);
    };
    circle(circleNode, point, group);
    if (!geographic) {
        circle(circleNode3, point3, nullptr);
    }
    return true;
}

// Follows drawCircle(), with two radii and a rotation that are likewise fixed when the node is
// created.
bool ShapeDialog::drawEllipse(const GeoPoint& point, const GeoPoint& point3, osg::Group* group, bool geographic)
{
    if (geometryKind != EllipseKind) {
        return false;
    }
    auto ellipse = [&](osg::ref_ptr<EllipseNode>& node, const GeoPoint& at, osg::Group* parent) {
        if (!node.valid()) {
            node = new EllipseNode();
            node->set(at, ellipseMajor, ellipseMinor, ellipseRotation, styles[EllipseKind],
                      osgEarth::Angle(0.0, osgEarth::Units::DEGREES), osgEarth::Angle(360.0, osgEarth::Units::DEGREES),
                      false);
            if (parent) {
                parent->addChild(node);
            }
        }
        node->setPosition(at);
    };
    ellipse(ellipseNode, point, group);
    if (!geographic) {
        ellipse(ellipseNode3, point3, nullptr);
    }
    return true;
}

// Builds a new overlay from the control points, or returns null when they give no four corners or
// the WKT text does not parse into four. The caller puts the result on the map.
osg::ref_ptr<ImageOverlay> ShapeDialog::buildOverlay(std::vector<osg::Vec3d>& points, osgEarth::MapNode* mapNode)
{
    std::vector<osg::Vec3d> outline = FeatureNodeStruct::getTypePoints(points, "imageoverlay", -1.0);
    if (outline.size() < 4) {
        return nullptr;
    }
    osg::ref_ptr<osg::Image> image;
    if (!imageOverlayUrl.isEmpty()) {
        image = osgDB::readImageFile(imageOverlayUrl.toUtf8().toStdString(), osgDB::Registry::instance()->getOptions());
    }
    // A stored configuration takes precedence over the image file read above; the corners and the
    // opacity are set afterwards in either case.
    osg::ref_ptr<ImageOverlay> overlay =
        overlayConfig.empty() ? new ImageOverlay(mapNode, image.get()) : new ImageOverlay(mapNode, overlayConfig);
    // The corners go through the outline's WKT text, as stored elements do.
    QString wkt = QStringLiteral("POLYGON((");
    for (size_t i = 0; i < outline.size(); ++i) {
        if (i > 0) {
            wkt += QLatin1Char(',');
        }
        // Fifteen decimals are asked for because the default of six significant digits would turn
        // 116.397428 into 116.397 and shift the corner.
        wkt += QString::number(outline[i].x(), 'f', 15) + QLatin1Char(' ') + QString::number(outline[i].y(), 'f', 15);
    }
    wkt += QStringLiteral("))");
    osg::ref_ptr<osgEarth::Symbology::Geometry> corners =
        osgEarth::Features::GeometryUtils::geometryFromWKT(wkt.toStdString());
    if (!corners.valid() || corners->size() < 4) {
        return nullptr;
    }
    const auto corner = [&](size_t i) { return osg::Vec2d((*corners)[i].x(), (*corners)[i].y()); };
    // The ring runs around the picture, while setCorners() takes lower left, lower right, upper
    // left, upper right, so the last two are swapped. A ring (0 0, 2 0, 2 1, 0 1) is passed as (0
    // 0), (2 0), (0 1), (2 1).
    overlay->setCorners(corner(0), corner(1), corner(3), corner(2));
    // Text that is no number converts to 0, which makes the picture fully transparent.
    overlay->setAlpha(alphaText.toFloat());
    return overlay;
}

bool ShapeDialog::drawOverlay(const GeoPoint& point, const GeoPoint& point3, osg::Group* group,
                              osgEarth::MapNode* mapNode, bool geographic, bool addPoint)
{
    if (geometryKind != OverlayKind) {
        return false;
    }
    shapeWidth = ui->doubleSpinBox->value();
    shapeType = typeKey;
    // In the 2D map both lists end up with the same globe coordinates. mapMouseMove() then takes
    // one point off each, which keeps them equal.
    if (addPoint) {
        drawnPoints.push_back(point.vec3d());
        if (!geographic) {
            points3D.push_back(point3.vec3d());
            drawnPoints = points3D;
        }
    }
    // A single click on the map adds three corners through mapMouseClick(): the first two calls
    // return here and the third builds the overlay.
    if (drawnPoints.size() < 3) {
        return false;
    }
    // Detached before the pointer is replaced. If no new overlay can be built, the map shows none.
    if (group && overlayNode.valid()) {
        group->removeChild(overlayNode.get());
    }
    // Read again at each draw, so a newly chosen picture appears with the next redraw; saveShape()
    // stores the same path.
    imageOverlayUrl = picPicker->getPicQPath();
    overlayNode = buildOverlay(drawnPoints, mapNode);
    if (!overlayNode.valid()) {
        return false;
    }
    if (!geographic) {
        overlayNode3 = buildOverlay(points3D, mapNode3d.get());
    }
    if (group) {
        group->addChild(overlayNode);
    }
    return true;
}

bool ShapeDialog::drawLocalGeometry(const GeoPoint& point, const GeoPoint& point3, osg::Group* group, bool geographic)
{
    if (geometryKind != LocalGeometryKind) {
        return false;
    }
    auto local = [&](osg::ref_ptr<LocalGeometryNode>& node, const GeoPoint& at, osg::Group* parent) {
        if (!node.valid()) {
            // Both nodes are created from the one localGeometry and differ in position.
            node = new LocalGeometryNode(localGeometry.get(), styles[LocalGeometryKind]);
            if (parent) {
                parent->addChild(node);
            }
        }
        node->setPosition(at);
    };
    local(localNode, point, group);
    if (!geographic) {
        local(localNode3, point3, nullptr);
    }
    return true;
}

// The last method in the chain of drawShape(), so its false answer for another kind has no further
// effect. Width, height and style are fixed at creation, and later calls move the node.
bool ShapeDialog::drawRectangle(const GeoPoint& point, const GeoPoint& point3, osg::Group* group, bool geographic)
{
    if (geometryKind != RectangleKind) {
        return false;
    }
    auto rectangle = [&](osg::ref_ptr<RectangleNode>& node, const GeoPoint& at, osg::Group* parent) {
        if (!node.valid()) {
            node = new RectangleNode(at, rectangleWidth, rectangleHeight, styles[RectangleKind]);
            if (parent) {
                parent->addChild(node);
            }
        }
        node->setPosition(at);
    };
    rectangle(rectangleNode, point, group);
    if (!geographic) {
        rectangle(rectangleNode3, point3, nullptr);
    }
    return true;
}

// Writes the current shape to the panel and tells whether there was a preview to save. Stored
// elements use globe coordinates: the preview itself for a shape drawn in 3D, the hidden
// counterpart and points3D for one drawn in the 2D map. Nodes and points are left in place for the
// caller to clear.
bool ShapeDialog::saveShape()
{
    AnnotationProperty* panel = annotationPanel();
    const bool in3d = points3d;
    const bool freehand = typeKey == QLatin1String("freehand_line") || typeKey == QLatin1String("freehand_area");
    // Freehand shapes already hold each mouse position, so they need no extra end point.
    if (!freehand && hovered) {
        // The saved points end where the rubber band shown ends.
        osg::Vec3d hover = hoverPoint;
        // Repeats the height rule of setPointHeight(), because hoverPoint was stored before any
        // height was applied.
        if (!ui->clampToTerrainCheckBox->isChecked() && (geometryKind == LineKind || geometryKind == AreaKind)) {
            hover.z() = ui->heightSpinBox->value();
        }
        if (in3d) {
            drawnPoints.push_back(hover);
        } else if (mapNode2d.valid()) {
            // Just points3D is extended for the 2D map, since that is the list written below.
            points3D.push_back(
                map2dPoint2map3d(GeoPoint(mapNode2d->getMapSRS(), hover.x(), hover.y(), hover.z()), mapNode3d).vec3d());
        }
        hovered = false;
    }
    const std::vector<osg::Vec3d>& points = in3d ? drawnPoints : points3D;
    const QString name = ui->lineEdit->text();
    const QString style = styleTexts.value(shapeIndex);
    const QString view = ui->is2d3dComboBox->currentText();
    const QString workgroup = ui->workgroupLineEdit->text();
    const QString width = QString::number(ui->doubleSpinBox->value(), 'f', 6);
    // The number of elements before writing is compared with the number afterwards, which shows
    // whether the panel really added one.
    const int before = panel ? panel->getAnnotationNumber() : 0;
    bool saved = false;
    switch (geometryKind) {
    case PlaceKind:
    case 3: {
        const auto& list = in3d ? placeList : placeList3;
        // The result follows the visible preview, not the panel: without a panel the shape still
        // counts as saved and the name moves on.
        saved = placeNode.valid();
        if (panel && !list.empty()) {
            // Plain pointers for the call; the place list keeps the nodes alive.
            std::vector<PlaceNode*> nodes;
            for (const auto& node : list) {
                nodes.push_back(node.get());
            }
            std::string icon;
            if (!placeImageName.isEmpty()) {
                // A picture file keeps its own path, a resource name the
                // icon folder's.
                icon =
                    QFileInfo(placeImageName).isFile()
                        ? placeImageName.toStdString()
                        : (QStringLiteral("images/junbiao/") + placeImageName + QStringLiteral(".png")).toStdString();
            }
            panel->addMarker(nodes, icon, {style, view, workgroup, name, description});
        }
        break;
    }
    case LineKind:
    case AreaKind: {
        const bool area = geometryKind == AreaKind;
        // The node matching points is chosen from four: area or line, drawn in 3D or its
        // counterpart.
        osg::ref_ptr<FeatureNode> node = in3d ? (area ? areaNode : lineNode) : (area ? areaNode3 : lineNode3);
        saved = (area ? areaNode : lineNode).valid();
        if (panel && node.valid()) {
            // The values are told apart by position alone and the order differs between the
            // writers: lines and areas begin with the name, markers with the style. Keep each list
            // in the order its writer takes.
            const QStringList values = {name, typeKey, width, style, view, workgroup, description};
            if (area) {
                panel->addPoly(points, node, values);
            } else {
                panel->addLine(points, node, values);
            }
        }
        break;
    }
    case LabelKind: {
        osg::ref_ptr<LabelNode> node = in3d ? labelNode : labelNode3;
        saved = labelNode.valid();
        if (panel && node.valid()) {
            // No separate name is passed, because the name box already supplies the label's text.
            panel->addLabel(node, {style, view, workgroup, description});
        }
        break;
    }
    case ModelKind: {
        osg::ref_ptr<ModelNode> node = in3d ? modelNode : modelNode3;
        saved = modelNode.valid();
        if (panel && node.valid()) {
            panel->addModel(node, {name, style, view, workgroup, description});
        }
        break;
    }
    case CircleKind: {
        osg::ref_ptr<CircleNode> node = in3d ? circleNode : circleNode3;
        saved = circleNode.valid();
        if (panel && node.valid()) {
            panel->addCircle(node, {name, style, view, workgroup, description});
        }
        break;
    }
    case EllipseKind: {
        osg::ref_ptr<EllipseNode> node = in3d ? ellipseNode : ellipseNode3;
        saved = ellipseNode.valid();
        if (panel && node.valid()) {
            panel->addEllipse(node, {name, style, view, workgroup, description});
        }
        break;
    }
    case OverlayKind: {
        osg::ref_ptr<ImageOverlay> node = in3d ? overlayNode : overlayNode3;
        saved = overlayNode.valid();
        if (panel && node.valid()) {
            // The picture path takes the place of the style text, which an overlay does not store.
            panel->addImageoverlay(points, node, {imageOverlayUrl, view, workgroup, name, description});
        }
        break;
    }
    case LocalGeometryKind: {
        osg::ref_ptr<LocalGeometryNode> node = in3d ? localNode : localNode3;
        saved = localNode.valid();
        if (panel && node.valid()) {
            panel->addLocalGeometry(points, node, {name, style, view, workgroup, description});
        }
        break;
    }
    case RectangleKind: {
        osg::ref_ptr<RectangleNode> node = in3d ? rectangleNode : rectangleNode3;
        saved = rectangleNode.valid();
        if (panel && node.valid()) {
            panel->addRectangle(node, {name, style, view, workgroup, description});
        }
        break;
    }
    default:
        break;
    }
    if (panel) {
        const int after = panel->getAnnotationNumber();
        if (after > before) {
            // The new element is the last one, at index after - 1: when the number goes from 4 to
            // 5 it is element 4. Undo later looks it up by this configuration and not by its
            // index, which may have shifted by then.
            savedElements.append(panel->annotationConfig(after - 1));
            // The edited element is let go once its replacement has been counted; if the panel
            // adds nothing, the edit stays pending.
            if (editPending) {
                panel->forgetEditedElement();
                editPending = false;
            }
        }
    }
    // A name typed before the first point stays; after a save the next
    // shape gets the next proposed name.
    if (saved) {
        // on_pushButton_Undo_clicked() lowers this counter again, and proposeName() runs after the
        // increase so that it works with the new value.
        ++nameCounter;
        proposeName();
    }
    saveFlag = false;
    return saved;
}
