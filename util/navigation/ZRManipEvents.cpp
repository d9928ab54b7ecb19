// Events of the manipulator: the binding of mouse, keyboard, scroll and touch
// input to actions, the per-frame work, and the linking of the 3D globe and
// the 2D map, whose manipulators mirror each other's events.
#include "FeatureNodeStruct.h"
#include "ZRManip.h"

#include <osg/Timer>
#include <osgEarth/MapNode>
#include <osgEarth/Terrain>
#include <osgViewer/View>

#include <cmath>

using namespace osgEarth;
using GA = osgGA::GUIEventAdapter;

// One variable shared by the linked manipulators. getDoubleClickPos stores the clicked point in
// the SRS of the other view, and set2D3DPosition then sends that view to it. The next double click
// overwrites it.
GeoPoint doubleClickPoint;

namespace {

ZRManip* manipOf(osgViewer::View* view)
{
    return view ? dynamic_cast<ZRManip*>(view->getCameraManipulator()) : nullptr;
}

} // namespace

void ZRManip::flushMouseEventStack()
{
    _prevEvent = nullptr;
    _currEvent = nullptr;
}

void ZRManip::init(const GA&, osgGA::GUIActionAdapter&)
{
    flushMouseEventStack();
}

// The two newest events are kept because handleMouseAction takes the drag delta from their
// difference. After a flush, two more events are needed before a delta exists.
void ZRManip::addMouseEvent(const GA& ea)
{
    _prevEvent = _currEvent;
    _currEvent = &ea;
}

// The off request goes out only if this manipulator asked for updates before, so calling it with
// false again and again does not cancel a request that something else made.
void ZRManip::askContinuous(osgGA::GUIActionAdapter& aa, bool on)
{
    if (on) {
        aa.requestContinuousUpdate(true);
        _continuousAsked = true;
    } else if (_continuousAsked) {
        aa.requestContinuousUpdate(false);
        _continuousAsked = false;
    }
}

void ZRManip::resetMouse(osgGA::GUIActionAdapter& aa, bool flushEventStack)
{
    if (flushEventStack) {
        flushMouseEventStack();
    }
    askContinuous(aa, false);
    _throwing = false;
    _continuousMode = false;
    _grabPoint.set(0.0, 0.0, 0.0);
}

// Judges a click by speed, not by distance alone: the pointer may travel less than 0.1 normalised
// units per second held. After 0.2 s that allows 0.02. With equal time stamps the test fails even
// without movement, as 0 is not below 0.
bool ZRManip::isMouseClick(const GA* release) const
{
    if (!release || !_pressEvent.valid()) {
        return false;
    }
    const float dx = release->getXnormalized() - _pressEvent->getXnormalized();
    const float dy = release->getYnormalized() - _pressEvent->getYnormalized();
    const float distance = std::sqrt(dx * dx + dy * dy);
    return distance < 0.1 * (release->getTime() - _pressEvent->getTime());
}

// Trims to one older frame before adding the new one, so parseTouchEvents compares at most two. An
// event without touch data leaves a single frame, and no gesture is reported for it.
void ZRManip::addTouchEvents(const GA& ea)
{
    addMouseEvent(ea);
    while (_touchFrames.size() > 1) {
        _touchFrames.pop_front();
    }
    if (ea.isMultiTouchEvent()) {
        std::vector<GA::TouchData::TouchPoint> frame;
        const GA::TouchData* data = ea.getTouchData();
        for (auto i = data->begin(); i != data->end(); ++i) {
            frame.push_back(*i);
        }
        _touchFrames.push_back(frame);
    }
}

// Derives gestures from the last two touch frames. Two fingers give a drag, or a pinch and a
// twist, which may both come from the same pair of frames. Otherwise the first finger gives a
// double click or a left-button drag. Nothing is reported until two frames exist.
bool ZRManip::parseTouchEvents(std::vector<TouchEvent>& out)
{
    if (_touchFrames.size() != 2) {
        return false;
    }
    const auto& f0 = _touchFrames.front();
    const auto& f1 = _touchFrames.back();
    const double sens = _settings->getTouchSensitivity();

    if (f0.size() == 2 && f1.size() == 2 && f0[0].phase != GA::TOUCH_ENDED && f1[0].phase != GA::TOUCH_ENDED &&
        f0[1].phase == GA::TOUCH_MOVED && f1[1].phase == GA::TOUCH_MOVED) {
        const osg::Vec2d p00(f0[0].x, f0[0].y), p01(f0[1].x, f0[1].y);
        const osg::Vec2d p10(f1[0].x, f1[0].y), p11(f1[1].x, f1[1].y);
        const osg::Vec2d d0 = p10 - p00, d1 = p11 - p01;
        const osg::Vec2d change = (p11 - p10) - (p01 - p00);
        // The vector between the fingers has changed by at most one unit on each axis, so they
        // moved together. Fingers that moved by (4, 0) and (4.5, 0) differ by 0.5 and give a drag
        // of 4.25 times the sensitivity, their mean.
        if (std::fabs(change.x()) <= 1.0 && std::fabs(change.y()) <= 1.0) {
            TouchEvent e;
            e.eventType = EVENT_MULTI_DRAG;
            e.dx = static_cast<float>((d0.x() + d1.x()) / 2.0 * sens);
            e.dy = static_cast<float>((d0.y() + d1.y()) / 2.0 * sens);
            out.push_back(e);
        } else {
            const double s0 = (p00 - p01).length(), s1 = (p10 - p11).length();
            const double a0 = std::atan2(p00.y() - p01.y(), p00.x() - p01.x());
            const double a1 = std::atan2(p10.y() - p11.y(), p10.x() - p11.x());
            // The turn between the frames, the short way: two fingers side by side
            // lie at about 180 degrees, where the angles jump by a full turn.
            double turn = a1 - a0;
            if (turn > osg::PI) {
                turn -= 2.0 * osg::PI;
            } else if (turn < -osg::PI) {
                turn += 2.0 * osg::PI;
            }
            if (std::fabs(s1 - s0) > 0.0005 / sens) {
                TouchEvent e;
                e.eventType = EVENT_MULTI_PINCH;
                // Negated, so spreading the fingers gives a negative dy: from 100 to 120 units
                // apart yields -20 times the sensitivity.
                e.dy = static_cast<float>(-(s1 - s0) * sens);
                out.push_back(e);
            }
            if (std::fabs(turn) > 0.000005 / sens) {
                TouchEvent e;
                e.eventType = EVENT_MULTI_TWIST;
                e.dx = static_cast<float>(turn);
                out.push_back(e);
            }
        }
    } else if (!f0.empty() && !f1.empty()) {
        if (f1[0].tapCount == 2) {
            TouchEvent e;
            e.eventType = GA::DOUBLECLICK;
            e.buttonMask = GA::LEFT_MOUSE_BUTTON;
            out.push_back(e);
        } else if (f0[0].phase != GA::TOUCH_ENDED && f1[0].phase == GA::TOUCH_MOVED) {
            TouchEvent e;
            e.eventType = GA::DRAG;
            e.buttonMask = GA::LEFT_MOUSE_BUTTON;
            e.dx = static_cast<float>((f1[0].x - f0[0].x) * sens);
            e.dy = static_cast<float>((f1[0].y - f0[0].y) * sens);
            out.push_back(e);
        }
    }
    return !out.empty();
}

// The linked view is served first, then this manipulator. A FRAME event does the per-frame work
// and returns false so that other handlers still see it, and events already marked as handled are
// skipped after that. The tether is broken before the action runs, so the action works on the
// freed camera. Touch events not consumed as gestures fall through to the mouse handling.
bool ZRManip::handle(const GA& ea, osgGA::GUIActionAdapter& aa)
{
    osg::View* view = aa.asView();

    // A double click counts only on the globe.
    if (ea.getEventType() == GA::DOUBLECLICK) {
        osg::Vec3d world;
        if (!screenToWorld(ea.getX(), ea.getY(), view, world)) {
            return false;
        }
    }

    // Of these two calls the one for the opposite view takes effect: the 2D manipulator drives
    // _view3D, the 3D one _view2D. A forwarded event keeps the original aa, so the other
    // manipulator finds its target equal to aa.asView() and does not send it back.
    set2D3DControl(_view3D, _is2D, ea, aa);
    set2D3DControl(_view2D, !_is2D, ea, aa);

    if (!established()) {
        return false;
    }
    if (view && view->getFrameStamp()) {
        _frameTime = view->getFrameStamp()->getReferenceTime();
    }

    if (ea.getEventType() == GA::FRAME) {
        handleFrame(aa, view);
        ++_frameCount;
        return false;
    }

    if (ea.getHandled()) {
        return false;
    }
    Action action = NullAction;
    bool handled = false;

    breakTetherOnAction(ea);

    bool skipEventTypes = false;
    if (ea.isMultiTouchEvent()) {
        handled = handleMultiTouch(ea, aa, view, action);
        skipEventTypes = handled;
    }

    if (!skipEventTypes) {
        handled = handleMouseOrKeyEvent(ea, aa, view, action);
    }

    if (_timedMove->type != Task::MOVE_NONE) {
        askContinuous(aa, true);
    }
    // Kept for later events that carry no binding of their own: handleRelease starts from it, and
    // handleFrame repeats it in continuous mode.
    if (handled && action.type != ACTION_NULL) {
        _prevAction = action;
        _prevActionTime = _frameTime;
    }
    return handled;
}

void ZRManip::handleFrame(osgGA::GUIActionAdapter& aa, osg::View* view)
{
    osg::ref_ptr<osg::Node> scene;
    if (!_sceneNode.lock(scene)) {
        return;
    }
    osg::ref_ptr<MapNode> mapNode;
    if (_earthNode.lock(mapNode)) {
        const osg::NodePathList paths = mapNode->getParentalNodePaths();
        // The transforms above the map node may change between frames, so this is computed anew
        // each time. If the node has several parent paths, the first one counts.
        _mapFrame = paths.empty() ? osg::Matrixd::identity() : osg::computeLocalToWorld(paths.front(), true);
        _mapFrameInverse = osg::Matrixd::inverse(_mapFrame);
    }
    if (_pendingVp.isSet()) {
        const Viewpoint vp = _pendingVp.get();
        const double duration = _pendingVpDuration.as(Units::SECONDS);
        setViewpoint(vp, duration);
        _pendingVp.unset();
        aa.requestRedraw();
    } else if (isSettingViewpoint() && !isTethering() && _frameCount < 2) {
        // On the clock updateCamera advances flights by: the frame
        // stamp's reference time may count from another start, and a
        // flight begun on it would wait that long.
        _flightStartTime = Duration(osg::Timer::instance()->time_s(), Units::SECONDS);
    }
    if (_throwing) {
        serviceThrow(view);
    }
    // Continuous mode is not part of this condition, so the block below asks for a redraw itself
    // on each frame to keep the motion going.
    askContinuous(aa, isSettingViewpoint() || _throwing || _buttonDown);
    if (_continuousMode) {
        handleContinuousAction(_prevAction, view);
        aa.requestRedraw();
    } else {
        _continuousDeltaX = _continuousDeltaY = 0.0;
    }
    if (_timedMove->type != Task::MOVE_NONE) {
        if (serviceTask(view)) {
            askContinuous(aa, true);
        } else {
            askContinuous(aa, false);
            aa.requestRedraw();
        }
    }
}

// Finds the action bound to the event and clears the viewpoint if its type is among those that
// break a tether. For a click the press event supplies the button, because the release event's
// mask no longer contains the button just let go.
void ZRManip::breakTetherOnAction(const GA& ea)
{
    if (!isTethering() || _settings->getBreakTetherActions().empty()) {
        return;
    }
    const Action* bound;
    if (ea.getEventType() == GA::RELEASE && isMouseClick(&ea)) {
        bound = &_settings->getAction(EVENT_MOUSE_CLICK, _pressEvent->getButtonMask(), _pressEvent->getModKeyMask());
    } else {
        bound = &_settings->getAction(ea.getEventType(), ea.getButtonMask(), ea.getModKeyMask());
    }
    for (ActionType t : _settings->getBreakTetherActions()) {
        if (t == bound->type) {
            clearViewpoint();
            break;
        }
    }
}

// Returning true keeps the event from the mouse handling. With no gesture that happens for
// everything but RELEASE, which has to get through so that handleRelease can finish the
// interaction. Gesture deltas already contain the touch sensitivity, and the mouse sensitivity is
// multiplied on top.
bool ZRManip::handleMultiTouch(const GA& ea, osgGA::GUIActionAdapter& aa, osg::View* view, Action& action)
{
    askContinuous(aa, false);
    _throwing = false;
    _continuousMode = false;
    _grabPoint.set(0.0, 0.0, 0.0);
    addTouchEvents(ea);
    std::vector<TouchEvent> gestures;
    if (!parseTouchEvents(gestures)) {
        if (ea.getEventType() == GA::PUSH) {
            _moveDeltaX = _moveDeltaY = 0.0;
        }
        return ea.getEventType() != GA::RELEASE;
    }
    for (const TouchEvent& g : gestures) {
        action = _settings->getAction(g.eventType, g.buttonMask, 0);
        if (action.type == ACTION_NULL) {
            continue;
        }
        double dx = g.dx * _settings->getMouseSensitivity();
        double dy = g.dy * _settings->getMouseSensitivity();
        applyOptionsToDeltas(action, dx, dy);
        _moveDeltaX = dx;
        _moveDeltaY = dy;
        if (action.type == ACTION_GOTO) {
            handlePointAction(action, ea.getX(), ea.getY(), view);
        } else {
            handleMovementAction(action.type, dx, dy, view);
        }
        aa.requestRedraw();
    }
    return true;
}

bool ZRManip::handleMouseOrKeyEvent(const GA& ea, osgGA::GUIActionAdapter& aa, osg::View* view, Action& action)
{
    switch (ea.getEventType()) {
    case GA::PUSH:
        _buttonDown = true;
        // The flush comes before the press is added, so the first drag delta is measured from the
        // press point and not from an event of the previous interaction.
        resetMouse(aa, true);
        addMouseEvent(ea);
        _pressEvent = &ea;
        aa.requestRedraw();
        return true;

    case GA::RELEASE:
        handleRelease(ea, aa, view, action);
        return true;

    case GA::DOUBLECLICK:
        _continuousMode = false;
        _buttonDown = false;
        addMouseEvent(ea);
        if (_pressEvent.valid()) {
            action = _settings->getAction(GA::DOUBLECLICK, _pressEvent->getButtonMask(), _pressEvent->getModKeyMask());
            if (handlePointAction(action, ea.getX(), ea.getY(), view)) {
                aa.requestRedraw();
            }
            resetMouse(aa, true);
            return true;
        }
        return false;

    case GA::DRAG:
        if (_buttonDown) {
            handleDrag(ea, aa, view, action);
            return true;
        }
        return false;

    case GA::KEYDOWN:
        if (ea.getKey() <= 0xFFE0) {
            resetMouse(aa, true);
            action = _settings->getAction(GA::KEYDOWN, ea.getKey(), ea.getModKeyMask());
            // DBL_MAX leaves the move without a practical end. It runs until KEYUP sets the task
            // to MOVE_NONE.
            if (handleKeyboardAction(action, DBL_MAX)) {
                aa.requestRedraw();
            }
            return true;
        }
        return false;

    case GA::KEYUP:
        resetMouse(aa, true);
        _timedMove->type = Task::MOVE_NONE;
        return true;

    case GA::SCROLL: {
        resetMouse(aa, true);
        addMouseEvent(ea);
        action = _settings->getAction(GA::SCROLL, ea.getScrollingMotion(), ea.getModKeyMask());
        const double duration = action.getDoubleOption(OPTION_DURATION, 0.2);
        if (handleScrollAction(action, duration)) {
            aa.requestRedraw();
        }
        return true;
    }

    default:
        return false;
    }
}

// Ending a continuous drag is just a stop, with no throw or click. Otherwise a throw is tried
// first, and if it starts the method returns before resetMouse, which would clear _throwing again.
// A release that is no click is stored after the reset as the sole buffered event.
void ZRManip::handleRelease(const GA& ea, osgGA::GUIActionAdapter& aa, osg::View* view, Action& action)
{
    _buttonDown = false;
    if (_continuousMode) {
        _continuousMode = false;
        askContinuous(aa, false);
        return;
    }
    action = _prevAction;
    if (startThrow(aa)) {
        return;
    }
    if (isMouseClick(&ea)) {
        addMouseEvent(ea);
        if (_pressEvent.valid()) {
            action =
                _settings->getAction(EVENT_MOUSE_CLICK, _pressEvent->getButtonMask(), _pressEvent->getModKeyMask());
            if (handlePointAction(action, ea.getX(), ea.getY(), view)) {
                aa.requestRedraw();
            }
        }
        resetMouse(aa, true);
    } else {
        resetMouse(aa, true);
        addMouseEvent(ea);
    }
}

void ZRManip::handleDrag(const GA& ea, osgGA::GUIActionAdapter& aa, osg::View* view, Action& action)
{
    action = _settings->getAction(GA::DRAG, ea.getButtonMask(), ea.getModKeyMask());
    addMouseEvent(ea);
    const bool wasContinuous = _continuousMode;
    // Has to be set before handleMouseAction, which uses it to choose between moving the camera
    // now and collecting deltas for the frame loop.
    _continuousMode = action.getBoolOption(OPTION_CONTINUOUS, false);
    if (handleMouseAction(action, view)) {
        aa.requestRedraw();
    }
    if (_continuousMode && !wasContinuous) {
        _continuousTime = _frameTime;
    }
    askContinuous(aa, _continuousMode);
    _throwing = false;
}

void ZRManip::applyOptionsToDeltas(const Action& action, double& dx, double& dy)
{
    dx *= action.getDoubleOption(OPTION_SCALE_X, 1.0);
    dy *= action.getDoubleOption(OPTION_SCALE_Y, 1.0);
    if (action.getBoolOption(OPTION_SINGLE_AXIS, false)) {
        if (std::fabs(dx) > std::fabs(dy)) {
            dy = 0.0;
        } else {
            dx = 0.0;
        }
    }
}

bool ZRManip::handleMouseAction(const Action& action, osg::View* view)
{
    if (!_prevEvent.valid() || !_currEvent.valid()) {
        return false;
    }
    double dx = _currEvent->getXnormalized() - _prevEvent->getXnormalized();
    double dy = _currEvent->getYnormalized() - _prevEvent->getYnormalized();
    if (dx == 0.0 && dy == 0.0) {
        return false;
    }
    dx *= _settings->getMouseSensitivity();
    dy *= _settings->getMouseSensitivity();
    applyOptionsToDeltas(action, dx, dy);
    if (_continuousMode) {
        // In continuous mode the drag adds up to a rate that handleFrame's continuous action works
        // from, so the camera keeps moving while the pointer rests. A delta of 0.5 adds 0.005.
        _continuousDeltaX += 0.01 * dx;
        _continuousDeltaY += 0.01 * dy;
    } else {
        _moveDeltaX = dx;
        _moveDeltaY = dy;
        handleMovementAction(action.type, dx, dy, view);
    }
    return true;
}

bool ZRManip::handleMouseClickAction(const Action&)
{
    return false;
}

namespace {

// The signs are those of a pointer drag in the opposite direction: DIR_LEFT gives the positive dx
// of a drag to the right, DIR_UP the negative dy of a drag downwards. Other directions give no
// movement.
void directionDeltas(ZRManip::Direction dir, double& dx, double& dy)
{
    dx = dy = 0.0;
    switch (dir) {
    case ZRManip::DIR_LEFT:
        dx = 1.0;
        break;
    case ZRManip::DIR_RIGHT:
        dx = -1.0;
        break;
    case ZRManip::DIR_UP:
        dy = -1.0;
        break;
    case ZRManip::DIR_DOWN:
        dy = 1.0;
        break;
    default:
        break;
    }
}

} // namespace

bool ZRManip::handleKeyboardAction(const Action& action, double duration)
{
    double dx, dy;
    directionDeltas(action.dir, dx, dy);
    dx *= _settings->getKeyboardSensitivity();
    dy *= _settings->getKeyboardSensitivity();
    applyOptionsToDeltas(action, dx, dy);
    return handleAction(action, dx, dy, duration);
}

bool ZRManip::handleScrollAction(const Action& action, double duration)
{
    const double scale = _settings->getScrollSensitivity() * 1.5;
    double dx, dy;
    directionDeltas(action.dir, dx, dy);
    dx *= scale;
    dy *= scale;
    applyOptionsToDeltas(action, dx, dy);
    return handleAction(action, dx, dy, duration);
}

// For ACTION_GOTO an event from the manipulator's own view supplies the point under the pointer,
// and one forwarded from the linked view uses doubleClickPoint, because its screen position
// belongs to the other camera. If the own view has no hit the focal point stays, but the range is
// still scaled: factor 0.5 takes 2000 m to 1000 m.
bool ZRManip::handlePointAction(const Action& action, float x, float y, osg::View* view)
{
    if (action.type == ACTION_NULL) {
        return true;
    }
    osg::Vec3d world;
    const bool hit = screenToWorld(x, y, view, world);
    if (action.type == ACTION_GOTO) {
        Viewpoint vp = getViewpoint();
        osgViewer::View* own = _is2D ? _view2D : _view3D;
        if (own ? view == static_cast<osg::View*>(own) : hit) {
            // An unlinked manipulator takes the point under the pointer.
            if (hit) {
                GeoPoint p;
                p.fromWorld(_mapSRS.get(), world);
                vp.focalPoint() = p;
            }
        } else {
            vp.focalPoint() = doubleClickPoint;
        }
        const double factor = action.getDoubleOption(OPTION_GOTO_RANGE_FACTOR, 1.0);
        vp.range() = Distance(vp.range()->as(Units::METERS) * factor, Units::METERS);
        setViewpoint(vp, action.getDoubleOption(OPTION_DURATION, 1.0));
    }
    return true;
}

// Mirrors an event of this manipulator to the given linked view. A double click, a left drag and
// the keys copy the resulting position, since the two maps differ in SRS. Other drags, and the
// remaining events including FRAME, are replayed in the other manipulator. Nothing is passed on
// while the middle button alone is held.
void ZRManip::set2D3DControl(osgViewer::View* view, bool enabled, const GA& ea, osgGA::GUIActionAdapter& aa)
{
    if (ea.getHandled() || !view || !enabled || static_cast<osg::View*>(view) == aa.asView()) {
        return;
    }
    osg::ref_ptr<ZRManip> other = manipOf(view);
    if (!other.valid()) {
        return;
    }
    if (ea.getButtonMask() == GA::MIDDLE_MOUSE_BUTTON) {
        return;
    }
    switch (ea.getEventType()) {
    case GA::DOUBLECLICK:
        getDoubleClickPos(ea, aa);
        set2D3DPosition(ea, 0.0);
        break;
    case GA::DRAG:
        if (ea.getButtonMask() == GA::LEFT_MOUSE_BUTTON) {
            set2D3DPosition(ea, 0.0);
        } else {
            other->handle(ea, aa);
        }
        break;
    case GA::KEYDOWN:
    case GA::KEYUP:
        set2D3DPosition(ea, 0.0);
        break;
    default:
        other->handle(ea, aa);
        break;
    }
}

// World coordinates on the projected map are already map coordinates, so the 2D case can wrap them
// directly. On the globe they are geocentric and have to go through fromWorld first. A miss leaves
// the previous point in place.
void ZRManip::getDoubleClickPos(const GA& ea, osgGA::GUIActionAdapter& aa)
{
    osg::Vec3d world;
    if (!screenToWorld(ea.getX(), ea.getY(), aa.asView(), world) || !_profile2D || !_profile3D) {
        return;
    }
    if (_is2D) {
        doubleClickPoint = GeoPoint(_profile2D->getSRS(), world).transform(_profile3D->getSRS());
    } else {
        GeoPoint p;
        p.fromWorld(_profile3D->getSRS(), world);
        doubleClickPoint = GeoPoint(_profile3D->getSRS(), p.x(), p.y(), p.z()).transform(_profile2D->getSRS());
    }
}

// Sends the other view to the place this one shows. The target's own viewpoint is the starting
// value, so its heading and pitch survive and just focal point and range are replaced. A double
// click overrides the duration with one second. Nothing happens unless both views have a
// manipulator of this type.
void ZRManip::set2D3DPosition(const GA& ea, double duration)
{
    ZRManip* m3 = manipOf(_view3D);
    ZRManip* m2 = manipOf(_view2D);
    if (!m3 || !m2 || !_profile2D || !_profile3D) {
        return;
    }
    MapNode* mapNode = MapNode::findMapNode(_view3D->getSceneData());
    const Viewpoint vp3 = m3->getViewpoint();
    const Viewpoint vp2 = m2->getViewpoint();
    if (!vp3.focalPoint().isSet() || !vp2.focalPoint().isSet()) {
        return;
    }
    const GeoPoint f3 = vp3.focalPoint()->transform(_profile3D->getSRS());
    double h = 0.0;
    // The terrain height below the 3D focal point, taken as 0 if it can't be obtained. It is
    // subtracted when the 3D range is carried over to the flat map.
    if (!mapNode || !mapNode->getTerrain() || !mapNode->getTerrain()->getHeight(f3.getSRS(), f3.x(), f3.y(), &h)) {
        h = 0.0;
    }
    const bool doubleClick = ea.getEventType() == GA::DOUBLECLICK;
    const float factor = ea.getButtonMask() == GA::LEFT_MOUSE_BUTTON    ? 0.4f
                         : ea.getButtonMask() == GA::RIGHT_MOUSE_BUTTON ? 2.5f
                                                                        : 1.0f;
    if (_is2D) {
        GeoPoint f2 = vp2.focalPoint()->transform(_profile2D->getSRS()).transform(_profile3D->getSRS());
        Viewpoint v = vp3;
        const double g = mapNode ? FeatureNodeStruct::getHeightGeoPoint(f2, mapNode).alt() : 0.0;
        f2.z() = g;
        if (doubleClick) {
            doubleClickPoint.z() = g;
            v.focalPoint() = doubleClickPoint;
            // The left button zooms in by 0.4 and the right one out by 2.5. A 2D range of 5000
            // with the left button gives 2010 m here.
            v.range() = Distance(m2->_range * factor + 10.0, Units::METERS);
            duration = 1.0;
        } else {
            v.focalPoint() = f2;
            // The ground height is added to the range: 5000 over terrain at 300 m gives 5310.
            v.range() = Distance(m2->_range + g + 10.0, Units::METERS);
        }
        m3->setViewpoint(v, duration);
    } else {
        Viewpoint v = vp2;
        GeoPoint f = f3.transform(_profile2D->getSRS());
        f.z() = 0.0;
        if (doubleClick) {
            v.focalPoint() = doubleClickPoint;
            // From the globe to the map the height comes off instead: a range of 5000 over 300 m
            // of terrain gives 1700 for a left double click, and 4700 in the plain case below.
            v.range() = Distance(m3->_range * factor - h, Units::METERS);
            duration = 1.0;
        } else {
            v.focalPoint() = f;
            v.range() = Distance(m3->_range - h, Units::METERS);
        }
        m2->setViewpoint(v, duration);
    }
}
