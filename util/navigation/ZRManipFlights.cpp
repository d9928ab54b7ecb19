// Viewpoint flights along an eased arc, the home viewpoint and tethering the
// camera to a node.
#include "ThreadHandOff.h"
#include "ZRManip.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QThread>
#include <osg/NodeVisitor>
#include <osg/Transform>
#include <osgEarth/MapNode>
#include <osgEarth/Notify>
#include <osgEarth/Terrain>

#include <algorithm>
#include <cmath>

using namespace osgEarth;

namespace {

// Every path from a root down to the node it starts at, root first.
class CollectAllParentPaths : public osg::NodeVisitor
{
public:
    // The mask override lets the climb pass through nodes whose mask is switched off, so a hidden
    // node still yields its paths.
    CollectAllParentPaths() : osg::NodeVisitor(TRAVERSE_PARENTS) { setNodeMaskOverride(~0u); }
    void apply(osg::Node& node) override
    {
        // Going up, the visitor's path grows at its front: it is root first.
        if (node.getNumParents() == 0) {
            _paths.push_back(getNodePath());
        } else {
            traverse(node);
        }
    }
    osg::NodePathList _paths;
};

// The local-to-world matrix of a path below the nearest map node, absolute
// camera or root.
class ComputeLocalToWorld : public osg::NodeVisitor
{
public:
    // The visitor may be null; it is only handed on to each transform that computes its matrix.
    explicit ComputeLocalToWorld(osg::NodeVisitor* nv) : _nv(nv) {}
    void apply(osg::Transform& t) override { t.computeLocalToWorldMatrix(_matrix, _nv); }
    void accumulatePath(const osg::NodePath& path)
    {
        if (path.empty()) {
            return;
        }
        // The search runs from the node upwards and the sum starts just below the first boundary
        // met. With root, map node, A, B it stops at index 1 and sums A and B; a path holding only
        // a root leaves the matrix at identity.
        size_t first = 0;
        for (size_t i = path.size(); i-- > 0;) {
            osg::Node* n = path[i];
            auto* camera = dynamic_cast<osg::Camera*>(n);
            if ((camera && camera->getReferenceFrame() != osg::Transform::RELATIVE_RF) || n->getNumParents() == 0 ||
                dynamic_cast<MapNode*>(n)) {
                first = i + 1;
                break;
            }
        }
        // Root-first order matters, because a relative transform multiplies its matrix in front of
        // those above it. Nodes that are not transforms leave the matrix alone.
        for (size_t i = first; i < path.size(); ++i) {
            path[i]->accept(*this);
        }
    }
    osg::Matrixd _matrix;
    osg::NodeVisitor* _nv;
};

// Takes the first parental path alone, so a node with several parents is placed where that path
// puts it. A null node gives identity.
osg::Matrixd nodeLocalToWorld(osg::Node* node)
{
    if (!node) {
        return osg::Matrixd::identity();
    }
    osg::NodePathList paths = node->getParentalNodePaths();
    if (!paths.empty()) {
        osg::NodePath path = paths.front();
        for (auto i = path.begin(); i != path.end(); ++i) {
            if (dynamic_cast<MapNode*>(*i)) {
                // Dropping what lies above the map node gives a matrix in the map's own world. The
                // erase invalidates the iterator, so the loop has to end here.
                path.erase(path.begin(), i);
                break;
            }
        }
        return osg::computeLocalToWorld(path, true);
    }
    if (auto* t = dynamic_cast<osg::Transform*>(node)) {
        osg::Matrixd m;
        t->computeLocalToWorldMatrix(m, nullptr);
        return m;
    }
    return osg::Matrixd::identity();
}

osg::Vec3d nodeWorldPosition(osg::Node* node)
{
    return node ? osg::Vec3d(0, 0, 0) * nodeLocalToWorld(node) : osg::Vec3d(0, 0, 0);
}

// The blend of two points whose length is the blend of their lengths: the
// path follows the globe.
osg::Vec3d radialLerp(const osg::Vec3d& a, const osg::Vec3d& b, double t)
{
    // Halfway between two points of length 6000 at a right angle, the straight blend has length
    // 4243; normalizing and rescaling brings it back to 6000 instead of cutting through the globe.
    osg::Vec3d dir = a * (1.0 - t) + b * t;
    dir.normalize();
    return dir * (a.length() * (1.0 - t) + b.length() * t);
}

double easeInOutCubic(double t)
{
    // The curve is built once and shared by later calls. It starts and ends slowly: 0.25 maps to
    // 0.0625, 0.5 to 0.5.
    static const QEasingCurve curve(QEasingCurve::InOutCubic);
    return curve.valueForProgress(t);
}

} // namespace

bool ZRManip::isTethering() const
{
    // A flight towards a node already counts as tethering, and it goes on counting after arrival
    // because setViewpointFrame keeps a _flightEnd that has a node.
    return _flightEnd.isSet() && _flightEnd->nodeIsSet();
}

void ZRManip::setTetherCallback(TetherCallback* cb)
{
    if (cb != _tetherCb.get()) {
        _tetherCb = cb;
    }
}

void ZRManip::setViewpoint(const Viewpoint& vp, double durationSeconds)
{
    // The manipulator belongs to the GUI thread; a request from another
    // thread (a camera path player) is carried out there.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The weak reference covers a manipulator deleted before the queued call runs: the lock
        // then fails and the request is dropped. The viewpoint is captured by value since the
        // caller does not wait.
        osg::observer_ptr<ZRManip> weak(this);
        ThreadHandOff::invoke(
            app,
            [weak, vp, durationSeconds] {
                osg::ref_ptr<ZRManip> m;
                if (weak.lock(m)) {
                    m->setViewpoint(vp, durationSeconds);
                }
            },
            Qt::QueuedConnection);
        return;
    }

    Viewpoint v = vp;
    // Without an established manipulator the request is only stored, and a later one replaces it.
    if (!established()) {
        _pendingVp = vp;
        _pendingVpDuration = Duration(durationSeconds, Units::SECONDS);
    } else {
        if (_is2D && v.range().isSet() && v.range()->as(Units::METERS) < 0.0) {
            v.range() = Distance(0.0, Units::METERS);
        }

        // The old node has to be fetched before _flightEnd is overwritten, to tell further down
        // whether the tether changed.
        osg::ref_ptr<osg::Node> oldTether;
        if (isTethering() && _tetherCb.valid()) {
            _flightEnd->getNode(oldTether);
        }

        // This must come before _flightEnd is assigned, because getViewpoint reads the tether node
        // from it.
        _flightStart = getViewpoint();
        _tetherTurnStart = _tetherTurn;
        _tetherTurnEnd = osg::Quat();

        double heading = 0.0, pitch = 0.0;
        getEulerAngles(_orbit, &heading, &pitch);
        // Fields the caller left out are filled from the current camera, so a viewpoint with only
        // a range zooms in place. setViewpointFrame reads heading, pitch and range without
        // checking that they are set.
        if (!v.heading().isSet()) {
            v.heading() = Angle(heading, Units::RADIANS);
        }
        if (!v.pitch().isSet()) {
            v.pitch() = Angle(pitch, Units::RADIANS);
        }
        if (!v.range().isSet()) {
            v.range() = Distance(_range, Units::METERS);
        }
        // With neither node nor focal point given, the camera stays with its current tether node,
        // or else at its current focal point.
        if (!v.nodeIsSet() && !v.focalPoint().isSet()) {
            osg::ref_ptr<osg::Node> startNode;
            if (_flightStart->getNode(startNode)) {
                v.setNode(startNode.get());
            } else {
                v.focalPoint() = _flightStart->focalPoint().get();
            }
        }
        _flightEnd = v;
        _flightDuration = Duration(std::max(durationSeconds, 0.0), Units::SECONDS);

        OE_DEBUG << "[EarthManip] "
                 << "setViewpoint:\n"
                 << "    from " << _flightStart->toString() << "\n"
                 << "    to   " << _flightEnd->toString() << "\n";

        if (durationSeconds > 0.0) {
            osg::ref_ptr<osg::Node> startNode, endNode;
            const osg::Vec3d startWorld =
                _flightStart->getNode(startNode) ? nodeWorldPosition(startNode.get()) : _focus;
            // An unset start time makes the first setViewpointFrame call start the clock, so time
            // spent before that frame does not shorten the flight.
            _flightStartTime.unset();
            osg::Vec3d endWorld;
            if (_flightEnd->getNode(endNode)) {
                endWorld = nodeWorldPosition(endNode.get());
            } else {
                endWorld = worldOf(_flightEnd->focalPoint().get());
            }
            const double r0 = _flightStart->range()->as(Units::METERS);
            const double r1 = _flightEnd->range()->as(Units::METERS);
            const double p0 = _flightStart->pitch()->as(Units::RADIANS);
            const double p1 = _flightEnd->pitch()->as(Units::RADIANS);
            // Pitch is negative when looking down, so this is the camera's height above its
            // target: a range of 1000 m at -30 degrees gives 500 m.
            const double h0 = r0 * std::sin(-p0);
            const double h1 = r1 * std::sin(-p1);
            const double de = (endWorld - startWorld).length();
            // The arc is the distance travelled beyond the change in height. Travelling 10000 m
            // while climbing from 500 m to 2500 m gives 8000 m; a mainly vertical flight gets
            // none.
            _flightArc = _settings->getArcViewpointTransitions() ? std::max(de - std::fabs(h1 - h0), 0.0) : 0.0;

            if (_settings->getAutoViewpointDurationEnabled()) {
                double minS, maxS;
                _settings->getAutoViewpointDurationLimits(minS, maxS);
                const double radius = _mapSRS->getEllipsoid()->getRadiusEquator();
                // The automatic duration replaces the requested one. Distance counts up to one
                // earth radius and the curve rises fast at first: ratio 0 gives the minimum, 1 the
                // maximum, and 0.5 gives k = 0.82, so limits of 2 and 8 s yield about 6.9 s.
                const double ratio = std::min(std::max(de / radius, 0.0), 1.0);
                const double s = 1.0 - ratio;
                const double k = 1.0 - s / (s + 4.5 - 4.5 * s);
                _flightDuration = Duration(minS + (maxS - minS) * k, Units::SECONDS);
            }
        } else {
            // The start time is set first because setViewpointFrame would otherwise only start the
            // clock and return. With a zero duration this one call completes the move.
            _flightStartTime = Duration(_frameTime, Units::SECONDS);
            setViewpointFrame(_frameTime);
        }

        // The callback runs once the new state is in place: with the node when the tether changes
        // to another one, with null when a tether ends, and not at all when the node stays the
        // same.
        if (_tetherCb.valid()) {
            osg::ref_ptr<osg::Node> endNode;
            if (isTethering() && _flightEnd->getNode(endNode)) {
                if (endNode != oldTether) {
                    (*_tetherCb)(endNode.get());
                }
            } else if (oldTether.valid()) {
                (*_tetherCb)(nullptr);
            }
        }
    }
    // A running throw or timed move would push the camera off its new course, so both end here,
    // even when the viewpoint was only stored.
    _throwing = false;
    _timedMove->type = Task::MOVE_NONE;
}

osg::Vec3d ZRManip::worldOf(const GeoPoint& point) const
{
    osg::Vec3d world;
    GeoPoint p = point.transform(_mapSRS.get());
    osg::ref_ptr<MapNode> mapNode;
    // A height relative to the terrain needs the map node's terrain. If the map node is gone, the
    // same number is taken as an absolute altitude.
    if (p.isRelative() && _earthNode.lock(mapNode)) {
        p.toWorld(world, mapNode->getTerrain());
    } else {
        p.altitudeMode() = ALTMODE_ABSOLUTE;
        p.toWorld(world);
    }
    return world;
}

// Places the camera for the given time and returns the eased progress. Both _flightStart and
// _flightEnd must be set; the first call of a timed flight only starts the clock and returns 0.
double ZRManip::setViewpointFrame(double time)
{
    if (!_flightStartTime.isSet()) {
        _flightStartTime = Duration(time, Units::SECONDS);
        return 0.0;
    }
    osg::ref_ptr<osg::Node> startNode, endNode;
    // Node positions are looked up again on each call, so the flight follows nodes that move
    // meanwhile.
    const osg::Vec3d startWorld = _flightStart->getNode(startNode) ? nodeWorldPosition(startNode.get())
                                                                   : worldOf(_flightStart->focalPoint().get());
    const osg::Vec3d endWorld =
        _flightEnd->getNode(endNode) ? nodeWorldPosition(endNode.get()) : worldOf(_flightEnd->focalPoint().get());

    const double duration = _flightDuration.as(Units::SECONDS);
    const double t = duration > 0.0 ? (time - _flightStartTime->as(Units::SECONDS)) / duration : 1.0;
    const double tc = std::min(t, 1.0);
    const double e = (_flightArc > 0.0 || tc > 0.0) ? easeInOutCubic(tc) : tc;

    const osg::Vec3d focus = (_mapSRS.valid() && _mapSRS->isGeographic()) ? radialLerp(startWorld, endWorld, e)
                                                                          : startWorld * (1.0 - e) + endWorld * e;

    const double h0 = _flightStart->heading()->as(Units::RADIANS);
    const double h1 = _flightEnd->heading()->as(Units::RADIANS);
    // The turn takes the short way round: from 350 to 10 degrees the difference of -340 becomes
    // +20, passing through north.
    double dH = h1 - h0;
    if (dH > osg::PI) {
        dH -= 2.0 * osg::PI;
    } else if (dH < -osg::PI) {
        dH += 2.0 * osg::PI;
    }
    const double heading = h0 + e * dH;
    const double p0 = _flightStart->pitch()->as(Units::RADIANS);
    const double p1 = _flightEnd->pitch()->as(Units::RADIANS);
    const double pitch = p0 + e * (p1 - p0);
    const double r0 = _flightStart->range()->as(Units::METERS);
    const double r1 = _flightEnd->range()->as(Units::METERS);
    // The sine is 0 at both ends, so start and end ranges are met, and 1 halfway. From 1000 m to
    // 3000 m with an arc of 8000 m, the middle range is 10000 m.
    const double range = r0 + e * (r1 - r0) + std::sin(osg::PI * e) * _flightArc;
    const osg::Vec3d o0 = _flightStart->positionOffset().isSet() ? _flightStart->positionOffset().get() : osg::Vec3d();
    const osg::Vec3d o1 = _flightEnd->positionOffset().isSet() ? _flightEnd->positionOffset().get() : osg::Vec3d();
    const osg::Vec3d offset = o0 + (o1 - o0) * e;

    setLookAt(focus, heading, pitch, range, offset);
    _tetherTurn.slerp(e, _tetherTurnStart, _tetherTurnEnd);

    if (tc >= 1.0) {
        _flightStart.unset();
        // An end with a node outlives the flight, since isTethering and updateTether depend on it.
        if (!_flightEnd->nodeIsSet()) {
            _flightEnd.unset();
        }
    }
    return e;
}

Viewpoint ZRManip::getViewpoint() const
{
    Viewpoint vp;
    if (isTethering()) {
        // Starting from a copy of the tether viewpoint keeps the node in the result. The focal
        // point is refreshed from where the node is now, or unset if the node no longer exists.
        vp = _flightEnd.get();
        osg::ref_ptr<osg::Node> node;
        if (vp.getNode(node)) {
            GeoPoint p;
            p.fromWorld(_mapSRS.get(), nodeWorldPosition(node.get()));
            vp.focalPoint() = p;
        } else {
            vp.focalPoint().unset();
        }
    } else {
        GeoPoint p;
        p.fromWorld(_mapSRS.get(), _focus);
        vp.focalPoint() = p;
    }
    double heading = 0.0, pitch = 0.0;
    getEulerAngles(_orbit, &heading, &pitch);
    vp.heading() = Angle(osg::RadiansToDegrees(heading), Units::DEGREES);
    vp.pitch() = Angle(osg::RadiansToDegrees(pitch), Units::DEGREES);
    vp.range() = Distance(_range, Units::METERS);
    if (_focusOffset.x() != 0.0 || _focusOffset.y() != 0.0 || _focusOffset.z() != 0.0) {
        vp.positionOffset() = _focusOffset;
    }
    return vp;
}

void ZRManip::clearViewpoint()
{
    // Read before the unsets, after which isTethering is false and the callback could not be told
    // that the tether ended.
    const bool wasTethering = isTethering();
    _flightStart.unset();
    _flightEnd.unset();
    recalculateCenterFromLookVector();
    if (wasTethering && _tetherCb.valid()) {
        (*_tetherCb)(nullptr);
    }
}

void ZRManip::setHomeViewpoint(const Viewpoint& vp, double durationSeconds)
{
    _homeVp = vp;
    _homeVpDuration = durationSeconds;
}

void ZRManip::home(double)
{
    // Goes through the same action as a user's home command; if no home viewpoint is set, the
    // camera stays put.
    handleAction(Action(ACTION_HOME), 0.0, 0.0, 0.0);
}

void ZRManip::home(const osgGA::GUIEventAdapter&, osgGA::GUIActionAdapter& aa)
{
    home(0.0);
    aa.requestRedraw();
}

// Moves the centre to the tethered node and turns the camera with it as the tether mode asks.
// Progress weighs the turn from _tetherTurnStart to the node's: 0 keeps the start, 1 follows the
// node fully.
void ZRManip::updateTether(double progress)
{
    osg::ref_ptr<osg::Node> node;
    if (!_flightEnd.isSet() || !_flightEnd->getNode(node)) {
        return;
    }
    CollectAllParentPaths collect;
    node->accept(collect);
    if (collect._paths.empty()) {
        return;
    }
    osg::ref_ptr<osg::NodeVisitor> nv;
    _cameraVisitor.lock(nv);
    ComputeLocalToWorld compute(nv.get());
    compute.accumulatePath(collect._paths.front());
    osg::Matrixd L = compute._matrix;
    if (!L.valid()) {
        return;
    }
    // During a flight setViewpointFrame places the centre, so it is left alone here. Otherwise the
    // centre goes first, as the turn and up vector are derived from it.
    if (!isSettingViewpoint()) {
        setCenter(osg::Vec3d(0, 0, 0) * L);
        _focusTurn = computeCenterRotation(_focus);
        _panUp = getUpVector(_focusFrame);
    }
    // Divides each axis column by its length, so a uniform scale of 2 disappears and a rotation
    // can be read from the matrix. A zero column is skipped to avoid dividing by zero.
    auto unscaled = [](osg::Matrixd m) {
        for (int c = 0; c < 3; ++c) {
            const double len = osg::Vec3d(m(0, c), m(1, c), m(2, c)).length();
            if (len > 0.0) {
                for (int r = 0; r < 3; ++r) {
                    m(r, c) /= len;
                }
            }
        }
        return m;
    };
    // Keeps only the turn about the local vertical. A node turned 30 degrees anticlockwise gives a
    // = -30 degrees and so a turn of +30; its pitch and roll are dropped.
    auto headingTurn = [this](const osg::Matrixd& m) {
        const osg::Matrixd local = m * osg::Matrixd::inverse(_focusFrame);
        const double a = std::atan2(-local(0, 1), local(0, 0));
        return osg::Quat(-a, osg::Vec3d(0, 0, 1));
    };
    const TetherMode mode = _settings->getTetherMode();
    if (mode != TETHER_POSITION) {
        L = unscaled(L);
        osg::Quat target;
        if (mode == TETHER_POSITION_HEADING) {
            target = headingTurn(L);
        } else {
            target = (L * osg::Matrixd::inverse(osg::Matrixd(_focusTurn))).getRotate();
        }
        _tetherTurn.slerp(progress, _tetherTurnStart, target);
    } else if (_prevTetherMode == TETHER_POSITION_ROTATION) {
        // On leaving full rotation for position only, the heading is kept and the tilt removed.
        // Later calls in this mode leave _tetherTurn as it is.
        _tetherTurn = headingTurn(unscaled(L));
    }
    _prevTetherMode = mode;
}

void ZRManip::collapseTetherRotationIntoRotation()
{
    // The combined angles are read before _tetherTurn is cleared; clearing first would lose the
    // node's share, and not clearing would count it twice. Only heading and pitch survive, with
    // pitch held to the configured limits.
    double heading = 0.0, pitch = 0.0;
    getCompositeEulerAngles(&heading, &pitch);
    pitch = std::min(std::max(pitch, osg::DegreesToRadians(_settings->getMinPitch())),
                     osg::DegreesToRadians(_settings->getMaxPitch()));
    _orbit = getQuaternion(heading, pitch);
    _tetherTurn = osg::Quat();
}
