/*
 * Steers a camera that looks at a focal point from a given heading, pitch and range, on geocentric
 * or flat maps. `_state` holds the current view: mouse events, `setViewpoint` and `setByMatrix`
 * change it, and `getInverseMatrix` computes the view matrix from it on demand. A timed
 * `setViewpoint` only records a transition, which frame events advance through `applyTime`. The
 * focal point is kept in the reference system chosen by `setNode`, as longitude and latitude in
 * degrees when geocentric.
 */
#include <osgEarthUtil/EarthManipulator>

#include <osgEarth/MapNode>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Util {

namespace {

// Must stay above zero, as `applyTime` takes the logarithm of the range.
const double s_minRange = 1.0;
const double s_maxRange = 1.0e8;
// Length of a degree along the equator, 2 * pi * 6378137 / 360; dragging uses it for latitude too.
const double s_metresPerDegree = 111319.49;

// Ease in and out over t in 0..1.
double smooth(double t)
{
    // The clamp makes times past the end give exactly 1, the value `applyTime` waits for. In
    // between, 0.25 gives 0.15625.
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Result lies in [-180, 180): 190 becomes -170 and 180 becomes -180. `fmod` keeps the sign, so
// -190 first gives -10 and needs the added 360 to reach 170.
double wrapDegrees(double d)
{
    d = std::fmod(d + 180.0, 360.0);
    if (d < 0.0)
        d += 360.0;
    return d - 180.0;
}

} // namespace

EarthManipulator::EarthManipulator()
{
    // Gives viewpoints a reference system even before a node is set.
    _srs = SpatialReference::create("wgs84");
}

// The command line is shared with the viewer and the map loader; the
// manipulator takes no options of its own from it.
EarthManipulator::EarthManipulator(osg::ArgumentParser&) : EarthManipulator() {}

void EarthManipulator::setNode(osg::Node* node)
{
    MapNode* mapNode = MapNode::findMapNode(node);
    _mapNode = mapNode;
    if (mapNode && mapNode->getMapSRS()) {
        _geocentric = mapNode->isGeocentric();
        // Has to precede `defaultHome` and `toState`, which both work in `_srs`.
        _srs = _geocentric ? mapNode->getMapSRS()->getGeographicSRS() : mapNode->getMapSRS();
    }
    // A home set by the caller survives a change of node.
    if (!_homeSet)
        _homeViewpoint = defaultHome();
    toState(_homeViewpoint, _state);
}

osg::Node* EarthManipulator::getNode()
{
    osg::ref_ptr<MapNode> m;
    return _mapNode.lock(m) ? m.get() : nullptr;
}

const osg::Node* EarthManipulator::getNode() const
{
    osg::ref_ptr<MapNode> m;
    return _mapNode.lock(m) ? m.get() : nullptr;
}

const SpatialReference* EarthManipulator::focalSRS() const
{
    return _srs.get();
}

bool EarthManipulator::isGeocentric() const
{
    return _geocentric;
}

Viewpoint EarthManipulator::defaultHome() const
{
    const double range = _geocentric ? 2.0e7 : 4.0e7;
    return Viewpoint(GeoPoint(_srs.get(), 0.0, 0.0, 0.0), 0.0, -90.0, range);
}

// The pitch stays below the horizon, so the eye is above the focal point. Latitude stops just
// short of the poles, where east and north lose their meaning.
void EarthManipulator::clampState(State& s) const
{
    s.range = std::clamp(s.range, s_minRange, s_maxRange);
    s.pitch = std::clamp(s.pitch, -90.0, -1.0);
    s.heading = wrapDegrees(s.heading);
    if (_geocentric) {
        s.focal.x() = wrapDegrees(s.focal.x());
        s.focal.y() = std::clamp(s.focal.y(), -89.999, 89.999);
    }
}

bool EarthManipulator::toState(const Viewpoint& vp, State& out) const
{
    // Parts the viewpoint leaves unset keep their current values, so one with only a heading turns
    // the camera in place.
    State s = _state;
    if (vp.focalPoint().isSet()) {
        const GeoPoint& p = vp.focalPoint().get();
        GeoPoint q;
        // A point without a reference system is taken to be in `_srs` already. On failure `out` is
        // left untouched.
        if (p.getSRS() && !p.transform(_srs.get(), q))
            return false;
        s.focal = p.getSRS() ? q.vec3d() : p.vec3d();
    }
    if (vp.heading().isSet())
        s.heading = vp.heading()->as(Units::DEGREES);
    if (vp.pitch().isSet())
        s.pitch = vp.pitch()->as(Units::DEGREES);
    if (vp.range().isSet())
        s.range = vp.range()->as(Units::METERS);
    clampState(s);
    out = s;
    return true;
}

void EarthManipulator::setViewpoint(const Viewpoint& vp, double duration_s)
{
    State target;
    if (!toState(vp, target))
        return;
    // Written as a negation so that NaN, like zero and negative durations, jumps at once.
    if (!(duration_s > 0.0)) {
        _transition.active = false;
        _state = target;
        return;
    }
    _transition.active = true;
    // Starting from the current state lets a new flight take over smoothly in the middle of
    // another.
    _transition.from = _state;
    _transition.to = target;
    _transition.duration = duration_s;
    _transition.start = -1.0; // set by the next frame
}

Viewpoint EarthManipulator::getViewpoint() const
{
    return Viewpoint(GeoPoint(_srs.get(), _state.focal, ALTMODE_ABSOLUTE), _state.heading, _state.pitch, _state.range);
}

void EarthManipulator::setHomeViewpoint(const Viewpoint& vp, double duration_s)
{
    _homeViewpoint = vp;
    _homeDuration = duration_s;
    _homeSet = true;
}

// Jumps home; the overload with an event takes `_homeDuration` instead.
void EarthManipulator::home(double)
{
    setViewpoint(_homeViewpoint, 0.0);
}

void EarthManipulator::home(const osgGA::GUIEventAdapter&, osgGA::GUIActionAdapter& aa)
{
    setViewpoint(_homeViewpoint, _homeDuration);
    aa.requestRedraw();
}

void EarthManipulator::applyTime(double time)
{
    if (!_transition.active)
        return;
    // The clock starts with the first frame that sees the transition, so `start` and `time` come
    // from the same source.
    if (_transition.start < 0.0)
        _transition.start = time;
    const double t = smooth((time - _transition.start) / _transition.duration);
    const State& a = _transition.from;
    const State& b = _transition.to;
    State s;
    osg::Vec3d d = b.focal - a.focal;
    if (_geocentric)
        d.x() = wrapDegrees(d.x()); // the short way round
    s.focal = a.focal + d * t;
    s.heading = a.heading + wrapDegrees(b.heading - a.heading) * t;
    s.pitch = a.pitch + (b.pitch - a.pitch) * t;
    // Ranges change geometrically, so near and far legs feel alike.
    s.range = std::exp(std::log(a.range) + (std::log(b.range) - std::log(a.range)) * t);
    clampState(s);
    _state = s;
    // Takes the target itself, free of rounding, and ends the transition so that `handle` stops
    // asking for redraws.
    if (t >= 1.0) {
        _state = b;
        _transition.active = false;
    }
}

osg::Matrixd EarthManipulator::getInverseMatrix() const
{
    // The focal point's local frame: east, north, up.
    osg::Vec3d focalWorld;
    osg::Matrixd frame;
    if (_geocentric) {
        _srs->transformToWorld(_state.focal, focalWorld);
        _srs->createLocalToWorld(_state.focal, frame);
    } else {
        focalWorld = _state.focal;
        frame = osg::Matrixd::translate(focalWorld);
    }
    const double h = osg::DegreesToRadians(_state.heading);
    const double p = osg::DegreesToRadians(_state.pitch);
    // Heading runs clockwise from north: 0 looks north, 90 east. A negative pitch looks down.
    const osg::Vec3d look(std::sin(h) * std::cos(p), std::cos(h) * std::cos(p), std::sin(p));
    const osg::Vec3d right(std::cos(h), -std::sin(h), 0.0);
    // Derived from `right`, it stays defined when looking straight down: heading 0 and pitch -90
    // give north, where the local vertical would be parallel to the view.
    const osg::Vec3d up = right ^ look;

    // Steps back from the focal point in its local frame, then goes to world: range 1000 at pitch
    // -90 puts the eye 1000 straight above.
    const osg::Vec3d eye = (-look * _state.range) * frame;
    // transform3x3(v, m) turns v by m's rotation only.
    return osg::Matrixd::lookAt(eye, focalWorld, osg::Matrixd::transform3x3(up, frame));
}

osg::Matrixd EarthManipulator::getMatrix() const
{
    return osg::Matrixd::inverse(getInverseMatrix());
}

// Replaces the state by the nearest one it can express: a state has no roll, and `clampState`
// limits pitch and range.
void EarthManipulator::setByMatrix(const osg::Matrixd& matrix)
{
    // The camera sits at the matrix's origin looking down its -Z axis; the
    // focal point is where that line meets the ground (the ellipsoid or the
    // plane z = 0), or a point ahead when it misses.
    const osg::Vec3d eye = matrix.getTrans();
    osg::Vec3d dir = osg::Matrixd::transform3x3(osg::Vec3d(0, 0, -1), matrix);
    // With unit length, `t` below is a true distance along the ray.
    dir.normalize();
    osg::Vec3d hit;
    bool found = false;
    if (_geocentric) {
        const osg::EllipsoidModel* em = _srs->getEllipsoid();
        const double a = em->getRadiusEquator(), b = em->getRadiusPolar();
        // Scale to a unit sphere and solve the quadratic.
        const osg::Vec3d e(eye.x() / a, eye.y() / a, eye.z() / b), d(dir.x() / a, dir.y() / a, dir.z() / b);
        // Coefficients of |e + t * d| = 1. Scaling is linear, so `t` also holds for the unscaled
        // ray.
        const double A = d * d, B = 2.0 * (e * d), C = e * e - 1.0;
        const double disc = B * B - 4.0 * A * C;
        if (disc >= 0.0) {
            // The smaller root is the near side of the ellipsoid. It is negative when the ground
            // lies behind the eye.
            const double t = (-B - std::sqrt(disc)) / (2.0 * A);
            if (t > 0.0) {
                hit = eye + dir * t;
                found = true;
            }
        }
    } else if (std::fabs(dir.z()) > 1e-9) {
        // An eye at height 500 with `dir.z()` -0.5 meets the plane at t = 1000.
        const double t = -eye.z() / dir.z();
        if (t > 0.0) {
            hit = eye + dir * t;
            found = true;
        }
    }
    if (!found)
        hit = eye + dir * _state.range;

    State s = _state;
    s.range = (hit - eye).length();
    osg::Matrixd frame;
    if (_geocentric) {
        _srs->transformFromWorld(hit, s.focal);
        _srs->createLocalToWorld(s.focal, frame);
    } else {
        s.focal = hit;
        frame = osg::Matrixd::translate(hit);
    }
    // The look direction in the focal frame gives heading and pitch.
    osg::Matrixd toLocal = osg::Matrixd::inverse(frame);
    osg::Vec3d l = osg::Matrixd::transform3x3(dir, toLocal);
    l.normalize();
    // Rounding can push the component slightly past 1, where `asin` would return NaN.
    s.pitch = osg::RadiansToDegrees(std::asin(std::clamp(l.z(), -1.0, 1.0)));
    // Within about 0.8 degrees of vertical the horizontal part is too small to give a direction,
    // so the old heading stays.
    if (std::fabs(l.z()) < 0.9999)
        s.heading = osg::RadiansToDegrees(std::atan2(l.x(), l.y()));
    clampState(s);
    _state = s;
    _transition.active = false;
}

bool EarthManipulator::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa)
{
    // The manipulator runs after the scene's handlers: an event one of them
    // took (a dragger being dragged) moves no camera.
    if (ea.getHandled() && ea.getEventType() != osgGA::GUIEventAdapter::FRAME)
        return false;
    switch (ea.getEventType()) {
    case osgGA::GUIEventAdapter::FRAME:
        _lastTime = ea.getTime();
        applyTime(ea.getTime());
        // Keeps a viewer that renders on demand running until the flight ends.
        if (_transition.active)
            aa.requestRedraw();
        return false;
    case osgGA::GUIEventAdapter::PUSH:
        _lastX = ea.getXnormalized();
        _lastY = ea.getYnormalized();
        // A press stops a running flight where it is, so it doesn't fight the drag.
        _transition.active = false;
        return true;
    case osgGA::GUIEventAdapter::DRAG: {
        const double dx = ea.getXnormalized() - _lastX;
        const double dy = ea.getYnormalized() - _lastY;
        _lastX = ea.getXnormalized();
        _lastY = ea.getYnormalized();
        const unsigned buttons = ea.getButtonMask();
        const bool ctrl = (ea.getModKeyMask() & osgGA::GUIEventAdapter::MODKEY_CTRL) != 0;
        // Tested before the plain left button, or a drag with ctrl held would pan.
        if ((buttons & osgGA::GUIEventAdapter::MIDDLE_MOUSE_BUTTON) ||
            ((buttons & osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON) && ctrl)) {
            // Normalized coordinates span 2 across the window, so a full-width drag turns 180
            // degrees.
            _state.heading -= dx * 90.0;
            _state.pitch += dy * 45.0;
        } else if (buttons & osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON) {
            // The ground under the mouse follows it.
            const double h = osg::DegreesToRadians(_state.heading);
            // Panning speed grows with the range: at 1000, a drag of 0.1 moves the focal point by
            // 50.
            const double scale = _state.range * 0.5;
            // Screen right is the heading's right, screen up its forward.
            const double east = -(dx * std::cos(h) + dy * std::sin(h)) * scale;
            // At heading 0 a drag to the right moves the focal point west; at heading 90 it moves
            // it north.
            const double north = -(dy * std::cos(h) - dx * std::sin(h)) * scale;
            if (_geocentric) {
                const double lat = osg::DegreesToRadians(_state.focal.y());
                _state.focal.y() += north / s_metresPerDegree;
                // A degree of longitude shrinks with latitude, so at 60 degrees the step doubles.
                // The floor of 0.01 bounds it near the poles.
                _state.focal.x() += east / (s_metresPerDegree * std::max(0.01, std::cos(lat)));
            } else {
                _state.focal.x() += east;
                _state.focal.y() += north;
            }
        } else if (buttons & osgGA::GUIEventAdapter::RIGHT_MOUSE_BUTTON) {
            // Multiplying suits any height, and dragging back by the same amount restores the
            // range.
            _state.range *= std::exp(dy * 2.0);
        }
        clampState(_state);
        aa.requestRedraw();
        return true;
    }
    case osgGA::GUIEventAdapter::SCROLL:
        // The two directions undo each other: 1000 becomes 800, then 1000 again.
        if (ea.getScrollingMotion() == osgGA::GUIEventAdapter::SCROLL_UP)
            _state.range *= 0.8;
        else if (ea.getScrollingMotion() == osgGA::GUIEventAdapter::SCROLL_DOWN)
            _state.range /= 0.8;
        else
            return false;
        _transition.active = false;
        clampState(_state);
        aa.requestRedraw();
        return true;
    case osgGA::GUIEventAdapter::KEYDOWN:
        if (ea.getKey() == osgGA::GUIEventAdapter::KEY_Space) {
            home(ea, aa);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace Util
} // namespace osgEarth
