// Motion of the manipulator: pan, rotate, zoom and the earth drag, throws,
// continuous drags, timed key and scroll motion and terrain avoidance.
#include "ZRManip.h"

#include <osgEarth/MapNode>
#include <osgEarth/Terrain>
#include <osgViewer/View>

#include <algorithm>
#include <cmath>

using namespace osgEarth;

namespace {

double clampTo(double v, double lo, double hi)
{
    // If the bounds are reversed, the lower one wins.
    return std::max(lo, std::min(v, hi));
}

// The point on the horizon seen from the camera in the direction of the
// window position (x, y): the tangent point of the earth sphere in the
// plane of the view ray and the line from the eye to the earth's centre.
osg::Vec3d horizonPoint(const osg::Camera* camera, double x, double y, double radius)
{
    const osg::Matrixd V = camera->getViewMatrix();
    const osg::Matrixd Vinv = camera->getInverseViewMatrix();
    osg::Matrixd pw = camera->getProjectionMatrix();
    if (camera->getViewport()) {
        pw = pw * camera->getViewport()->computeWindowMatrix();
    }
    // The eye is the origin of view space, so the unprojected window point serves directly as the
    // ray's direction.
    osg::Vec3d ray = osg::Vec3d(x, y, 0.0) * osg::Matrixd::inverse(pw);
    ray.normalize();
    const osg::Vec3d centre = osg::Vec3d(0, 0, 0) * V;
    const double d = centre.length();
    // From on or inside the sphere there is no tangent, so the eye's own position is returned.
    if (d <= radius) {
        return osg::Vec3d(0, 0, 0) * Vinv;
    }
    const osg::Vec3d toCentre = centre / d;
    osg::Vec3d across = ray - toCentre * (ray * toCentre);
    // A ray straight at the centre has no sideways part; the view's up direction, made
    // perpendicular to the centre line, stands in for it.
    if (across.length2() < 1e-24) {
        across = osg::Vec3d(0, 1, 0) - toCentre * toCentre.y();
    }
    across.normalize();
    // Splits the tangent line into a part towards the centre and one across. For radius 3 and
    // distance 5 the tangent is 4 long: along is 3.2 and rho is 2.4, and the point lies exactly 3
    // from the centre.
    const double along = (d * d - radius * radius) / d;
    const double rho = radius * std::sqrt(d * d - radius * radius) / d;
    const osg::Vec3d tangent = toCentre * along + across * rho;
    return tangent * Vinv;
}

} // namespace

void ZRManip::handleMovementAction(const ActionType& type, double dx, double dy, osg::View* view)
{
    switch (type) {
    case ACTION_PAN:
        pan(dx, dy);
        break;
    case ACTION_ROTATE:
        // In continuous mode the smaller movement is dropped so the camera turns about one axis at
        // a time; when both are equal, dy is kept.
        if (_continuousMode && _settings->getSingleAxisRotation()) {
            if (std::fabs(dx) > std::fabs(dy)) {
                dy = 0.0;
            } else {
                dx = 0.0;
            }
        }
        rotate(dx, dy);
        break;
    case ACTION_ZOOM:
        zoom(dx, dy, view);
        break;
    case ACTION_EARTH_DRAG:
        // A throw has no pointer movement to follow, and drag works from the mouse events rather
        // than from dx and dy, so a thrown earth drag goes on as a pan at half the delta.
        if (_throwing) {
            pan(dx * 0.5, dy * 0.5);
        } else {
            drag(dx, dy, view);
        }
        break;
    default:
        break;
    }
}

void ZRManip::handleContinuousAction(const Action& action, osg::View* view)
{
    // Scales the deltas by elapsed time in sixtieths of a second, so speed does not depend on the
    // frame rate: a frame of 33 ms counts as about 2 steps.
    const double t = (_frameTime - _continuousTime) / 0.016666666;
    _continuousTime = _frameTime;
    handleMovementAction(action.type, _continuousDeltaX * t, _continuousDeltaY * t, view);
}

// Home is carried out at once; pan, rotate and zoom are stored for serviceTask, replacing a timed
// move still running. Here dx and dy are rates per second and the duration is in seconds. Returns
// false for actions it does not handle.
bool ZRManip::handleAction(const Action& action, double dx, double dy, double duration)
{
    int type;
    switch (action.type) {
    case ACTION_HOME:
        if (_homeVp.isSet()) {
            setViewpoint(_homeVp.get(), _homeVpDuration);
        }
        return true;
    case ACTION_PAN:
    case ACTION_PAN_LEFT:
    case ACTION_PAN_RIGHT:
    case ACTION_PAN_UP:
    case ACTION_PAN_DOWN:
        type = Task::MOVE_PAN;
        break;
    case ACTION_ROTATE:
    case ACTION_ROTATE_LEFT:
    case ACTION_ROTATE_RIGHT:
    case ACTION_ROTATE_UP:
    case ACTION_ROTATE_DOWN:
        type = Task::MOVE_ROTATE;
        break;
    case ACTION_ZOOM:
    case ACTION_ZOOM_IN:
    case ACTION_ZOOM_OUT:
        type = Task::MOVE_ZOOM;
        break;
    default:
        return false;
    }
    _timedMove->type = type;
    _timedMove->dx = dx;
    _timedMove->dy = dy;
    _timedMove->remaining = duration;
    // Counting starts at the current frame, so the first step covers only the time since the
    // request.
    _timedMove->lastStep = _frameTime;
    return true;
}

bool ZRManip::serviceTask(osg::View* view)
{
    if (_timedMove->type == Task::MOVE_NONE) {
        return false;
    }
    const double elapsed = _frameTime - _timedMove->lastStep;
    if (elapsed > 0.0) {
        // The last step is cut to the time left, so the total is rate times duration at any frame
        // rate: with 0.01 s remaining and 0.016 s elapsed, only 0.01 s of motion is applied.
        const double step = std::min(elapsed, _timedMove->remaining);
        const double dx = step * _timedMove->dx, dy = step * _timedMove->dy;
        switch (_timedMove->type) {
        case Task::MOVE_PAN:
            pan(dx, dy);
            break;
        case Task::MOVE_ROTATE:
            rotate(dx, dy);
            break;
        case Task::MOVE_ZOOM:
            zoom(dx, dy, view);
            break;
        default:
            break;
        }
        _timedMove->remaining -= step;
        _timedMove->lastStep = _frameTime;
        if (_timedMove->remaining <= 0.0) {
            _timedMove->type = Task::MOVE_NONE;
        }
    }
    // True tells the caller that the move has time left and needs another frame.
    return _timedMove->type != Task::MOVE_NONE;
}

bool ZRManip::startThrow(osgGA::GUIActionAdapter& aa)
{
    _throwDeltaX = std::fabs(_moveDeltaX) > 0.01 ? _moveDeltaX : 0.0;
    _throwDeltaY = std::fabs(_moveDeltaY) > 0.01 ? _moveDeltaY : 0.0;
    // A throw needs the last action less than 0.05 s ago, so holding the pointer still before
    // release leaves the map at rest. Deltas of 0.01 or less were already zeroed above.
    if (_settings->getThrowingEnabled() && (_frameTime - _prevActionTime) < 0.05 &&
        (_throwDeltaX != 0.0 || _throwDeltaY != 0.0)) {
        _throwing = true;
        aa.requestRedraw();
        aa.requestContinuousUpdate(true);
        return true;
    }
    return false;
}

bool ZRManip::serviceThrow(osg::View* view)
{
    const double decay = 1.0 - _settings->getThrowDecayRate();
    // Each axis shrinks by a constant factor and stops at 1% of the released delta, so _moveDeltaX
    // and _moveDeltaY must stay unchanged during a throw. A decay rate of 0.05 multiplies by 0.95
    // per call and ends after about 90 calls.
    _throwDeltaX = std::fabs(_throwDeltaX) > 0.01 * std::fabs(_moveDeltaX) ? _throwDeltaX * decay : 0.0;
    _throwDeltaY = std::fabs(_throwDeltaY) > 0.01 * std::fabs(_moveDeltaY) ? _throwDeltaY * decay : 0.0;
    if (_throwDeltaX == 0.0 && _throwDeltaY == 0.0) {
        _throwing = false;
        return false;
    }
    handleMovementAction(_prevAction.type, _throwDeltaX, _throwDeltaY, view);
    return true;
}

void ZRManip::pan(double dx, double dy)
{
    // While tethered the centre belongs to the node and updateTether would put it back, so the
    // view is shifted by a limited screen offset instead.
    if (isTethering()) {
        _screenOffset.x() -= _range * dx;
        _screenOffset.y() -= _range * dy;
        _screenOffset.x() = clampTo(_screenOffset.x(), -_settings->getMaxXOffset(), _settings->getMaxXOffset());
        _screenOffset.y() = clampTo(_screenOffset.y(), -_settings->getMaxYOffset(), _settings->getMaxYOffset());
        collisionDetect();
        return;
    }
    if (!recalculateCenterFromLookVector()) {
        return;
    }
    const osg::Matrixd rot = osg::Matrixd::rotate(_orbit * _focusTurn);
    osg::Vec3d side = getSideVector(rot);
    // The two cross products make both axes perpendicular to _panUp, so the pan stays horizontal
    // however steeply the camera looks down.
    osg::Vec3d forward = _panUp ^ side;
    side = forward ^ _panUp;
    forward.normalize();
    side.normalize();

    // The centre moves against the pointer by 0.3 of the range per unit, so panning feels alike at
    // any height: range 1000 and dx 0.1 give 30 m.
    const double s = static_cast<double>(-0.3f) * _range;
    osg::Vec3d focus = _focus + forward * (s * dy) + side * (s * dx);
    // A straight step leaves the globe along a tangent; restoring the old length keeps the centre
    // at the same distance from the earth's centre.
    if (_mapSRS.valid() && _mapSRS->isGeographic()) {
        focus.normalize();
        focus *= _focus.length();
    }
    setCenter(focus);

    // With azimuth locked, the turn is rebuilt from the new position. Otherwise the old one is
    // carried along by the smallest rotation between the up vectors, so the heading relative to
    // north may drift.
    if (_settings->getLockAzimuthWhilePanning()) {
        _focusTurn = computeCenterRotation(_focus);
    } else {
        const osg::Vec3d newUp = getUpVector(_focusFrame);
        osg::Quat q;
        q.makeRotate(_panUp, newUp);
        if (!q.zeroRotation()) {
            _focusTurn = _focusTurn * q;
            // The reference up vector advances only together with the turn, so a step too small to
            // give a rotation still counts in the next one.
            _panUp = newUp;
        }
    }
    collisionDetect();
}

void ZRManip::rotate(double dx, double dy)
{
    // The limits stop short of 90 degrees because heading is undefined when looking straight up or
    // down. A step past a limit is dropped whole, not shortened: at -85 degrees with a limit of
    // -89.9, a step of -6 changes nothing, while dx still applies.
    const double lowest = osg::DegreesToRadians(std::max(_settings->getMinPitch(), -89.9));
    const double highest = osg::DegreesToRadians(std::min(_settings->getMaxPitch(), 89.9));
    double pitch = 0.0;
    getEulerAngles(_orbit, nullptr, &pitch);
    if (pitch + dy > highest || pitch + dy < lowest) {
        dy = 0.0;
    }
    const osg::Vec3d z(0.0, 0.0, 1.0);
    osg::Vec3d side = getSideVector(osg::Matrixd::rotate(_orbit));
    const osg::Vec3d forward = z ^ side;
    side = forward ^ z;
    side.normalize();
    // The tilt comes before the turn because its axis was taken from the orbit as it stood before
    // turning.
    _orbit = _orbit * osg::Quat(dy, side) * osg::Quat(-dx, z);
    collisionDetect();
}

void ZRManip::zoom(double, double dy, osg::View* view)
{
    // The range changes by a proportion: dy of -0.1 takes 1000 m to 900 m, and positive values
    // zoom out.
    const double scale = 1.0 + dy;
    double newRange = scale * _range;

    if (!isTethering() && _settings->getZoomToMouse() && view) {
        auto* v = dynamic_cast<osgViewer::View*>(view);
        if (!v || !_currEvent.valid()) {
            return;
        }
        float lx, ly;
        if (!v->getCameraContainingPosition(_currEvent->getX(), _currEvent->getY(), lx, ly) && !v->getCamera()) {
            return;
        }
        // A new zoom gesture forgets the old target. Within a gesture the first point found is
        // kept, so the zoom does not wander as the terrain under the pointer changes. A zero
        // vector means no point.
        if (_prevAction.type != ACTION_ZOOM) {
            _grabPoint.set(0.0, 0.0, 0.0);
        }
        osg::Vec3d target = _grabPoint;
        bool haveTarget = target != osg::Vec3d();
        if (!haveTarget && screenToWorld(_currEvent->getX(), _currEvent->getY(), view, target)) {
            _grabPoint = target;
            haveTarget = true;
        }
        if (haveTarget) {
            if (!_mapSRS.valid() || !_mapSRS->isGeographic()) {
                osg::Vec3d eye, centre, up;
                getWorldInverseMatrix().getLookAt(eye, centre, up, 1.0);
                osg::Vec3d dir = target - eye;
                dir.normalize();
                // On a flat map eye and centre shift together towards the target, which keeps the
                // viewing direction. At range 1000 and scale 0.9 they move 100 m.
                const double move = _range - scale * _range;
                const osg::Vec3d newEye = eye + dir * move;
                const osg::Vec3d newCentre = centre - eye + newEye;
                setByLookAt(newEye, newCentre, up);
                return;
            }
            osg::Quat q;
            q.makeRotate(_focus, target);
            const osg::Vec3d localTarget = _focusTurn.inverse() * target;
            // The centre turns towards the target by the fraction the range shrinks: scale 0.9
            // gives about 0.1, a little more if the target lies lower along the centre's up axis.
            // Zooming out makes it negative and turns the centre away.
            const double ratio = _focus.length() / localTarget.z() * (_range - scale * _range) / _range;
            osg::Quat part;
            part.slerp(ratio, osg::Quat(), q);
            setCenter(part * _focus);
            _focusTurn = computeCenterRotation(_focus);
        }
    }
    setDistance(newRange);
    collisionDetect();
}

// Moves the map so that the point grabbed first stays under the pointer. The deltas are ignored;
// the previous and current mouse events give the positions.
void ZRManip::drag(double, double, osg::View* view)
{
    auto* v = dynamic_cast<osgViewer::View*>(view);
    if (!v) {
        return;
    }
    if (_prevAction.type != ACTION_EARTH_DRAG) {
        _grabPoint.set(0.0, 0.0, 0.0);
    }
    const double radius = _mapSRS.valid() ? _mapSRS->getEllipsoid()->getRadiusEquator() : 6378137.0;
    if (!_currEvent.valid() || !_prevEvent.valid()) {
        return;
    }
    float lx, ly;
    const osg::Camera* camera = v->getCameraContainingPosition(_currEvent->getX(), _currEvent->getY(), lx, ly);
    if (!camera) {
        camera = v->getCamera();
    }
    if (!camera) {
        return;
    }
    const bool geocentric = _mapSRS.valid() && _mapSRS->isGeographic();
    const bool hasGrab = _grabPoint != osg::Vec3d();

    osg::Vec3d start, end;
    osg::Vec3d hit;
    if (screenToWorld(_prevEvent->getX(), _prevEvent->getY(), view, hit)) {
        // Measuring from the first grabbed point, not from the last hit, keeps small errors from
        // adding up over a long drag.
        start = hasGrab ? _grabPoint : hit;
        if (!hasGrab) {
            _grabPoint = hit;
        }
    } else {
        // Off the terrain, a globe offers its horizon as a substitute. A flat map has none, so the
        // move is skipped.
        if (!geocentric) {
            return;
        }
        start = hasGrab ? _grabPoint : horizonPoint(camera, _prevEvent->getX(), _prevEvent->getY(), radius);
    }
    if (!screenToWorld(_currEvent->getX(), _currEvent->getY(), view, end)) {
        if (!geocentric) {
            return;
        }
        end = horizonPoint(camera, _currEvent->getX(), _currEvent->getY(), radius);
    }

    if (!geocentric) {
        // Dragging from 100 to 130 moves the centre by -30, which brings the grabbed point under
        // the pointer.
        setCenter(_focus + start - end);
        return;
    }

    osg::Quat w;
    w.makeRotate(start, end);
    // The earth cannot turn, so the camera makes the opposite rotation about the earth's centre.
    const osg::Quat c = w.conj();
    const osg::Matrixd Vinv = camera->getInverseViewMatrix();
    // Splits the camera's pose at the centre point: P is that point, base is its local frame
    // placed in the world, and L is the rotation left over, so that L * base equals F.
    const osg::Matrixd F = osg::Matrixd::translate(-_screenOffset.x(), -_screenOffset.y(), -_range) * Vinv;
    const osg::Vec3d P = F.getTrans();
    const osg::Quat turnP = computeCenterRotation(P);
    const osg::Matrixd L = F * osg::Matrixd::translate(-P) * osg::Matrixd::rotate(turnP.inverse());
    const osg::Matrixd base = osg::Matrixd::rotate(turnP) * osg::Matrixd::translate(P);
    const osg::Matrixd C = osg::Matrixd::rotate(c);
    osg::Matrixd N = base * C;

    if (_settings->getLockAzimuthWhilePanning()) {
        // Turn the frame about the radial axis through the end point (before the
        // drag's rotation, so the grabbed point stays under the pointer) until
        // its east axis is level: A cos t + B sin t + K = 0, the coefficients
        // read off the east axis' height at three angles.
        osg::Vec3d a = -end;
        a.normalize();
        auto turnedBy = [&](double t) { return base * osg::Matrixd::rotate(t, a) * C; };
        auto eastZ = [&](double t) { return turnedBy(t)(0, 2); };
        // At the three angles the height is A + K, B + K and K - A, so the half sum of the first
        // and last is K and their half difference is A.
        const double f0 = eastZ(0.0), fHalf = eastZ(osg::PI_2), fPi = eastZ(osg::PI);
        const double K = (f0 + fPi) * 0.5, A = (f0 - fPi) * 0.5, B = fHalf - K;
        // In x = sin t: (A^2 + B^2) x^2 + 2BK x + (K^2 - A^2) = 0.
        const double qa = A * A + B * B;
        const double qb = 2.0 * B * K;
        const double qc = K * K - A * A;
        const double disc = qb * qb - 4.0 * qa * qc;
        // The height hardly changes with the angle, or no angle makes the axis level; the camera
        // then stays where it is for this event.
        if (std::fabs(qa) <= 1e-6 || disc < 0.0) {
            return;
        }
        const double root = std::sqrt(disc);
        const double xs[2] = {(-qb + root) / (2.0 * qa), (-qb - root) / (2.0 * qa)};
        bool chosen = false;
        for (double x : xs) {
            if (std::fabs(x) > 1.0) {
                continue;
            }
            // Of the two angles with this sine, the one that solves the equation unsquared.
            const double t1 = std::asin(x), t2 = osg::PI - t1;
            const double theta = std::fabs(eastZ(t1)) <= std::fabs(eastZ(t2)) ? t1 : t2;
            const osg::Matrixd turned = turnedBy(theta);
            if (turned(1, 2) >= 0.0) { // north still points up
                N = turned;
                chosen = true;
                break;
            }
        }
        if (!chosen) {
            return;
        }
        // Only the centre moves and _orbit stays, which keeps heading and pitch as they were
        // relative to the local frame.
        setCenter(N.getTrans());
    } else {
        // Finds the turn about the local vertical that levels the east axis: cos(theta) * N(0,2) +
        // sin(theta) * N(1,2) must be 0.
        double theta = std::atan2(-N(0, 2), N(1, 2));
        double s = std::sin(theta), co = std::cos(theta);
        if (N(1, 2) * co - N(0, 2) * s < 0.0) {
            s = -s;
            co = -co;
        }
        osg::Matrixd M;
        M.makeRotate(osg::Quat(std::atan2(s, co), osg::Vec3d(0, 0, 1)));
        setCenter((M * N).getTrans());
        // The orbit takes up the inverse of M, cancelling the turn given to the frame. The view
        // direction is thus preserved while the heading relative to north changes.
        const osg::Matrixd orbit =
            osg::Matrixd::translate(_screenOffset.x(), _screenOffset.y(), _range) * L * osg::Matrixd::inverse(M);
        _orbit = orbit.getRotate();
    }
    // Both values depend on the centre, so they are renewed after setCenter; the next pan starts
    // from this up vector.
    _focusTurn = computeCenterRotation(_focus);
    _panUp = getUpVector(_focusFrame);
}

void ZRManip::collisionDetect()
{
    if (!_settings->getTerrainAvoidanceEnabled() || !_mapSRS.valid()) {
        return;
    }
    const osg::Vec3d eye = getWorldMatrix().getTrans();
    osg::Matrixd frame;
    createLocalCoordFrame(eye, frame);
    osg::Vec3d up = getUpVector(frame);
    up.normalize();
    const osg::EllipsoidModel* ellipsoid = _mapSRS->getEllipsoid();
    const double r = std::min(ellipsoid->getRadiusEquator(), ellipsoid->getRadiusPolar());
    osg::Vec3d hit, normal;
    // The vertical line reaches one smaller earth radius to either side of the eye, so terrain is
    // found even when the eye has sunk beneath it.
    if (!intersect(eye + up * r, eye - up * r, hit, normal)) {
        return;
    }
    const osg::Vec3d safe = hit + up * _settings->getTerrainAvoidanceMinimumDistance();
    osg::Vec3d toEye = eye - safe;
    toEye.normalize();
    // The product is not positive when the eye is at or below the minimum height. With terrain at
    // 100, a minimum distance of 10 and the eye at 105, the eye is moved to 110.
    if (toEye * up <= 0.0) {
        // Looking at the focus from a new height would change the orbit, so the old one is put
        // back and the user's heading and pitch remain.
        const osg::Quat keep = _orbit;
        setByLookAtRaw(safe, _focus, up);
        _orbit = keep;
    }
}

void ZRManip::handleTileAdded(const TileKey& key, osg::Node*, TerrainCallbackContext&)
{
    // While tethered or in flight the centre is set elsewhere, so new terrain must not move it.
    if (!_settings->getTerrainAvoidanceEnabled() || isTethering() || isSettingViewpoint()) {
        return;
    }
    // Only a tile covering the focal point can change the ground there. The centre is renewed
    // before the eye is checked, because collisionDetect looks back at it.
    if (key.getExtent().contains(_focusGeo.x(), _focusGeo.y())) {
        recalculateCenterFromLookVector();
        collisionDetect();
    }
}
