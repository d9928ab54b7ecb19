// The element writers: a drawn node (or control points) and its form values
// become one more element of the "annotations" block, with its tree item and
// its nodes in both views.
#include "AnnotationProperty.h"

#include "SceneDock.h"

#include <osgEarthAnnotation/CircleNode>
#include <osgEarthAnnotation/EllipseNode>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/ImageOverlay>
#include <osgEarthAnnotation/LabelNode>
#include <osgEarthAnnotation/LocalGeometryNode>
#include <osgEarthAnnotation/ModelNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthAnnotation/RectangleNode>
#include <osgEarthSymbology/Geometry>

using osgEarth::Config;

namespace {

// Fallback styles: a writer passes one of these to storeElement, which uses it when the style in
// the value list is empty. Ellipses and rectangles share shapeStyle.
const char* const placeStyle = "altitude-clamping:terrain;text-declutter:false;text-size:25;";
const char* const labelStyle = "text-fill:#0f57ff;text-size:25;text-align:center-center;";
const char* const modelStyle = "model:\"/model/trees1.osgb.45.scale\";model-scale: auto;";
const char* const circleStyle =
    "stroke:#ffffff;stroke-width:2px;altitude-clamping:terrain-gpu;altitude-binding:vertex;";
const char* const shapeStyle = "fill:#ff00ff7f;stroke:#ffffff;";
const char* const localStyle = "fill:#00ff00;stroke:#ffff00;stroke-width:2px;render-lighting:false;";
const char* const lineStyle =
    "stroke:#0f57ff;stroke-width:3px;stroke-tessellation-segments:12;altitude-clamping:terrain-gpu;";
const char* const polyStyle = "fill:#00ffff;stroke:#0f57ff;stroke-width:3px;altitude-clamping:terrain-drape;";

// A key written by removing any earlier value and appending the new one.
void put(Config& element, const char* key, const QString& value)
{
    // Config::add appends a child and does not replace one, so without the remove a key already
    // written by the node's getConfig would stand twice in the element. An empty value still
    // writes the key, with empty text.
    element.remove(key);
    element.add(key, value.toUtf8().toStdString());
}

// An empty value leaves the element untouched, so whatever the node's own getConfig wrote under
// that key survives.
void putIfGiven(Config& element, const char* key, const QString& value)
{
    if (!value.isEmpty()) {
        put(element, key, value);
    }
}

bool isDoubleLine(const QString& type)
{
    return type == QLatin1String("double_poly_area") || type == QLatin1String("double_polyline") ||
           type == QLatin1String("double_curve") || type == QLatin1String("double_curve_area");
}

// Values of a name-first list (model, circle, ellipse, rectangle, local geometry).
struct NamedValues
{
    // Positions are the contract with the callers, and QStringList::value gives an empty string
    // past the end: a list of "A", "", "3d" sets name and view and leaves the other three fields
    // empty.
    QString name, style, view, workgroup, description;
    explicit NamedValues(const QStringList& v)
        : name(v.value(0)), style(v.value(1)), view(v.value(2)), workgroup(v.value(3)), description(v.value(4))
    {
    }
};

// Values of a line or polygon list.
struct LineValues
{
    // Type and width sit between name and style, so style is value 3 here and value 1 in
    // NamedValues; the two list layouts cannot be exchanged.
    QString name, type, width, style, view, workgroup, description;
    explicit LineValues(const QStringList& v)
        : name(v.value(0)), type(v.value(1)), width(v.value(2)), style(v.value(3)), view(v.value(4)),
          workgroup(v.value(5)), description(v.value(6))
    {
    }
};

} // namespace

// Shared last step of the writers that start from a node: settles the style block, adds the
// element, adds the tree item, then refreshes the scene. The Config arrives by value, so the
// caller's copy stays as it was.
void AnnotationProperty::storeElement(Config element, const QString& style, const QString& defaultStyle,
                                      bool writeStyle, const QString& name, const QString& workgroup, bool changeMap)
{
    // With writeStyle false both style arguments are ignored and the element keeps the style block
    // it came with.
    if (writeStyle) {
        updataStyle(element, style.isEmpty() ? defaultStyle : style);
    }
    // Must be read before addAnnotationLayer, which creates the groups for the first element; read
    // afterwards it would be true then too, and the first element would be built twice.
    const bool built = annoGroup3d.valid();
    addAnnotationLayer(element);
    if (sceneWidget) {
        // The count is read after the add step: when it gives 5, the tree item gets index 4.
        sceneWidget->addNode(name, category, workgroup, getLayerCount() - 1);
    }
    // The first element built the groups in the add step; later ones rebuild.
    if (built && changeMap) {
        setTagNode(nullptr, nullptr, QStringList());
    } else if (built) {
        addAnnotationToRoot();
    }
}

// Value order is style, view, workgroup, name, description, so the name comes fourth and not first
// as in NamedValues. A null node stores nothing.
void AnnotationProperty::addMarker(osg::ref_ptr<osgEarth::Annotation::PlaceNode> node, std::string icon,
                                   QStringList values)
{
    const QString style = values.value(0), view = values.value(1), workgroup = values.value(2), name = values.value(3),
                  description = values.value(4);
    if (!node.valid()) {
        return;
    }
    Config element = node->getConfig();
    put(element, "text", name);
    put(element, "is2d3d", view);
    // Removed separately because putIfGiven does nothing on an empty icon and would leave the one
    // from the node's config in place.
    element.remove("icon");
    putIfGiven(element, "icon", QString::fromStdString(icon));
    put(element, "militarytype", QStringLiteral("place"));
    putIfGiven(element, "workgroup", workgroup);
    putIfGiven(element, "description", description);
    storeElement(element, style, QLatin1String(placeStyle), true, name, workgroup, true);
}

// Stores one element per node, all with the same name, icon and other values; null entries drop
// out in the single-node overload. The caller must hold a reference to each node, since the
// temporary ref_ptr deletes an otherwise unreferenced one on release.
void AnnotationProperty::addMarker(std::vector<osgEarth::Annotation::PlaceNode*> nodes, std::string icon,
                                   QStringList values)
{
    for (osgEarth::Annotation::PlaceNode* node : nodes) {
        addMarker(osg::ref_ptr<osgEarth::Annotation::PlaceNode>(node), icon, values);
    }
}

// The list carries no name: the node's own text becomes both the "text" key and the name of the
// tree item.
void AnnotationProperty::addLabel(osg::ref_ptr<osgEarth::Annotation::LabelNode> node, QStringList values)
{
    const QString style = values.value(0), view = values.value(1), workgroup = values.value(2),
                  description = values.value(3);
    if (!node.valid()) {
        return;
    }
    Config element = node->getConfig();
    const QString text = QString::fromStdString(node->getText());
    put(element, "text", text);
    put(element, "is2d3d", view);
    put(element, "militarytype", QStringLiteral("label"));
    putIfGiven(element, "workgroup", workgroup);
    putIfGiven(element, "description", description);
    // Only a node whose style holds a symbol gets the style block; otherwise
    // the node's own block stays.
    storeElement(element, style, QLatin1String(labelStyle), !node->getStyle().empty(), text, workgroup, true);
}

void AnnotationProperty::addModel(osg::ref_ptr<osgEarth::Annotation::ModelNode> node, QStringList values)
{
    const NamedValues v(values);
    if (!node.valid()) {
        return;
    }
    Config element = node->getConfig();
    put(element, "name", v.name);
    put(element, "is2d3d", v.view);
    put(element, "militarytype", QStringLiteral("model"));
    putIfGiven(element, "workgroup", v.workgroup);
    putIfGiven(element, "description", v.description);
    storeElement(element, v.style, QLatin1String(modelStyle), true, v.name, v.workgroup, true);
}

namespace {
// The keys of the plain shape writers (circle, ellipse, rectangle, local geometry).
Config shapeElement(Config element, const NamedValues& v)
{
    // Name and view are written even when empty, workgroup and description only when given. The
    // element is a copy, returned so that it can go straight into storeElement.
    put(element, "name", v.name);
    put(element, "is2d3d", v.view);
    putIfGiven(element, "workgroup", v.workgroup);
    putIfGiven(element, "description", v.description);
    return element;
}
} // namespace

void AnnotationProperty::addCircle(osg::ref_ptr<osgEarth::Annotation::CircleNode> node, QStringList values)
{
    const NamedValues v(values);
    if (node.valid()) {
        storeElement(shapeElement(node->getConfig(), v), v.style, QLatin1String(circleStyle), true, v.name, v.workgroup,
                     true);
    }
}

void AnnotationProperty::addEllipse(osg::ref_ptr<osgEarth::Annotation::EllipseNode> node, QStringList values)
{
    const NamedValues v(values);
    if (node.valid()) {
        storeElement(shapeElement(node->getConfig(), v), v.style, QLatin1String(shapeStyle), true, v.name, v.workgroup,
                     true);
    }
}

void AnnotationProperty::addRectangle(osg::ref_ptr<osgEarth::Annotation::RectangleNode> node, QStringList values)
{
    const NamedValues v(values);
    if (node.valid()) {
        storeElement(shapeElement(node->getConfig(), v), v.style, QLatin1String(shapeStyle), true, v.name, v.workgroup,
                     true);
    }
}

// The point list is left unnamed because it is not used; the element is made from the node's
// getConfig and the form values.
void AnnotationProperty::addLocalGeometry(std::vector<osg::Vec3d>,
                                          osg::ref_ptr<osgEarth::Annotation::LocalGeometryNode> node,
                                          QStringList values)
{
    const NamedValues v(values);
    if (node.valid()) {
        storeElement(shapeElement(node->getConfig(), v), v.style, QLatin1String(localStyle), true, v.name, v.workgroup,
                     true);
    }
}

// The first value is the picture's url where a marker list has its style; the other four positions
// match addMarker.
void AnnotationProperty::addImageoverlay(std::vector<osg::Vec3d> points,
                                         osg::ref_ptr<osgEarth::Annotation::ImageOverlay> node, QStringList values)
{
    const QString url = values.value(0), view = values.value(1), workgroup = values.value(2), name = values.value(3),
                  description = values.value(4);
    if (!node.valid()) {
        return;
    }
    Config element = node->getConfig();
    put(element, "name", name);
    put(element, "url", url);
    put(element, "is2d3d", view);
    putIfGiven(element, "workgroup", workgroup);
    putIfGiven(element, "description", description);
    setCurGeometry(element, points, QStringLiteral("POLYGON"));
    // With writeStyle false the two empty strings have no effect, and changeMap false sends the
    // refresh through addAnnotationToRoot instead of setTagNode.
    storeElement(element, QString(), QString(), false, name, workgroup, false);
}

namespace {
// The keys of a line or polygon element after its name.
void lineKeys(Config& element, const LineValues& v)
{
    put(element, "srs", QStringLiteral("wgs84"));
    put(element, "is2d3d", v.view);
    put(element, "geointerp", QStringLiteral("rhumbline"));
    put(element, "militarytype", v.type);
    // For any other type the width value is dropped.
    if (isDoubleLine(v.type)) {
        put(element, "doublelinewidth", v.width);
    }
    putIfGiven(element, "workgroup", v.workgroup);
}
} // namespace

void AnnotationProperty::addLine(std::vector<osg::Vec3d> points, osg::ref_ptr<osgEarth::Annotation::FeatureNode> node,
                                 QStringList values)
{
    const LineValues v(values);
    // Each test guards the next dereference. The cast gives null for a missing geometry as well as
    // for another geometry type, so a polygon node passed here stores nothing.
    if (!node.valid() || !node->getFeature() ||
        !dynamic_cast<osgEarth::Symbology::LineString*>(node->getFeature()->getGeometry())) {
        return;
    }
    Config element = node->getConfig();
    put(element, "name", v.name);
    lineKeys(element, v);
    putIfGiven(element, "description", v.description);
    setCurGeometry(element, points, QStringLiteral("LINESTRING"));
    storeElement(element, v.style, QLatin1String(lineStyle), true, v.name, v.workgroup, true);
}

void AnnotationProperty::addPoly(std::vector<osg::Vec3d> points, osg::ref_ptr<osgEarth::Annotation::FeatureNode> node,
                                 QStringList values)
{
    const LineValues v(values);
    if (!node.valid() || !node->getFeature() ||
        !dynamic_cast<osgEarth::Symbology::Polygon*>(node->getFeature()->getGeometry())) {
        return;
    }
    Config element = node->getConfig();
    put(element, "name", v.name);
    lineKeys(element, v);
    putIfGiven(element, "description", v.description);
    setCurGeometry(element, points, QStringLiteral("POLYGON"));
    storeElement(element, v.style, QLatin1String(polyStyle), true, v.name, v.workgroup, true);
}

// Works from control points alone: with no node to supply a config, the element starts as an empty
// "feature" and gets a fixed ID. The geometry is a LINESTRING whatever the type value says.
void AnnotationProperty::addAutoLine(std::vector<osg::Vec3d> points, QStringList values)
{
    const LineValues v(values);
    Config element("feature");
    put(element, "name", v.name);
    put(element, "ID", QStringLiteral("1"));
    lineKeys(element, v);
    setCurGeometry(element, points, QStringLiteral("LINESTRING"));
    updataStyle(element, v.style.isEmpty() ? QLatin1String(lineStyle) : v.style);
    addAnnotationLayer(element);
    if (sceneWidget) {
        sceneWidget->addNode(v.name, category, v.workgroup, getLayerCount() - 1);
    }
    // Runs for the first element too, whereas storeElement leaves out the refresh when the add
    // step has just built the groups.
    addAnnotationToRoot();
}
