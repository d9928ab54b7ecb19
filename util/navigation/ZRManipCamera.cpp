// Camera state of the manipulator: construction, establishment on the map
// node, the camera matrix from focal point, orbit and range and back, the
// terrain intersections and the per-frame projection update.
#include "ManipTerrainCallback.h"
#include "PluginData.h"
#include "ZRManip.h"

#include <osg/ComputeBoundsVisitor>
#include <osgEarth/GeoMath>
#include <osgEarth/MapNode>
#include <osgEarth/Notify>
#include <osgEarth/Registry>
#include <osgEarth/Terrain>
#include <osgEarth/TerrainEngineNode>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>
#include <osgViewer/View>

#include <algorithm>
#include <cmath>

using namespace osgEarth;

namespace {

double clampTo(double v, double lo, double hi)
{
    return std::max(lo, std::min(v, hi));
}

// Brings an angle in radians into -PI..PI. Once fmod has removed whole turns beyond 2 PI, one
// shift by a full turn is enough: 450 degrees becomes 90 and 270 becomes -90, while exactly 360
// skips the fmod and ends at 0.
double normalizeHeading(double h)
{
    if (std::fabs(h) > 2.0 * osg::PI) {
        h = std::fmod(h, 2.0 * osg::PI);
    }
    if (h < -osg::PI) {
        h += 2.0 * osg::PI;
    } else if (h > osg::PI) {
        h -= 2.0 * osg::PI;
    }
    return h;
}

} // namespace

// configureDefaultSettings has to run before _settings is read for the tether mode. Views and map
// nodes are looked up in PluginData once here, so they need to be registered before the
// manipulator is built.
ZRManip::ZRManip(bool is2D) : _is2D(is2D)
{
    ctor_init();
    reinitialize();
    configureDefaultSettings();
    _prevTetherMode = _settings->getTetherMode();

    _view3D = PluginData::get<osgViewer::View>(PluginData::View3d);
    _view2D = PluginData::get<osgViewer::View>(PluginData::View2d);
    MapNode* map3D = PluginData::get<MapNode>(PluginData::MapNode3d);
    MapNode* map2D = PluginData::get<MapNode>(PluginData::MapNode2d);
    _profile3D =
        map3D && map3D->getMap() ? map3D->getMap()->getProfile() : Registry::instance()->getGlobalGeodeticProfile();
    _profile2D =
        map2D && map2D->getMap() ? map2D->getMap()->getProfile() : Registry::instance()->getSphericalMercatorProfile();
}

ZRManip::ZRManip(osg::ArgumentParser& args)
{
    ctor_init();
    reinitialize();
    configureDefaultSettings();
    _prevTetherMode = _settings->getTetherMode();
    _settings->apply(args);
}

ZRManip::ZRManip(const ZRManip& rhs)
    : osg::Object(rhs), osg::Callback(rhs), osgGA::CameraManipulator(rhs), _settings(new Settings(*rhs._settings)),
      _findMask(rhs._findMask)
{
    reinitialize();
}

// The terrain callback was created with a pointer to this object, so it has to come off the
// terrain first. If the map node is already gone the lock fails and nothing is left to unregister.
ZRManip::~ZRManip()
{
    osg::ref_ptr<MapNode> mapNode;
    if (_earthNode.lock(mapNode) && _tileWatcher.valid() && mapNode->getTerrain()) {
        mapNode->getTerrain()->removeTerrainCallback(_tileWatcher.get());
    }
}

void ZRManip::ctor_init()
{
    _prevAction = Action(ACTION_NULL);
    _prevActionTime = 0.0;
    _frameCount = 0;
    _findMask = 1;
    _frameTime = 0.0;
    _focusRadius = 0.0;
    _continuousDeltaX = _continuousDeltaY = 0.0;
    _continuousTime = 0.0;
    _prevTetherMode = TETHER_POSITION;
    _homeVpDuration = 0.0;
    _knownVFOV = 30.0;
}

// Runs at construction and again from setNode, so a flight, throw or drag begun on the earlier
// scene does not continue on the next. Clearing _mapSRS also makes the next established() call do
// its setup again.
void ZRManip::reinitialize()
{
    _range = 1.0;
    _screenOffset.set(0.0, 0.0);
    _focusOffset.set(0.0, 0.0, 0.0);
    _throwing = false;
    _throwDeltaX = _throwDeltaY = 0.0;
    _moveDeltaX = _moveDeltaY = 0.0;
    _continuousMode = false;
    _timedMove = new Task();
    _prevAction = Action(ACTION_NULL);
    _mapSRS = nullptr;
    _pendingVp.unset();
    _flightStart.unset();
    _flightEnd.unset();
    _grabPoint.set(0.0, 0.0, 0.0);
    _flightArc = 0.0;
    _buttonDown = false;
    _focus.set(1.0, 1.0, 1.0);
}

// False for a geographic map but also while no SRS is known, so callers must not read false as
// proof of a globe.
bool ZRManip::isMapProjected() const
{
    return _mapSRS.valid() && !_mapSRS->isGeographic();
}

// Binds to the map lazily: until a MapNode turns up below the scene node it returns false and a
// later call tries again, and once bound it returns at the first test. If the map node is deleted,
// the weak reference empties and the setup runs anew.
bool ZRManip::established()
{
    if (_mapSRS.valid() && _earthNode.valid() && _sceneNode.valid()) {
        return true;
    }
    osg::ref_ptr<osg::Node> scene;
    if (!_sceneNode.lock(scene)) {
        return false;
    }
    osg::ref_ptr<MapNode> mapNode = MapNode::findMapNode(scene.get());
    if (!mapNode.valid()) {
        return false;
    }
    _earthNode = mapNode.get();

    if (_tileWatcher.valid() && mapNode->getTerrain()) {
        mapNode->getTerrain()->removeTerrainCallback(_tileWatcher.get());
    }
    _tileWatcher = new ManipTerrainCallback(this);
    if (mapNode->getTerrain()) {
        mapNode->getTerrain()->addTerrainCallback(_tileWatcher.get());
    }

    _mapSRS = mapNode->getMapSRS();

    // A home viewpoint already set is kept. Otherwise a waiting viewpoint also becomes home.
    // Failing that, a globe is seen from three equatorial radii, about 19134 km for WGS84, and a
    // projected map straight down from twice the scene's bounding radius.
    if (!_homeVp.isSet()) {
        if (_pendingVp.isSet()) {
            setHomeViewpoint(_pendingVp.get(), _pendingVpDuration.as(Units::SECONDS));
        } else if (_mapSRS->isGeographic()) {
            Viewpoint home;
            home.focalPoint() = GeoPoint(_mapSRS.get(), -90.0, 0.0, 0.0, ALTMODE_ABSOLUTE);
            home.pitch() = Angle(-89.0, Units::DEGREES);
            home.range() = Distance(_mapSRS->getEllipsoid()->getRadiusEquator() * 3.0, Units::METERS);
            setHomeViewpoint(home, 0.0);
        } else {
            Viewpoint home;
            home.focalPoint() = mapNode->getMap()->getProfile()->getExtent().getCentroid();
            home.focalPoint()->altitudeMode() = ALTMODE_ABSOLUTE;
            home.pitch() = Angle(-90.0, Units::DEGREES);
            home.range() = Distance(scene->getBound().radius() * 2.0, Units::METERS);
            setHomeViewpoint(home, 0.0);
        }
    }

    if (_pendingVp.isSet()) {
        const Viewpoint vp = _pendingVp.get();
        const double duration = _pendingVpDuration.as(Units::SECONDS);
        _pendingVp.unset();
        setViewpoint(vp, duration);
    } else {
        setViewpoint(_homeVp.get(), _homeVpDuration);
    }
    _pendingVp.unset();
    return true;
}

void ZRManip::applySettings(Settings* settings)
{
    if (settings) {
        _settings = settings;
    } else {
        configureDefaultSettings();
    }
    _timedMove->type = Task::MOVE_NONE;
    flushMouseEventStack();
    _range = clampTo(_range, _settings->getMinDistance(), _settings->getMaxDistance());

    double pitch = 0.0;
    getEulerAngles(_orbit, nullptr, &pitch);
    // The settings hold pitch limits in degrees, getEulerAngles returns radians. The viewpoint is
    // set again only when a limit bites: with a minimum of -60, a pitch of -80 moves to -60, while
    // -45 leaves the view alone.
    const double degrees = osg::RadiansToDegrees(pitch);
    const double clamped = clampTo(degrees, _settings->getMinPitch(), _settings->getMaxPitch());
    if (clamped != degrees) {
        Viewpoint vp = getViewpoint();
        vp.pitch() = Angle(clamped, Units::DEGREES);
        setViewpoint(vp, 0.0);
    }
}

// A second non-null node is ignored while one is attached, so changing scenes takes a call with
// null first. reinitialize has to precede established(), or it would wipe the focus and range just
// set there.
void ZRManip::setNode(osg::Node* node)
{
    if (node && _sceneNode.valid()) {
        return;
    }
    _sceneNode = node;
    _earthNode = nullptr;
    _mapSRS = nullptr;
    reinitialize();
    established();
}

osg::Node* ZRManip::getNode()
{
    return _sceneNode.get();
}

// Refreshes what is derived from the focal point along with it. _focusRadius is the distance from
// the earth's centre on a globe but the height z on a projected map. Without an SRS the frame,
// geographic position and radius keep their earlier values.
void ZRManip::setCenter(const osg::Vec3d& world)
{
    _focus = world;
    createLocalCoordFrame(world, _focusFrame);
    if (_mapSRS.valid()) {
        _focusGeo.fromWorld(_mapSRS.get(), world);
        _focusRadius = _mapSRS->isGeographic() ? world.length() : world.z();
    }
}

bool ZRManip::createLocalCoordFrame(const osg::Vec3d& world, osg::Matrixd& out) const
{
    if (!_mapSRS.valid()) {
        return false;
    }
    osg::Vec3d local;
    return _mapSRS->transformFromWorld(world, local) && _mapSRS->createLocalToWorld(local, out);
}

// Row vectors pass through the factors left to right: the eye is shifted on screen and back by
// _range, turned by _orbit and _tetherTurn, offset, turned by _focusTurn into world axes and moved
// to _focus. getWorldInverseMatrix inverts the same factors in reverse order, so the two must be
// changed together.
osg::Matrixd ZRManip::getWorldMatrix() const
{
    return osg::Matrixd::translate(_screenOffset.x(), _screenOffset.y(), _range) * osg::Matrixd::rotate(_orbit) *
           osg::Matrixd::rotate(_tetherTurn) * osg::Matrixd::translate(_focusOffset) *
           osg::Matrixd::rotate(_focusTurn) * osg::Matrixd::translate(_focus);
}

osg::Matrixd ZRManip::getWorldInverseMatrix() const
{
    return osg::Matrixd::translate(-_focus) * osg::Matrixd::rotate(_focusTurn.inverse()) *
           osg::Matrixd::translate(-_focusOffset) * osg::Matrixd::rotate(_tetherTurn.inverse()) *
           osg::Matrixd::rotate(_orbit.inverse()) *
           osg::Matrixd::translate(-_screenOffset.x(), -_screenOffset.y(), -_range);
}

osg::Matrixd ZRManip::getMatrix() const
{
    return getWorldMatrix() * _mapFrame;
}

osg::Matrixd ZRManip::getInverseMatrix() const
{
    return _mapFrameInverse * getWorldInverseMatrix();
}

// View matrix of an eye looking straight down the local vertical. The y axis replaces z where the
// vertical is parallel to z, as at the poles or on a projected map, because look ^ worldUp would
// be zero there. Without an SRS the frame stays the identity and takes that same branch.
osg::Matrixd ZRManip::getRotation(const osg::Vec3d& world) const
{
    osg::Matrixd frame;
    createLocalCoordFrame(world, frame);
    osg::Vec3d look = -getUpVector(frame);
    look.normalize();
    osg::Vec3d worldUp(0.0, 0.0, 1.0);
    if (1.0 - std::fabs(look * worldUp) <= 1e-6) {
        worldUp.set(0.0, 1.0, 0.0);
    }
    osg::Vec3d side = look ^ worldUp;
    osg::Vec3d up = side ^ look;
    up.normalize();
    // The eye 1e-6 m above the point looking down at it. The direction is given as
    // look itself: subtracting two points a micrometre apart at earth-radius
    // magnitudes would leave only a few significant digits of it.
    const osg::Vec3d eye = world - look * 1e-6;
    return osg::Matrixd::lookAt(eye, eye + look, up);
}

osg::Quat ZRManip::computeCenterRotation(const osg::Vec3d& world) const
{
    return getRotation(world).getRotate().inverse();
}

// The view direction is the rotation's negative z axis, so level gives pitch 0 and straight down
// -90 degrees. Heading comes from the horizontal part of look, but that part vanishes near the
// vertical. Beyond 0.9 in z, about 64 degrees, the camera's up axis is used instead, negated when
// looking up. Either output pointer may be null.
void ZRManip::getEulerAngles(const osg::Quat& q, double* outHeading, double* outPitch) const
{
    const osg::Matrixd m(q);
    osg::Vec3d look = -getUpVector(m);
    osg::Vec3d front = getFrontVector(m);
    look.normalize();
    front.normalize();
    const double pitch = std::asin(clampTo(look.z(), -1.0, 1.0));
    double heading;
    if (look.z() < -0.9) {
        heading = std::atan2(front.x(), front.y());
    } else if (look.z() > 0.9) {
        heading = std::atan2(-front.x(), -front.y());
    } else {
        heading = std::atan2(look.x(), look.y());
    }
    if (outHeading) {
        *outHeading = normalizeHeading(heading);
    }
    if (outPitch) {
        *outPitch = pitch;
    }
}

void ZRManip::getCompositeEulerAngles(double* outHeading, double* outPitch) const
{
    const osg::Matrixd m = getWorldMatrix() * osg::Matrixd::inverse(_focusFrame);
    getEulerAngles(m.getRotate(), outHeading, outPitch);
}

// Inverse of getEulerAngles, in radians. Heading 0 with pitch -90 degrees gives the identity, the
// straight-down orbit. Heading 90 with pitch 0 turns the look vector (0, 0, -1) to (1, 0, 0), from
// which getEulerAngles reads 90 and 0 again.
osg::Quat ZRManip::getQuaternion(double heading, double pitch) const
{
    const osg::Quat a(heading, osg::Vec3d(0, 0, 1));
    const osg::Quat p(-pitch - osg::PI_2, osg::Vec3d(1, 0, 0));
    return osg::Matrixd::inverse(osg::Matrixd(a * p)).getRotate();
}

void ZRManip::setDistance(double distance)
{
    _range = clampTo(distance, _settings->getMinDistance(), _settings->getMaxDistance());
}

void ZRManip::setLookAt(const osg::Vec3d& center, double heading, double pitch, double range, const osg::Vec3d& offset)
{
    setCenter(center);
    setDistance(range);
    _panUp = getUpVector(_focusFrame);
    _focusTurn = computeCenterRotation(center);
    _focusOffset = offset;
    heading = normalizeHeading(heading);
    pitch = clampTo(pitch, osg::DegreesToRadians(_settings->getMinPitch()),
                    osg::DegreesToRadians(_settings->getMaxPitch()));
    _orbit = getQuaternion(heading, pitch);
}

void ZRManip::setByLookAtRaw(const osg::Vec3d& eye, const osg::Vec3d& center, const osg::Vec3d& up)
{
    setDistance((center - eye).length());
    setCenter(center);
    orbitFromLookAt(eye, center, up);
}

// Expects _focus and _range to be set already. lookAt maps world to eye, so its inverse rotation
// is _orbit followed by _focusTurn, and multiplying by the inverse of _focusTurn leaves _orbit.
// Offsets are cleared because they would shift the camera away from eye.
void ZRManip::orbitFromLookAt(const osg::Vec3d& eye, const osg::Vec3d& center, const osg::Vec3d& up)
{
    _focusOffset.set(0.0, 0.0, 0.0);
    _screenOffset.set(0.0, 0.0);
    _focusTurn = computeCenterRotation(_focus);
    const osg::Matrixd look = osg::Matrixd::lookAt(eye, center, up);
    _orbit = look.getRotate().inverse() * _focusTurn.inverse();
    _panUp = getUpVector(_focusFrame);
    recalculateRoll();
}

// Moves the focal point to the terrain on the line of sight. The hit lies on the line from eye
// through center, so the direction taken from the original center stays right and only the range
// has to follow.
void ZRManip::setByLookAt(const osg::Vec3d& eye, const osg::Vec3d& center, const osg::Vec3d& up)
{
    osg::ref_ptr<osg::Node> scene;
    if (_sceneNode.lock(scene)) {
        setDistance((center - eye).length());
        setCenter(center);
        osg::Vec3d hit, normal;
        const double d = (center - eye).length();
        if (intersect(eye, center, hit, normal)) {
            setCenter(hit);
            setDistance((hit - eye).length());
        } else if (d > 0.0) {
            const osg::Vec3d bc = scene->getBound().center();
            // Nothing was hit up to center, so the ray goes on past it by twice the distance from
            // the eye to the scene's centre. With d = 100 and that distance 1000, the factor is 21
            // and the ray 2100 long.
            const osg::Vec3d far = eye + (center - eye) * ((d + 2.0 * (eye - bc).length()) / d);
            if (intersect(eye, far, hit, normal)) {
                setCenter(hit);
                setDistance((hit - eye).length());
            }
        }
    }
    orbitFromLookAt(eye, center, up);
}

// Splits an eye-to-world matrix into focus, range and orbit. The focus is where the view ray meets
// the terrain. If it misses, the ground on the vertical through the eye is taken with a
// straight-down orbit, and if that misses too, focus, range and orbit stay as they were.
void ZRManip::setByMatrix(const osg::Matrixd& m)
{
    if (!established()) {
        return;
    }
    const osg::Vec3d eye = m.getTrans();
    const osg::Vec3d look = -osg::Vec3d(m(2, 0), m(2, 1), m(2, 2));
    _focusTurn = computeCenterRotation(_focus);

    osg::ref_ptr<osg::Node> scene;
    if (_sceneNode.lock(scene)) {
        const osg::BoundingSphere bs = scene->getBound();
        const double d = static_cast<float>((eye - osg::Vec3d(bs.center())).length() + bs.radius());
        osg::Vec3d hit, normal;
        if (intersect(eye, eye + look * d, hit, normal)) {
            setCenter(hit);
            _focusTurn = computeCenterRotation(_focus);
            setDistance((eye - hit).length());
            // Taking off the range in front and the focus behind leaves the rotation _orbit times
            // _focusTurn. _focusTurn must already be the one for the new focus, which is why it is
            // recomputed after setCenter.
            const osg::Matrixd r = osg::Matrixd::translate(0.0, 0.0, -_range) * m * osg::Matrixd::translate(-_focus);
            _orbit = r.getRotate() * _focusTurn.inverse();
        } else {
            osg::Matrixd frame;
            createLocalCoordFrame(eye, frame);
            const osg::Vec3d up = getUpVector(frame);
            if (intersect(eye + up * d, eye - up * d, hit, normal)) {
                setCenter(hit);
                _focusTurn = computeCenterRotation(_focus);
                setDistance((eye - hit).length());
                _orbit.set(0.0, 0.0, 0.0, 1.0);
            }
        }
        _panUp = getUpVector(_focusFrame);
        recalculateRoll();
        collisionDetect();
    } else {
        setCenter(eye + look);
        setDistance(look.length());
        _orbit = m.getRotate() * _focusTurn.inverse();
    }
}

// Turns _focusTurn so that its up axis lies in the plane of the view direction and the local
// vertical. If those are nearly parallel, with a sine below 0.1 or about 6 degrees, their cross
// product is too short to give a direction, and the side vector comes from the up axis instead.
void ZRManip::recalculateRoll()
{
    const osg::Matrixd m(_focusTurn);
    const osg::Vec3d look = -getUpVector(m);
    const osg::Vec3d upPrime = getFrontVector(m);
    const osg::Vec3d localUp = getUpVector(_focusFrame);
    osg::Vec3d side = look ^ localUp;
    if (side.length() < 0.1) {
        side = upPrime ^ localUp;
        side.normalize();
    }
    osg::Vec3d newUp = side ^ look;
    newUp.normalize();
    osg::Quat q;
    q.makeRotate(upPrime, newUp);
    if (!q.zeroRotation()) {
        _focusTurn = _focusTurn * q;
    }
}

// Searches for ground along the frame's up axis, one ray each way. Both start a tenth of the reach
// behind the focus, so a focus slightly on the wrong side of the surface is still caught. The
// nearer hit wins, and without a hit the focus stays.
void ZRManip::recalculateCenter(const osg::Matrixd& frame)
{
    osg::ref_ptr<osg::Node> scene;
    if (!_sceneNode.lock(scene)) {
        return;
    }
    const double r = scene->getBound().radius() * 0.25;
    const osg::Vec3d up = getUpVector(frame);
    osg::Vec3d ip1, ip2, normal;
    const bool hit1 = intersect(_focus - up * (0.1 * r), _focus + up * r, ip1, normal);
    const bool hit2 = intersect(_focus + up * (0.1 * r), _focus - up * r, ip2, normal);
    if (hit1 && hit2) {
        setCenter((ip1 - _focus).length() < (ip2 - _focus).length() ? ip1 : ip2);
    } else if (hit1) {
        setCenter(ip1);
    } else if (hit2) {
        setCenter(ip2);
    }
}

bool ZRManip::recalculateCenterFromLookVector()
{
    osg::Vec3d eye, target, up;
    const bool ok = intersectLookVector(eye, target, up);
    if (ok) {
        setByLookAtRaw(eye, target, up);
    }
    return ok;
}

// Tries the terrain first, then on a globe the sphere of radius _focusRadius, and on a projected
// map the plane z = 0. On a globe a target hidden behind the curvature is written to outTarget and
// then rejected, so outTarget may be used only when the result is true.
bool ZRManip::intersectLookVector(osg::Vec3d& outEye, osg::Vec3d& outTarget, osg::Vec3d& outUp) const
{
    osg::ref_ptr<MapNode> mapNode;
    if (!_earthNode.lock(mapNode) || !mapNode->getTerrainEngine()) {
        return false;
    }
    osg::Vec3d eye, center, up;
    getWorldInverseMatrix().getLookAt(eye, center, up, 1.0);
    outEye = eye;
    outUp = up;
    const osg::Vec3d far = eye + (center - eye) * 1e8;
    osg::Vec3d hit, normal;
    if (intersect(eye, far, hit, normal)) {
        outTarget = hit;
        return isMapProjected() || GeoMath::isPointVisible(eye, hit, _focusRadius);
    }
    if (_mapSRS.valid() && _mapSRS->isGeographic()) {
        osg::Vec3d i0, i1;
        const unsigned n = GeoMath::interesectLineWithSphere(eye, far, _focusRadius, i0, i1);
        if (n == 1) {
            outTarget = i0;
            return GeoMath::isPointVisible(eye, outTarget, _focusRadius);
        }
        if (n == 2) {
            outTarget = (i0 - eye).length2() < (i1 - eye).length2() ? i0 : i1;
            return GeoMath::isPointVisible(eye, outTarget, _focusRadius);
        }
        return false;
    }
    osg::Vec3d onPlane;
    if (GeoMath::intersectLineWithPlane(eye, eye + (center - eye), osg::Plane(0, 0, 1, 0), onPlane)) {
        outTarget = onPlane;
        return true;
    }
    return false;
}

// Traverses the terrain engine's subgraph alone, so models elsewhere in the map are not hit. On a
// miss both outputs keep their values, and callers have to check the result.
bool ZRManip::intersect(const osg::Vec3d& start, const osg::Vec3d& end, osg::Vec3d& outPoint,
                        osg::Vec3d& outNormal) const
{
    osg::ref_ptr<MapNode> mapNode;
    if (!_earthNode.lock(mapNode) || !mapNode->getTerrainEngine()) {
        return false;
    }
    osg::ref_ptr<osgUtil::LineSegmentIntersector> lsi = new osgUtil::LineSegmentIntersector(start, end);
    lsi->setIntersectionLimit(osgUtil::Intersector::LIMIT_NEAREST);
    osgUtil::IntersectionVisitor iv(lsi.get());
    iv.setTraversalMask(_intersectTraversalMask);
    mapNode->getTerrainEngine()->accept(iv);
    if (!lsi->containsIntersections()) {
        return false;
    }
    const auto& first = *lsi->getIntersections().begin();
    outPoint = first.getWorldIntersectPoint();
    outNormal = first.getWorldIntersectNormal();
    return true;
}

bool ZRManip::screenToWorld(float x, float y, osg::View* view, osg::Vec3d& out) const
{
    auto* v = dynamic_cast<osgViewer::View*>(view);
    if (!v || !v->getCamera()) {
        return false;
    }
    osg::ref_ptr<MapNode> mapNode;
    if (!_earthNode.lock(mapNode) || !mapNode->getTerrain()) {
        return false;
    }
    return mapNode->getTerrain()->getWorldCoordsUnderMouse(v, x, y, out);
}

// Turns the pose into a plain orbit around a ground point. A pitch above -10 degrees is lowered to
// -10 first, from -4 by a turn of -6, since a flatter look may not meet the ground. The eye is
// recorded before the focus moves, so the new range can be measured from it.
void ZRManip::resetLookAt()
{
    double pitch = 0.0;
    getEulerAngles(_orbit, nullptr, &pitch);
    const double tenDegrees = 0.17453292519943295;
    if (pitch > -tenDegrees) {
        rotate(0.0, -(pitch + tenDegrees));
    }
    const osg::Vec3d eye = getWorldMatrix().getTrans();
    // The up axis of this rotation points from the focus back towards the eye, so the ground is
    // searched along the orbit's line of sight and not along the vertical.
    recalculateCenter(osg::Matrixd::rotate(_orbit * _focusTurn));
    setDistance((eye - _focus).length());
    _focusOffset.set(0.0, 0.0, 0.0);
    _screenOffset.set(0.0, 0.0);
    _tetherTurn = osg::Quat();
    _tetherTurnStart = osg::Quat();
    _tetherTurnEnd = osg::Quat();
}

void ZRManip::computeHomePosition()
{
    osg::ref_ptr<osg::Node> scene;
    if (_sceneNode.lock(scene)) {
        const osg::BoundingSphere bs = scene->getBound();
        const osg::Vec3d c = bs.center();
        const double r = bs.radius();
        setHomePosition(c + osg::Vec3d(0.0, -3.5 * r, 0.0001 * r), c, osg::Vec3d(0, 0, 1), _autoComputeHomePosition);
    }
}

// Advances flight and tether before the projection and view matrix are taken from the pose.
// Without a flight the tether applies in full, 1.0; during one it gets the flight's progress p.
// The callback runs last and sees the finished camera.
void ZRManip::updateCamera(osg::Camera& camera)
{
    const double t = osg::Timer::instance()->time_s();
    if (!_flightStart.isSet()) {
        if (isTethering()) {
            updateTether(1.0);
        }
    } else if (_flightEnd.isSet()) {
        const double p = setViewpointFrame(t);
        if (isTethering()) {
            updateTether(p);
        }
    }
    updateProjection(&camera);
    osgGA::CameraManipulator::updateCamera(camera);
    if (_cameraCb.valid()) {
        (*_cameraCb)(&camera);
    }
}

// Gives an orthographic view the size a perspective one would have at the focal distance, using
// the field of view last seen in a perspective frame, or 30 degrees at the start. With 30 degrees,
// range 1000 and a 2:1 viewport, half height is tan(15) * 1000, about 268, and half width 536.
void ZRManip::updateProjection(osg::Camera* camera)
{
    if (!camera || !camera->getViewport()) {
        return;
    }
    const osg::Matrixd& proj = camera->getProjectionMatrix();
    // This element is 1 in an orthographic matrix and 0 in a perspective one.
    if (std::fabs(proj(3, 3) - 1.0) < 1e-6) {
        if (!_settings->getOrthoTracksPerspective()) {
            return;
        }
        double l, r, b, t, n, f;
        proj.getOrtho(l, r, b, t, n, f);
        const osg::Viewport* vp = camera->getViewport();
        const double aspect = vp->width() / vp->height();
        const double halfHeight = std::tan(osg::DegreesToRadians(_knownVFOV) * 0.5) * _range;
        const double halfWidth = halfHeight * aspect;
        camera->setProjectionMatrixAsOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, n, f);
        OE_DEBUG << "ORTHO: ar=" << aspect << ", width=" << vp->width() << ", height=" << vp->height()
                 << ", dist=" << _range << ", vfov=" << _knownVFOV << ", X=" << halfWidth << ", Y=" << halfHeight
                 << std::endl;
    } else {
        double fovy, aspect, n, f;
        if (proj.getPerspective(fovy, aspect, n, f)) {
            _knownVFOV = fovy;
        }
    }
}

void ZRManip::setUpdateCameraCallback(UpdateCameraCallback* cb)
{
    if (cb != _cameraCb.get()) {
        _cameraCb = cb;
    }
}
