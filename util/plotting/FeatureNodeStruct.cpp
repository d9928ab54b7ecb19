/*
 * Turns a symbol's control points into its drawn outline, and moves those control points when the
 * symbol is turned or scaled. getGeomConf parses WKT text into control points and hands them to
 * getTypePoints, which projects degrees to Mercator metres, lets buildOutline pick a ZRShape
 * builder by key, projects the result back and gives the vertices altitudes. Turning and scaling
 * work directly in degrees about the point from getCenterGeo. No state is kept between calls.
 * Altitudes come last because they are matched by position in degrees.
 */
#include "FeatureNodeStruct.h"

#include "ZRMath.h"
#include "ZRShape.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const double kPi = 3.141592653589793;
// Projected x of longitude 180 in metres, so half the width of the map and not the radius of the
// sphere; one degree of longitude is this divided by 180, about 111319.49.
const double kMercatorRadius = 20037508.34;

using Points = std::vector<ZRPoint>;

// Builds the outline of `key` from projected control points; false when the
// key names no builder.
bool buildOutline(const std::string& key, const Points& p, double width, Points& out)
{
    // Keys are compared exactly as spelled here, and a key missing from the chain gets no outline.
    // Only the double-line builders receive the width.
    if (key == "arc_line") {
        out = ZRShape::creatArc(p);
    } else if (key == "curve") {
        out = ZRShape::creatCurve(p);
    } else if (key == "sector_search") {
        out = ZRShape::creatSectorSearch(p);
    } else if (key == "parallel_search") {
        out = ZRShape::creatParallelSearch(p);
    } else if (key == "arrow_straight_line") {
        out = ZRShape::creatStraightArrow(p, true);
    } else if (key == "rect_line") {
        out = ZRShape::creatRectangle(p, false);
    } else if (key == "circle_line") {
        out = ZRShape::creatCircle(p, false, true);
    } else if (key == "ellipse_line") {
        out = ZRShape::creatEllipse(p, false);
    } else if (key == "lune_line") {
        out = ZRShape::creatLune(p, false);
    } else if (key == "sector_line") {
        out = ZRShape::creatSector(p, false);
    } else if (key == "polygon_line") {
        out = ZRShape::creatPolygon(p, false);
    } else if (key == "freehand_polygon") {
        out = ZRShape::creatFreehandPolygon(p, false);
    } else if (key == "curve_close_line") {
        out = ZRShape::creatClosedCurve(p, false);
    } else if (key == "gather_place") {
        out = ZRShape::creatGatheringPlace(p, false);
    } else if (key == "arraw_fine_line") {
        out = ZRShape::creatFineArrow(p, false);
    } else if (key == "arraw_assault_direction") {
        out = ZRShape::creatAssaultDirection(p, false);
    } else if (key == "arraw_attack") {
        out = ZRShape::creatAttackArrow(p, false);
    } else if (key == "arraw_attack_tailled") {
        out = ZRShape::creatTailedAttackArrow(p, false);
    } else if (key == "arraw_squad_cambat") {
        out = ZRShape::creatSquadCombat(p, false);
    } else if (key == "arraw_tailed_squad_cambat") {
        out = ZRShape::creatTailedSquadCombat(p, false);
    } else if (key == "double_arraw") {
        out = ZRShape::creatDoubleArrow(p, false);
    } else if (key == "three_arrow_line") {
        out = ZRShape::creatThreeArrow(p, false);
    } else if (key == "rect_area" || key == "imageoverlay") {
        // An image overlay takes the outline of a rectangle area, so a change to this call affects
        // both.
        out = ZRShape::creatRectangle(p, true);
    } else if (key == "circle_area") {
        out = ZRShape::creatCircle(p, true, true);
    } else if (key == "ellipse_area") {
        out = ZRShape::creatEllipse(p, true);
    } else if (key == "lune_area") {
        out = ZRShape::creatLune(p, true);
    } else if (key == "sector_area") {
        out = ZRShape::creatSector(p, true);
    } else if (key == "polygon_area") {
        out = ZRShape::creatPolygon(p, true);
    } else if (key == "freehand_area") {
        out = ZRShape::creatFreehandPolygon(p, true);
    } else if (key == "curve_close_area") {
        out = ZRShape::creatClosedCurve(p, true);
    } else if (key == "gather_area") {
        out = ZRShape::creatGatheringPlace(p, true);
    } else if (key == "arraw_fine_area") {
        out = ZRShape::creatFineArrow(p, true);
    } else if (key == "arraw_assault_direction_area") {
        out = ZRShape::creatAssaultDirection(p, true);
    } else if (key == "arraw_attack_area") {
        out = ZRShape::creatAttackArrow(p, true);
    } else if (key == "arraw_attack_tailled_area") {
        out = ZRShape::creatTailedAttackArrow(p, true);
    } else if (key == "arraw_squad_cambat_area") {
        out = ZRShape::creatSquadCombat(p, true);
    } else if (key == "arraw_tailed_squad_cambat_area") {
        out = ZRShape::creatTailedSquadCombat(p, true);
    } else if (key == "double_arraw_area") {
        out = ZRShape::creatDoubleArrow(p, true);
    } else if (key == "three_arrow_area") {
        out = ZRShape::creatThreeArrow(p, true);
    } else if (key == "double_polyline" || key == "double_poly_area") {
        // The line key and the area key share one outline; the width goes to the builder as it
        // came, negative values included.
        out = ZRShape::creatDoubleLine(p, width);
    } else if (key == "double_curve" || key == "double_curve_area") {
        out = ZRShape::creatDoubleCurve(p, width);
    } else if (key == "custom_line") {
        out = ZRShape::creatCustomLine(p);
    } else {
        // The output list is untouched on this path, so the caller can go on with its control
        // points.
        return false;
    }
    return true;
}

bool allFinite(const Points& points)
{
    // An empty list passes, which is why getTypePoints asks for emptiness as well.
    for (const ZRPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return false;
        }
    }
    return true;
}

// Symbols drawn level at the highest control altitude.
bool isLevelKey(const std::string& key)
{
    return key == "circle_line" || key == "circle_area" || key == "ellipse_line" || key == "ellipse_area" ||
           key == "lune_line" || key == "lune_area" || key == "double_polyline" || key == "double_poly_area" ||
           key == "double_curve" || key == "double_curve_area" || key == "sector_search";
}

double mercatorY(double latitude)
{
    // The logarithm gives radians; dividing by pi / 180 makes degrees, and the last factor makes
    // metres. Latitude 45: tan(67.5 degrees) = 2.41421, its logarithm 0.881374 is 50.499 degrees,
    // about 5621521 m.
    return std::log(std::tan((latitude + 90) * kPi / 360)) / 0.017453292519943295 * kMercatorRadius / 180;
}

osg::Vec3d meanCentre(const std::vector<osg::Vec3d>& points)
{
    // Without this test the division below would be 0 / 0 and give NaN.
    if (points.empty()) {
        return osg::Vec3d();
    }
    double x = 0.0;
    double y = 0.0;
    for (const osg::Vec3d& p : points) {
        x += p.x();
        y += p.y();
    }
    return osg::Vec3d(x / points.size(), y / points.size(), 0.0);
}

} // namespace

// The working list starts as the control points without altitude and is replaced only by an
// outline that is finite and not empty. An unknown key, a single control point or degenerate
// geometry therefore all end the same way: the control points come back, with consecutive repeats
// dropped and altitudes assigned.
std::vector<osg::Vec3d> FeatureNodeStruct::getTypePoints(std::vector<osg::Vec3d>& controlPoints, std::string key,
                                                         double doubleLineWidth)
{
    Points points = ListVec3d2ListPoint(controlPoints);
    if (points.empty()) {
        return {};
    }
    if (controlPoints.size() >= 2) {
        // These two leave before any projection, so repeated clicks and exact altitudes survive. A
        // single point does not get here and takes the common path at the end.
        if (key == "polyline" || key == "freehand_line") {
            return controlPoints;
        }
        Points outline;
        // The builders get Mercator metres because that projection keeps angles; built in plain
        // degrees, right angles and small circles would be distorted away from the equator.
        if (buildOutline(key, ListPointLonLat2Mercator(points), doubleLineWidth, outline)) {
            outline = ListPointMercator2LonLat(outline);
            // A point clicked twice in a row (the press of the double click
            // that ends a drawing lands on the last click) gives a segment
            // without direction: the outline is built again from the points
            // without such repeats.
            const Points distinct = removeRePointListPoint(points);
            // The second build runs only if dropping repeats changed something and two points
            // remain. Clicks A, B, C, C are four points but three distinct ones, so the builder is
            // asked again with A, B, C.
            if (!allFinite(outline) && distinct.size() >= 2 && distinct.size() < points.size() &&
                buildOutline(key, ListPointLonLat2Mercator(distinct), doubleLineWidth, outline)) {
                outline = ListPointMercator2LonLat(outline);
            }
            // Degenerate control points (collinear where a circle is needed)
            // leave the outline undefined; the symbol then shows its control
            // points rather than coordinates that are no numbers.
            if (allFinite(outline) && !outline.empty()) {
                points = outline;
            }
        }
    }
    // Repeats go before altitudes are assigned, since getVec3dVector spreads heights by vertex
    // index and a doubled vertex would count as a step.
    points = removeRePointListPoint(points);
    return getVec3dVector(key, points, controlPoints);
}

// The centre follows from how a symbol is defined: its first control point for circles, ellipses
// and sectors, the middle between the first point and the one from getVerticalPoint for
// rectangles, the centre of the circle through three points for arcs and lunes, and the mean for
// other keys. It is computed from the raw degrees, not from projected points.
osg::Vec3d FeatureNodeStruct::getCenterGeo(std::string key, std::vector<osg::Vec3d> controlPoints)
{
    if (controlPoints.empty()) {
        return osg::Vec3d();
    }
    if (key == "circle_line" || key == "circle_area" || key == "sector_search" || key == "sector_line" ||
        key == "sector_area" || key == "ellipse_line" || key == "ellipse_area") {
        return controlPoints[0];
    }
    const bool rectangle = key == "rect_line" || key == "rect_area" || key == "imageoverlay";
    const bool circular = key == "arc_line" || key == "lune_line" || key == "lune_area";
    // Both formulas read points 0 to 2, so with fewer than three points the mean is used.
    if ((rectangle || circular) && controlPoints.size() >= 3) {
        const ZRPoint P0(controlPoints[0].x(), controlPoints[0].y());
        const ZRPoint P1(controlPoints[1].x(), controlPoints[1].y());
        const ZRPoint P2(controlPoints[2].x(), controlPoints[2].y());
        ZRPoint c;
        if (rectangle) {
            c = ZRMath::center_point_of_twopoints(P0, ZRShape::getVerticalPoint(P0, P1, P2));
        } else {
            c = ZRMath::triangle_circle_center(P0, P1, P2);
        }
        // Three points in a line have no circle; such a symbol turns about
        // the middle of its points instead of a point at infinity.
        if (std::isfinite(c.x) && std::isfinite(c.y)) {
            return osg::Vec3d(c.x, c.y, 0.0);
        }
    }
    return meanCentre(controlPoints);
}

void FeatureNodeStruct::setRotatePoints(double angleDegrees, std::string key, std::vector<osg::Vec3d>& points)
{
    // The centre is taken once, before the loop moves anything; computed inside the loop it would
    // drift with each point already turned. A symbol centred on its first point keeps that point,
    // because rotatePoint returns a point closer than 1e-8 to the centre as it is.
    const osg::Vec3d c = getCenterGeo(key, points);
    const ZRPoint centre(c.x(), c.y());
    for (osg::Vec3d& p : points) {
        const ZRPoint r = ZRMath::rotatePoint(angleDegrees, ZRPoint(p.x(), p.y()), centre);
        p.x() = r.x;
        p.y() = r.y;
    }
}

void FeatureNodeStruct::setScalePoints(double factor, std::string key, std::vector<osg::Vec3d>& points)
{
    // Distances from this centre are multiplied in degrees: with the centre at 10, 20 and factor
    // 2, a point at 13, 24 moves to 16, 28. Factor 1 keeps the shape, and a negative one mirrors
    // it through the centre.
    const osg::Vec3d c = getCenterGeo(key, points);
    const ZRPoint centre(c.x(), c.y());
    for (osg::Vec3d& p : points) {
        const ZRPoint r = ZRMath::scalePoint(factor, ZRPoint(p.x(), p.y()), centre);
        p.x() = r.x;
        p.y() = r.y;
    }
}

// Reads the WKT text by hand, has getTypePoints build the outline and writes that back under the
// kind word it found. The feature comes by value, so the new geometry reaches the caller through
// the return value alone. A missing key, empty text or text without a usable vertex leaves early
// with the geometry as it was.
osgEarth::Config FeatureNodeStruct::getGeomConf(osgEarth::Config feature)
{
    const osgEarth::Config geometry = feature.child("geometry");
    std::string key = feature.value("militarytype");
    if (feature.key() == "imageoverlay") {
        // The element name outranks militarytype, so an overlay is treated as one even if it
        // carries a type of its own.
        key = "imageoverlay";
    }
    const QString text = QString::fromStdString(geometry.value());
    if (key.empty() || text.isEmpty()) {
        return geometry;
    }

    QString kind;
    if (text.contains("POLYGON")) {
        kind = "POLYGON";
    } else if (text.contains("LINESTRING")) {
        kind = "LINESTRING";
    }
    QString coordinates = text;
    if (!kind.isEmpty()) {
        coordinates.remove(kind);
    }
    // With the brackets gone the vertices form one flat list: "((0 0, 4 0, 4 4))" becomes "0 0, 4
    // 0, 4 4", and borders between rings are no longer visible.
    coordinates.remove('(').remove(')');

    // A vertex needs at least two numbers; empty parts (a trailing comma) and
    // lone numbers are no vertices, as everywhere else WKT text is read.
    std::vector<osg::Vec3d> control;
    for (const QString& part : coordinates.split(',', Qt::KeepEmptyParts)) {
        const QStringList pieces = part.split(' ', Qt::SkipEmptyParts);
        if (pieces.size() < 2) {
            continue;
        }
        const double z = pieces.size() == 3 ? pieces[2].toDouble() : 0.0;
        control.emplace_back(pieces[0].toDouble(), pieces[1].toDouble(), z);
    }
    if (control.empty()) {
        return geometry;
    }

    // A feature without the child asks for the automatic width through -1. Text that is no number
    // becomes 0 in atof and raises no error.
    const std::string width = feature.hasChild("doublelinewidth") ? feature.value("doublelinewidth") : "-1";
    const std::vector<osg::Vec3d> outline = getTypePoints(control, key, std::atof(width.c_str()));

    QStringList vertices;
    for (const osg::Vec3d& p : outline) {
        // Fifteen significant digits leave twelve decimals for a longitude such as 116.5.
        // QString::number writes a point as decimal separator in every locale, which WKT needs
        // because the comma separates vertices.
        vertices << QString::number(p.x(), 'g', 15) + ' ' + QString::number(p.y(), 'g', 15) + ' ' +
                        QString::number(p.z(), 'g', 15);
    }
    const QString joined = vertices.join(',');
    // A WKT polygon is a list of rings, hence the second pair of brackets around its single ring;
    // a line string has one pair.
    const QString wkt = kind == "POLYGON" ? "POLYGON((" + joined + "))" : kind + '(' + joined + ')';

    // The old child goes first, because add appends: with two children of that name, the lookup
    // below would find the old one.
    feature.remove("geometry");
    feature.add("geometry", wkt.toStdString());
    return feature.child("geometry");
}

// Altitudes are dropped here; getVec3dVector brings them back from the control points once the
// outline is known.
std::vector<ZRPoint> FeatureNodeStruct::ListVec3d2ListPoint(std::vector<osg::Vec3d> points)
{
    Points result;
    result.reserve(points.size());
    for (const osg::Vec3d& p : points) {
        result.emplace_back(p.x(), p.y());
    }
    return result;
}

// Each point is compared with its input neighbour, so only consecutive repeats go: A, A, B, B, A
// becomes A, B, A, and an outline that ends on its first vertex stays closed. NaN coordinates fail
// the comparison and stay in.
std::vector<ZRPoint> FeatureNodeStruct::removeRePointListPoint(std::vector<ZRPoint> points)
{
    Points result;
    if (points.empty()) {
        return result;
    }
    result.reserve(points.size());
    result.push_back(points[0]);
    for (size_t i = 1; i < points.size(); ++i) {
        const ZRPoint& p = points[i];
        const ZRPoint& prev = points[i - 1];
        if (std::fabs(p.x - prev.x) < 1e-16 && std::fabs(p.y - prev.y) < 1e-16) {
            continue;
        }
        result.emplace_back(p.x, p.y);
    }
    return result;
}

std::vector<osg::Vec3d> FeatureNodeStruct::getVec3dVector(std::string key, std::vector<ZRPoint> outline,
                                                          std::vector<osg::Vec3d> controlPoints)
{
    // The other keys follow the heights of their control points vertex by vertex instead of lying
    // flat.
    if (!isLevelKey(key)) {
        return getVec3dVector(outline, controlPoints);
    }
    // Control altitudes 10, 250 and 40 raise this to 250 for the whole outline. With no control
    // points the starting value itself would become the altitude.
    double h = -100000;
    for (const osg::Vec3d& c : controlPoints) {
        if (c.z() > h) {
            h = c.z();
        }
    }
    std::vector<osg::Vec3d> result;
    result.reserve(outline.size());
    for (const ZRPoint& p : outline) {
        result.emplace_back(p.x, p.y, h);
    }
    return result;
}

// A vertex on a control point takes that point's altitude, and vertices between two such anchors
// are interpolated. Those before the first anchor or after the last keep 0, as does the whole
// outline when nothing matches.
std::vector<osg::Vec3d> FeatureNodeStruct::getVec3dVector(std::vector<ZRPoint> outline,
                                                          std::vector<osg::Vec3d> controlPoints)
{
    // The control points sorted by position, the first of equal ones kept,
    // so that each outline point finds its control point by bisection. A
    // point matches a control point at the same position: the tolerance of
    // 1e-16 this once allowed is below the spacing of doubles for every
    // coordinate of magnitude 0.5 or more, and tested pairwise it made long
    // outlines quadratic.
    struct Control
    {
        double x, y;
        // Place in the caller's list, needed to fetch the altitude after sorting.
        size_t index;
    };
    std::vector<Control> sorted;
    sorted.reserve(controlPoints.size());
    for (size_t i = 0; i < controlPoints.size(); ++i) {
        const osg::Vec3d& c = controlPoints[i];
        // NaN has no place in an ordering; one such entry would break the rules that the sort and
        // the bisection rely on.
        if (!std::isnan(c.x()) && !std::isnan(c.y())) {
            sorted.push_back({c.x(), c.y(), i});
        }
    }
    auto byPosition = [](const Control& a, const Control& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    // The stable sort leaves equal positions in control order and unique keeps the first of each
    // run, so the lowest index wins, as in a search from the front.
    std::stable_sort(sorted.begin(), sorted.end(), byPosition);
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const Control& a, const Control& b) { return a.x == b.x && a.y == b.y; }),
                 sorted.end());
    const size_t none = controlPoints.size();
    // The first control point (in their order) at the position of p.
    auto matchOf = [&](const ZRPoint& p) {
        // The index 0 is only a filler, since byPosition looks at x and y alone.
        const Control key{p.x, p.y, 0};
        const auto c = std::lower_bound(sorted.begin(), sorted.end(), key, byPosition);
        // lower_bound gives the first entry not before p, which may lie elsewhere, hence the test
        // for equality. The value none is the control count, an index no control point has.
        return c != sorted.end() && c->x == p.x && c->y == p.y ? c->index : none;
    };

    std::vector<osg::Vec3d> result;
    result.reserve(outline.size());
    std::vector<size_t> anchors;
    for (size_t j = 0; j < outline.size(); ++j) {
        const ZRPoint& p = outline[j];
        double z = 0.0;
        const size_t match = matchOf(p);
        if (match != none) {
            z = controlPoints[match].z();
            anchors.push_back(j);
        }
        result.emplace_back(p.x, p.y, z);
    }
    // Without an anchor there is nothing to interpolate from, and with an anchor at each vertex
    // there is nothing to fill.
    if (anchors.empty() || anchors.size() == outline.size()) {
        return result;
    }
    for (size_t n = 0; n + 1 < anchors.size(); ++n) {
        const size_t a = anchors[n];
        const size_t b = anchors[n + 1];
        const double ha = result[a].z();
        const double hb = result[b].z();
        for (size_t j = a + 1; j < b; ++j) {
            if (std::fabs(ha - hb) < 1e-16) {
                result[j].z() = ha;
            } else {
                // Height changes evenly per vertex, not per distance: with anchors 2 and 6 at 100
                // and 300, vertex 3 gets 100 + 200 / 4 * 1 = 150.
                result[j].z() = ha + (hb - ha) / static_cast<double>(b - a) * static_cast<double>(j - a);
            }
        }
    }
    return result;
}

std::vector<ZRPoint> FeatureNodeStruct::ListPointLonLat2Mercator(std::vector<ZRPoint> points)
{
    // The projection runs to infinity at the south pole and past the poles;
    // latitudes there take the value of the nearest pole, with the south
    // pole mirroring the (large but finite) north pole value.
    const double northPole = mercatorY(90);
    Points result;
    result.reserve(points.size());
    for (const ZRPoint& p : points) {
        double y;
        if (p.y >= 90) {
            y = northPole;
        } else if (p.y <= -90) {
            y = -northPole;
        } else {
            y = mercatorY(p.y);
        }
        // Longitude is linear and not wrapped: 90 gives 10018754.17, and 190 lands beyond the edge
        // at 20037508.34.
        result.emplace_back(p.x * kMercatorRadius / 180, y);
    }
    return result;
}

std::vector<ZRPoint> FeatureNodeStruct::ListPointMercator2LonLat(std::vector<ZRPoint> points)
{
    Points result;
    result.reserve(points.size());
    for (const ZRPoint& p : points) {
        const double x = p.x / kMercatorRadius * 180;
        // Inverse of mercatorY: 5621521 m leads back to latitude 45. The arc tangent holds the
        // latitude between -90 and 90 for any finite y, and NaN passes through for allFinite to
        // find.
        const double y =
            (2 * std::atan(std::exp(p.y / kMercatorRadius * 180 * kPi / 180)) - 1.5707963267948966) * 57.29577951308232;
        result.emplace_back(x, y);
    }
    return result;
}
