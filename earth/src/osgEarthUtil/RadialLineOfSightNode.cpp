/*
 * Tests lines of sight from a centre out to a ring of points and draws the result. Setters that
 * change the geometry call compute(), while those for fill and colours only call redraw() and so
 * reuse the stored spokes. computeVisibility() fills _spokes with the end of each spoke and the
 * place where terrain stops it. redraw() turns them into lines and triangles, and getExtent()
 * bounds them.
 */
#include <osgEarthUtil/RadialLineOfSight>

#include <osgEarth/SpatialReference>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Util {

RadialLineOfSightNode::RadialLineOfSightNode(MapNode* mapNode) : LineOfSightNode(mapNode) {}

RadialLineOfSightNode::~RadialLineOfSightNode() = default;

void RadialLineOfSightNode::setCenter(const GeoPoint& center)
{
    _center = center;
    compute();
}

void RadialLineOfSightNode::setRadius(double radius)
{
    _radius = radius;
    compute();
}

void RadialLineOfSightNode::setNumSpokes(int numSpokes)
{
    // A negative count would become a huge size in the reserve() of computeVisibility().
    _numSpokes = std::max(1, numSpokes);
    compute();
}

void RadialLineOfSightNode::setHeading(double degrees)
{
    _heading = degrees;
    compute();
}

void RadialLineOfSightNode::setPitch(double degrees)
{
    _pitch = degrees;
    compute();
}

void RadialLineOfSightNode::setRoll(double degrees)
{
    _roll = degrees;
    compute();
}

void RadialLineOfSightNode::setFill(bool fill)
{
    _fill = fill;
    redraw();
}

void RadialLineOfSightNode::setFillColor(const osg::Vec4f& color)
{
    _fillColor = color;
    redraw();
}

void RadialLineOfSightNode::setOutlineColor(const osg::Vec4f& color)
{
    _outlineColor = color;
    redraw();
}

void RadialLineOfSightNode::computeVisibility()
{
    // Old spokes go first, so the early returns below clear the drawing instead of leaving a stale
    // one.
    _spokes.clear();
    MapNode* mapNode = getMapNode();
    _valid = toWorld(mapNode, _center, _centerWorld);
    if (!_valid || _radius <= 0.0) {
        redraw();
        return;
    }
    const SpatialReference* srs = mapNode->getMapSRS();
    GeoPoint centerPoint;
    osg::Matrixd localToWorld;
    if (!centerPoint.fromWorld(srs, _centerWorld) || !centerPoint.createLocalToWorld(localToWorld)) {
        _valid = false;
        redraw();
        return;
    }
    // Heading turns the fan clockwise seen from above; pitch and roll tilt it.
    const osg::Matrixd orientation = osg::Matrixd::rotate(osg::DegreesToRadians(_roll), osg::Y_AXIS) *
                                     osg::Matrixd::rotate(osg::DegreesToRadians(_pitch), osg::X_AXIS) *
                                     osg::Matrixd::rotate(osg::DegreesToRadians(-_heading), osg::Z_AXIS);
    Terrain* terrain = mapNode->getTerrain();
    _spokes.reserve(static_cast<size_t>(_numSpokes));
    for (int i = 0; i < _numSpokes; ++i) {
        // Four spokes get 0, 90, 180 and 270 degrees: north, east, south and west before the
        // rotation.
        const double angle = 2.0 * osg::PI * i / _numSpokes;
        const osg::Vec3d dir =
            osg::Matrixd::transform3x3(osg::Vec3d(std::sin(angle), std::cos(angle), 0.0), orientation) * _radius;
        // The ground under the spoke's end, then the end above or below it.
        GeoPoint end;
        // A spoke that can't be placed is left out, so _spokes may hold fewer than _numSpokes.
        if (!end.fromWorld(srs, osg::Vec3d(dir.x(), dir.y(), 0.0) * localToWorld))
            continue;
        double ground = 0.0;
        if (terrain)
            terrain->getHeight(srs, end.x(), end.y(), &ground);
        // Tilt counts from the ground below the end, not from the centre. With radius 1000, pitch
        // 30 and no roll, the first spoke reaches 866 out horizontally and ends 500 above the
        // ground there.
        end.z() = ground + dir.z();
        Spoke spoke;
        if (!end.toWorld(spoke.end))
            continue;
        spoke.hasLOS = !intersectTerrain(mapNode, _centerWorld, spoke.end, spoke.hit);
        // A clear spoke is its own hit point, so redraw() can draw centre to hit in the good
        // colour for both cases and add the bad part only when blocked.
        if (spoke.hasLOS)
            spoke.hit = spoke.end;
        _spokes.push_back(spoke);
    }
    redraw();
}

void RadialLineOfSightNode::redraw()
{
    if (_drawing.valid())
        removeChild(_drawing.get());
    _drawing = nullptr;
    if (!_valid || _spokes.empty())
        return;
    std::vector<osg::Vec3d> lines, triangles;
    std::vector<osg::Vec4f> lineColors, triangleColors;
    auto line = [&](const osg::Vec3d& a, const osg::Vec3d& b, const osg::Vec4f& color) {
        lines.insert(lines.end(), {a, b});
        lineColors.insert(lineColors.end(), {color, color});
    };
    const size_t n = _spokes.size();
    for (size_t i = 0; i < n; ++i) {
        const Spoke& s = _spokes[i];
        line(_centerWorld, s.hit, getGoodColor());
        if (!s.hasLOS)
            line(s.hit, s.end, getBadColor());
        // A single spoke has no neighbour to join. Otherwise the modulo links the last end to the
        // first and closes the ring.
        if (n > 1) {
            const Spoke& next = _spokes[(i + 1) % n];
            line(s.end, next.end, _outlineColor);
            if (_fill) {
                triangles.insert(triangles.end(), {_centerWorld, s.end, next.end});
                triangleColors.insert(triangleColors.end(), {_fillColor, _fillColor, _fillColor});
            }
        }
    }
    _drawing = makeDrawing(_centerWorld, lines, lineColors, triangles, triangleColors);
    addChild(_drawing.get());
}

GeoExtent RadialLineOfSightNode::getExtent() const
{
    if (!_center.isValid())
        return GeoExtent();
    std::vector<osg::Vec3d> points{_centerWorld};
    for (const Spoke& s : _spokes)
        points.push_back(s.end);
    return extentOf(points);
}

} // namespace Util
} // namespace osgEarth
