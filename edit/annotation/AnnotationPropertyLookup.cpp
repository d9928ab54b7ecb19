// Counts, names, node lookups, positions, styles and geometry text of the
// annotation elements, and the property tree of the selected element.
#include "AnnotationProperty.h"

#include "FeatureNodeStruct.h"
#include "PublicProperty.h"

#include "qtvariantproperty.h"
#include <cstdlib>
#include <osgEarth/GeoExtent>
#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/GeoPositionNode>
#include <osgEarthAnnotation/ImageOverlay>

using osgEarth::Config;
using osgEarth::GeoPoint;
using osgEarth::SpatialReference;

namespace {

// The reference of an element's coordinates: its "srs", WGS84 without one
// (or for one that does not parse).
const SpatialReference* elementSRS(const Config& element)
{
    const std::string srs = element.value("srs");
    const SpatialReference* out = srs.empty() ? nullptr : SpatialReference::create(srs, "");
    return out ? out : SpatialReference::create("wgs84", "");
}

// Returns the number under the first key that exists, so the order of the keys is their priority.
// Existence decides, not content: if "long" is there but is not a number, the result is 0 and "x"
// is not tried.
double firstNumber(const Config& from, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (from.hasChild(key)) {
            return std::atof(from.value(key).c_str());
        }
    }
    return 0.0;
}

} // namespace

int AnnotationProperty::getAnnotationNumber()
{
    QStringList names;
    return getAnnotationNumber(names);
}

// Counts the elements of the current document. The count comes with the side effects of
// listElements(): names are added and hiddenIndices is rebuilt.
int AnnotationProperty::getAnnotationNumber(QStringList& names)
{
    return listElements(documentConfig().child("annotations"), names);
}

// Defines the numbering that layIndex and the other element numbers follow: only children of a
// known kind count. With the children place, an unknown key and label, the place is 0 and the
// label 1. setAnnotation() counts the same way, and the two must stay in step. Names are appended,
// so the caller should pass an empty list.
int AnnotationProperty::listElements(const Config& block, QStringList& names)
{
    hiddenIndices.clear();
    if (block.empty()) {
        return 0;
    }
    int count = 0;
    for (const Config& child : block.children()) {
        if (!kindNames().contains(QString::fromStdString(child.key()))) {
            continue;
        }
        names.append(getAnnotationName(count, child));
        // Only the exact text "false" hides an element; without the value it counts as visible.
        if (child.value("visible") == "false") {
            hiddenIndices.append(count);
        }
        ++count;
    }
    return count;
}

// Labels and places carry their name in "text", the other kinds in "name". The number is not used,
// which is why restoreEditedElement() can pass -1 for an element that is not in the document.
QString AnnotationProperty::getAnnotationName(int, const Config& element)
{
    const bool text = element.key() == "label" || element.key() == "place";
    return QString::fromUtf8(element.value(text ? "text" : "name").c_str());
}

// Finds the element number of a scene node by comparing first descriptions, not pointers. Gives -2
// without a group or a match, so callers test for a negative value.
int AnnotationProperty::getAnnoLayerIndex(osg::Group* group, osg::Node* node)
{
    if (!group) {
        return -2;
    }
    // The two fallbacks differ on purpose: a searched node without a description becomes "1", a
    // child without one "0". Two undescribed nodes therefore never count as equal, and a null node
    // is handled like an undescribed one.
    auto first = [](const osg::Node* n, const char* fallback) {
        return n && !n->getDescriptions().empty() ? n->getDescriptions()[0] : std::string(fallback);
    };
    const std::string wanted = first(node, "1");
    for (unsigned i = 0; i < group->getNumChildren(); ++i) {
        if (first(group->getChild(i), "0") == wanted) {
            return int(i);
        }
    }
    // Only if no direct child matches is the level below searched. The result is still the number
    // of the outer child: a node found inside child 3 gives 3.
    for (unsigned i = 0; i < group->getNumChildren(); ++i) {
        const osg::Group* child = group->getChild(i)->asGroup();
        if (!child) {
            continue;
        }
        for (unsigned j = 0; j < child->getNumChildren(); ++j) {
            if (first(child->getChild(j), "0") == wanted) {
                return int(i);
            }
        }
    }
    return -2;
}

// The centre of a node in the coordinates the node itself holds. Overlays and features have no
// height here and give 0. A null or unknown node gives the zero vector, which cannot be told from
// a real position at 0, 0, 0.
osg::Vec3d AnnotationProperty::getCenter(osg::Node* node)
{
    using namespace osgEarth::Annotation;
    if (auto* place = dynamic_cast<GeoPositionNode*>(node)) {
        const GeoPoint& p = place->getPosition();
        return osg::Vec3d(p.x(), p.y(), p.z());
    }
    if (auto* overlay = dynamic_cast<ImageOverlay*>(node)) {
        const osg::Vec2d c = overlay->getCenter();
        return osg::Vec3d(c.x(), c.y(), 0.0);
    }
    if (auto* feature = dynamic_cast<FeatureNode*>(node)) {
        if (feature->getFeature()) {
            double x = 0.0;
            double y = 0.0;
            // The centre is that of the feature's bounding extent, not of its vertices. When none
            // can be given, the function falls through to the zero vector.
            if (feature->getFeature()->getExtent().getCentroid(x, y)) {
                return osg::Vec3d(x, y, 0.0);
            }
        }
    }
    return osg::Vec3d();
}

// The mean height of the vertices of a line or polygon; other geometry gives 0. "LINESTRING(0 0
// 10,1 1 30)" gives 40 / 2 = 20.
double AnnotationProperty::getAnnotationHeight(Config element)
{
    QString wkt = QString::fromStdString(element.value("geometry"));
    QString word;
    if (wkt.contains(QLatin1String("LINESTRING"))) {
        word = QStringLiteral("LINESTRING");
    } else if (wkt.contains(QLatin1String("POLYGON"))) {
        word = QStringLiteral("POLYGON");
    } else {
        return 0.0;
    }
    wkt.remove(word).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QStringList vertices = wkt.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Keeps the division at the end away from zero when the geometry holds a keyword but no
    // vertices.
    if (vertices.isEmpty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (const QString& vertex : vertices) {
        const QStringList numbers = vertex.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A vertex without a third number adds nothing to the sum but still counts in the
        // division, as if its height were 0.
        if (numbers.size() == 3) {
            sum += numbers[2].toDouble();
        }
    }
    return sum / vertices.size();
}

osg::Vec3d AnnotationProperty::pointText(const Config& element)
{
    // The keys may lie in a "position" child or on the element itself. Each coordinate picks its
    // key separately, so long=116 with y=40 reads as 116, 40, 0.
    const Config from = element.hasChild("position") ? element.child("position") : element;
    return osg::Vec3d(firstNumber(from, {"long", "x"}), firstNumber(from, {"lat", "y"}),
                      firstNumber(from, {"alt", "z", "hat"}));
}

// The element's position, passed through change3dTo2d() and labelled with the reference of the
// given map. The coordinates are not converted from an "srs" of the element; without a map the
// reference is null.
GeoPoint AnnotationProperty::getCurPosition(Config element, osg::ref_ptr<osgEarth::MapNode> mapNode, bool is3d)
{
    const osg::Vec3d p = change3dTo2d(pointText(element), is3d);
    return GeoPoint(mapNode.valid() ? mapNode->getMapSRS() : nullptr, p);
}

QString AnnotationProperty::getCurrntAnnoStyle(int index)
{
    QString style = QString::fromUtf8(getLayConfig(index).value("style").c_str()).trimmed();
    // Works on the string in place, so it must come before the return.
    replaceSpace(style);
    return style;
}

// Reads vertices from geometry text without a real WKT parser: the keyword and all brackets are
// removed, then commas part the vertices and spaces the numbers. "POLYGON((1 2 3,4 5))" with the
// word POLYGON gives 1, 2, 3 and 4, 5, 0. Since the brackets are gone, ring borders are not kept.
std::vector<osg::Vec3d> AnnotationProperty::parseVertices(QString wkt, const QString& typeWord)
{
    std::vector<osg::Vec3d> out;
    if (!typeWord.isEmpty()) {
        wkt.remove(typeWord);
    }
    wkt.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    for (const QString& vertex : wkt.split(QLatin1Char(','))) {
        const QStringList n = vertex.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Drops empty pieces, such as the single one that an empty text yields, so empty geometry
        // gives an empty list.
        if (n.size() < 2) {
            continue;
        }
        out.emplace_back(n[0].toDouble(), n[1].toDouble(), n.size() == 3 ? n[2].toDouble() : 0.0);
    }
    return out;
}

// The stored vertices as points of the 2D or 3D map. The map's reference is only attached to the
// numbers; it is null when that view has no map.
std::vector<GeoPoint> AnnotationProperty::getListGeoPoint(QString wkt, QString typeWord, bool is3d)
{
    std::vector<GeoPoint> out;
    osgEarth::MapNode* node = is3d ? mapNode3d.get() : mapNode2d.get();
    const SpatialReference* srs = node ? node->getMapSRS() : nullptr;
    for (const osg::Vec3d& p : parseVertices(wkt, typeWord)) {
        out.emplace_back(srs, change3dTo2d(p, is3d));
    }
    return out;
}

std::vector<osg::Vec3d> AnnotationProperty::getListVec3d(QString wkt, QString typeWord, int is3d)
{
    std::vector<osg::Vec3d> out;
    for (const GeoPoint& p : getListGeoPoint(wkt, typeWord, is3d != 0)) {
        out.emplace_back(p.x(), p.y(), p.z());
    }
    return out;
}

// The outline points of the selected military line, set to the height of the 3D map. It works from
// currentElement, so an element must have been selected before. Anything that is not a line
// feature with a military type gives an empty list.
std::vector<osg::Vec3d> AnnotationProperty::getPathCurrentPoints()
{
    std::vector<osg::Vec3d> out;
    const QString wkt = QString::fromStdString(currentElement.value("geometry"));
    if (currentElement.key() != "feature" || !wkt.contains(QLatin1String("LINESTRING"))) {
        return out;
    }
    std::vector<osg::Vec3d> points = getListVec3d(wkt, QStringLiteral("LINESTRING"), 1);
    const std::string type = currentElement.value("militarytype");
    if (type.empty()) {
        return out;
    }
    // Kept as text until atof() below; -1 tells getTypePoints() that the element stores no width.
    const std::string width =
        currentElement.hasChild("doublelinewidth") ? currentElement.value("doublelinewidth") : "-1";
    const SpatialReference* srs = mapNode3d.valid() ? mapNode3d->getMapSRS() : nullptr;
    // The stored vertices are only control points. getTypePoints() turns them into the outline
    // first, and the height is then looked up for each outline point, not for the control points.
    for (const osg::Vec3d& p : FeatureNodeStruct::getTypePoints(points, type, std::atof(width.c_str()))) {
        const GeoPoint grounded = FeatureNodeStruct::getHeightGeoPoint(GeoPoint(srs, p), mapNode3d.get());
        out.emplace_back(grounded.x(), grounded.y(), grounded.z());
    }
    return out;
}

GeoPoint AnnotationProperty::getPointInfo(Config element, QString& text)
{
    // A place may keep its position keys on itself instead of a "position"
    // child; both read as the node factory reads them.
    text = QString::fromUtf8(element.value("text").c_str());
    const osg::Vec3d p = pointText(element);
    const Config position = element.hasChild("position") ? element.child("position") : element;
    // The reference written beside the coordinates wins over the one on the element. The holder
    // then carries just that one value, so that elementSRS() can apply its WGS84 fallback.
    const std::string srs = position.hasChild("srs") ? position.value("srs") : element.value("srs");
    Config holder;
    if (!srs.empty()) {
        holder.add("srs", srs);
    }
    return GeoPoint(elementSRS(holder), p.x(), p.y(), p.z());
}

// Returns the vertices of a feature for export and reports through kind what they form: 0 for a
// line, 1 for a polygon. For other geometry kind is not touched, so the caller has to preset it,
// as collectShapes() does with -1.
QList<GeoPoint> AnnotationProperty::getPointListInfo(Config element, QString& name, int& kind)
{
    QList<GeoPoint> out;
    name = QString::fromUtf8(element.value("name").c_str());
    const QString wkt = QString::fromStdString(element.value("geometry"));
    QString word;
    if (wkt.contains(QLatin1String("LINESTRING"))) {
        word = QStringLiteral("LINESTRING");
        kind = 0;
    } else if (wkt.contains(QLatin1String("POLYGON"))) {
        word = QStringLiteral("POLYGON");
        kind = 1;
    }
    const SpatialReference* srs = elementSRS(element);
    std::vector<osg::Vec3d> points = parseVertices(wkt, word);
    const std::string type = element.value("militarytype");
    // For a military type the control points are replaced by the outline made from them, so the
    // exported file shows the drawn shape.
    if (!type.empty()) {
        const std::string width = element.hasChild("doublelinewidth") ? element.value("doublelinewidth") : "-1";
        points = FeatureNodeStruct::getTypePoints(points, type, std::atof(width.c_str()));
    }
    for (const osg::Vec3d& p : points) {
        out.append(GeoPoint(srs, p.x(), p.y(), p.z()));
    }
    return out;
}

// The counterpart of parseVertices(): one point 1.5, 2, 0 as LINESTRING becomes "LINESTRING(1.5 2
// 0)". Any word other than the two known ones gives the bare list of vertices.
QString AnnotationProperty::geometryText(const std::vector<osg::Vec3d>& points, const QString& typeWord)
{
    QStringList vertices;
    for (const osg::Vec3d& p : points) {
        // Fifteen significant digits leave twelve decimals for a longitude of three digits, where
        // the default of six would leave three. The height is always written, so every vertex
        // reads back with three numbers.
        vertices << QString::number(p.x(), 'g', 15) + QLatin1Char(' ') + QString::number(p.y(), 'g', 15) +
                        QLatin1Char(' ') + QString::number(p.z(), 'g', 15);
    }
    const QString list = vertices.join(QLatin1Char(','));
    if (typeWord == QLatin1String("LINESTRING")) {
        return QStringLiteral("LINESTRING(") + list + QLatin1Char(')');
    }
    if (typeWord == QLatin1String("POLYGON")) {
        return QStringLiteral("POLYGON((") + list + QStringLiteral("))");
    }
    return list;
}

void AnnotationProperty::setCurGeometry(Config& element, std::vector<osg::Vec3d> points, QString typeWord)
{
    // add() appends a child and does not replace one, so the old geometry has to go first or the
    // element would hold two.
    element.remove("geometry");
    element.add("geometry", geometryText(points, typeWord).toStdString());
}

void AnnotationProperty::setCurGeometry(Config& element, std::vector<osg::Vec3d> points)
{
    // The kind of geometry is taken from the old text, so it must be read before the other
    // overload removes that text.
    const std::string wkt = element.value("geometry");
    QString word;
    if (wkt.find("POLYGON") != std::string::npos) {
        word = QStringLiteral("POLYGON");
    } else if (wkt.find("LINESTRING") != std::string::npos) {
        word = QStringLiteral("LINESTRING");
    }
    setCurGeometry(element, points, word);
}

// Works out the geometry an element would have after a new rotation angle or scale, and returns it
// as text. Only a local copy is changed, not the document. An element without a military type
// gives an empty string, which setGeometryProperty() takes as nothing to do.
std::string AnnotationProperty::getGeometryVal(double value, int index, QString key)
{
    Config element = getLayConfig(index);
    const std::string type = element.value("militarytype");
    if (type.empty()) {
        return std::string();
    }
    // The stored control points (the outline is made from them for display).
    const QString wkt = QString::fromStdString(element.value("geometry"));
    const QString word =
        wkt.contains(QLatin1String("LINESTRING")) ? QStringLiteral("LINESTRING") : QStringLiteral("POLYGON");
    std::vector<osg::Vec3d> points = parseVertices(wkt, word);
    // The stored points already include the old value, so only the change is applied. From 30 to
    // 45 degrees the points turn by 15; from scale 2 to 3 they grow by 1.5. A missing old value
    // reads as 0.
    const double old = std::atof(element.value(key.toStdString()).c_str());
    if (key == QLatin1String("rotation_angle")) {
        FeatureNodeStruct::setRotatePoints(value - old, type, points);
    } else if (key == QLatin1String("scale")) {
        // With an old scale of zero or none at all a division is not possible, so the new value
        // itself is the factor.
        FeatureNodeStruct::setScalePoints(old > 1e-8 ? value / old : value, type, points);
    }
    setCurGeometry(element, points);
    return element.value("geometry");
}

void AnnotationProperty::setGeometryProperty(double value, int index, QString path, QString key)
{
    const std::string wkt = getGeometryVal(value, index, key);
    if (wkt.empty()) {
        return;
    }
    // Builds the name of the sibling item that holds the geometry. A path ending in "scale" with
    // index 3 first ends in "scale@3" and after the replacement in "geometry@3".
    QString target = path + QLatin1Char('@') + QString::number(index);
    target.replace(key, QStringLiteral("geometry"));
    const QMap<QString, QtVariantProperty*> items = getQtVariantPropertys();
    // value() gives null for a name that is not in the tree, and then nothing is changed.
    if (QtVariantProperty* item = items.value(target)) {
        // The value change writes the geometry into the document before the
        // rotation or scale value itself is written.
        item->setValue(QString::fromStdString(wkt));
    }
}

// Rebuilds the property tree for the element that layIndex points to. If no element has that
// number, the loop runs out and the present tree stays as it is.
void AnnotationProperty::setAnnotation()
{
    const Config block = documentConfig().child("annotations");
    if (block.empty()) {
        return;
    }
    int i = 0;
    for (const Config& element : block.children()) {
        if (!kindNames().contains(QString::fromStdString(element.key()))) {
            continue;
        }
        if (i == layIndex) {
            // The old tree is released before rootProperty is overwritten, while the pointer still
            // refers to it. The new root must exist before setAnnotationLayer(), which hangs the
            // element's property below it.
            releaseTree();
            rootProperty = PublicProperty::setPropertyName(QStringLiteral("markerlist-"), variantManager, i, QString());
            registerRoot(rootProperty);
            setAnnotationLayer(i, element);
            // The number is unique, so the remaining elements need no look.
            return;
        }
        ++i;
    }
}

// Builds the property of one element and fills it from the table for its kind; for a circle the
// prefix is "circle+". It needs rootProperty to be set, so it is called from setAnnotation() after
// the root is made.
void AnnotationProperty::setAnnotationLayer(int index, Config element)
{
    const QString kind = QString::fromStdString(element.key());
    QtProperty* property = PublicProperty::setPropertyName(kind, variantManager, index, QStringLiteral("*"));
    registerRoot(property);
    layerKey = QStringLiteral("annotations");
    const PropertyMaps table = getPropertyMaps(QStringLiteral("annotations"), kind + QLatin1Char('+'));
    setKeyNode(index, element, property, kind + QLatin1Char('+'), kind, table, QStringLiteral("annotations+"));
    rootProperty->addSubProperty(property);
    // Read again from the document by number, so that getPathCurrentPoints() and the attribute
    // dialog start from the stored state.
    currentElement = getLayConfig(index);
}
