#pragma once
// The globe camera manipulator of both views: the camera orbits a focal point
// on the terrain at a range, with a heading and a pitch. The 3D globe view and
// the 2D map view each get one (the 2D one with is2D set); an event that one
// receives is mirrored into the other, so both views show the same place.
//
// Sources by concern: settings and bindings (ZRManipSettings.cpp), camera state
// (ZRManipCamera.cpp), flights and tethering (ZRManipFlights.cpp), events and
// linking (ZRManipEvents.cpp), motion (ZRManipMotion.cpp).
#include <cfloat>
#include <deque>
#include <list>
#include <map>
#include <vector>

#include <osg/ArgumentParser>
#include <osg/Matrixd>
#include <osg/Notify>
#include <osg/Quat>
#include <osg/observer_ptr>
#include <osgEarth/Duration>
#include <osgEarth/GeoData>
#include <osgEarth/Profile>
#include <osgEarth/Revisioning>
#include <osgEarth/TileKey>
#include <osgEarth/Viewpoint>
#include <osgGA/CameraManipulator>
#include <osgGA/GUIEventAdapter>

namespace osgEarth {
class MapNode;
class Profile;
class SpatialReference;
class TerrainCallbackContext;
} // namespace osgEarth
namespace osgViewer {
class View;
}
class ManipTerrainCallback;

class ZRManip : public osgGA::CameraManipulator
{
public:
    // ---- actions and bindings --------------------------------------------

    enum ActionType
    {
        ACTION_NULL,
        ACTION_HOME,
        ACTION_GOTO,
        ACTION_PAN,
        ACTION_PAN_LEFT,
        ACTION_PAN_RIGHT,
        ACTION_PAN_UP,
        ACTION_PAN_DOWN,
        ACTION_ROTATE,
        ACTION_ROTATE_LEFT,
        ACTION_ROTATE_RIGHT,
        ACTION_ROTATE_UP,
        ACTION_ROTATE_DOWN,
        ACTION_ZOOM,
        ACTION_ZOOM_IN,
        ACTION_ZOOM_OUT,
        ACTION_EARTH_DRAG
    };
    typedef std::list<ActionType> ActionTypeVector;

    enum Direction
    {
        DIR_NA,
        DIR_LEFT,
        DIR_RIGHT,
        DIR_UP,
        DIR_DOWN
    };

    enum ActionOptionType
    {
        OPTION_SCALE_X,
        OPTION_SCALE_Y,
        OPTION_CONTINUOUS,
        OPTION_SINGLE_AXIS,
        OPTION_GOTO_RANGE_FACTOR,
        OPTION_DURATION
    };

    // The manipulator's own event kinds, above osgGA's USER bit.
    enum EventKind
    {
        EVENT_MOUSE_CLICK = 0x20000,
        EVENT_MULTI_DRAG = 0x40000,
        EVENT_MULTI_PINCH = 0x80000,
        EVENT_MULTI_TWIST = 0x100000
    };

    enum TetherMode
    {
        TETHER_POSITION,
        TETHER_POSITION_ROTATION,
        TETHER_POSITION_HEADING
    };

    // One option of an action: an id and a bool, int or double in shared storage.
    class ActionOption
    {
    public:
        ActionOption(int option, int value) : _option(option) { _value.i = value; }
        ActionOption(int option, double value) : _option(option) { _value.d = value; }
        ActionOption(int option, bool value) : _option(option) { _value.b = value; }
        int option() const { return _option; }
        // Read the kind that was stored; nothing is converted.
        bool boolValue() const { return _value.b; }
        int intValue() const { return _value.i; }
        double doubleValue() const { return _value.d; }

    private:
        int _option;
        union {
            bool b;
            int i;
            double d;
        } _value{};
    };

    // Options in order; one id may occur twice and readers take the first.
    struct ActionOptions : public std::vector<ActionOption>
    {
        void add(int option, int value) { push_back(ActionOption(option, value)); }
        void add(int option, double value) { push_back(ActionOption(option, value)); }
        void add(int option, bool value) { push_back(ActionOption(option, value)); }
    };

    struct Action
    {
        Action(ActionType type = ACTION_NULL, const ActionOptions& options = ActionOptions());
        ActionType type;
        Direction dir; // always derived from the type
        ActionOptions options;

        // The first option of an id, or the default.
        bool getBoolOption(int option, bool defaultValue) const;
        double getDoubleOption(int option, double defaultValue) const;
    };

    static const Action NullAction;

    // The key of the binding table, ordered by event type, input mask, modifiers.
    struct InputSpec
    {
        InputSpec(int eventType, int inputMask, int modKeyMask)
            : eventType(eventType), inputMask(inputMask), modKeyMask(modKeyMask)
        {
        }
        bool operator<(const InputSpec& rhs) const
        {
            if (eventType != rhs.eventType)
                return eventType < rhs.eventType;
            if (inputMask != rhs.inputMask)
                return inputMask < rhs.inputMask;
            return modKeyMask < rhs.modKeyMask;
        }
        int eventType;
        int inputMask;
        int modKeyMask;
    };
    typedef std::map<InputSpec, Action> ActionBindings;

    // Tunable behaviour and the binding table, shared by reference count. The
    // setters marked "counts" add one to the revision.
    class Settings : public osg::Referenced, public osgEarth::Revisioned
    {
    public:
        Settings() = default;
        Settings(const Settings& rhs) = default;
        Settings& operator=(const Settings& rhs) = default;

        void bindKey(ActionType action, int key, int modKeyMask = 0, const ActionOptions& options = ActionOptions());
        void bindMouse(ActionType action, int buttonMask, int modKeyMask = 0,
                       const ActionOptions& options = ActionOptions());
        void bindMouseClick(ActionType action, int buttonMask, int modKeyMask = 0,
                            const ActionOptions& options = ActionOptions());
        void bindMouseDoubleClick(ActionType action, int buttonMask, int modKeyMask = 0,
                                  const ActionOptions& options = ActionOptions());
        void bindScroll(ActionType action, int scrollingMotion, int modKeyMask = 0,
                        const ActionOptions& options = ActionOptions());
        void bindMultiDrag(ActionType action, const ActionOptions& options = ActionOptions());
        void bindPinch(ActionType action, const ActionOptions& options = ActionOptions());
        void bindTwist(ActionType action, const ActionOptions& options = ActionOptions());

        double getMouseSensitivity() const { return mouseSensitivity; }
        void setMouseSensitivity(double value) { mouseSensitivity = value; }
        double getKeyboardSensitivity() const { return keyboardSensitivity; }
        void setKeyboardSensitivity(double value) { keyboardSensitivity = value; }
        double getScrollSensitivity() const { return scrollSensitivity; }
        void setScrollSensitivity(double value) { scrollSensitivity = value; }
        double getTouchSensitivity() const { return touchSensitivity; }
        void setTouchSensitivity(double value) { touchSensitivity = value; }
        bool getSingleAxisRotation() const { return singleAxisRotation; }
        void setSingleAxisRotation(bool value) { singleAxisRotation = value; }
        bool getLockAzimuthWhilePanning() const { return lockAzimuthWhilePanning; }
        void setLockAzimuthWhilePanning(bool value) { lockAzimuthWhilePanning = value; }

        double getMinPitch() const { return minPitch; }
        double getMaxPitch() const { return maxPitch; }
        // Degrees; the minimum within -89.9..89, the maximum at least the given minimum, at most 89. Counts.
        void setMinMaxPitch(double minPitch, double maxPitch);
        double getMaxXOffset() const { return maxXOffset; }
        double getMaxYOffset() const { return maxYOffset; }
        void setMaxOffset(double maxXOffset, double maxYOffset); // counts
        double getMinDistance() const { return minDistance; }
        double getMaxDistance() const { return maxDistance; }
        void setMinMaxDistance(double minDistance, double maxDistance); // counts

        TetherMode getTetherMode() const { return tetherMode; }
        void setTetherMode(TetherMode mode) { tetherMode = mode; }
        const ActionTypeVector& getBreakTetherActions() const { return breakTetherActions; }

        bool getArcViewpointTransitions() const { return arcViewpointTransitions; }
        void setArcViewpointTransitions(bool value); // counts
        bool getAutoViewpointDurationEnabled() const { return autoViewpointDurationEnabled; }
        void setAutoViewpointDurationEnabled(bool value); // counts
        void getAutoViewpointDurationLimits(double& minSeconds, double& maxSeconds) const
        {
            minSeconds = autoViewpointDurationMin;
            maxSeconds = autoViewpointDurationMax;
        }
        void setAutoViewpointDurationLimits(double minSeconds, double maxSeconds); // counts

        bool getOrthoTracksPerspective() const { return orthoTracksPerspective; }
        void setOrthoTracksPerspective(bool value) { orthoTracksPerspective = value; }
        bool getTerrainAvoidanceEnabled() const { return terrainAvoidanceEnabled; }
        void setTerrainAvoidanceEnabled(bool value) { terrainAvoidanceEnabled = value; }
        double getTerrainAvoidanceMinimumDistance() const { return terrainAvoidanceMinimumDistance; }
        void setTerrainAvoidanceMinimumDistance(double value) { terrainAvoidanceMinimumDistance = value; }
        bool getThrowingEnabled() const { return throwingEnabled; }
        void setThrowingEnabled(bool value) { throwingEnabled = value; }
        double getThrowDecayRate() const { return throwDecayRate; }
        void setThrowDecayRate(double value); // clamped to 0..1
        bool getZoomToMouse() const { return zoomToMouse; }
        void setZoomToMouse(bool value) { zoomToMouse = value; }

        // Reads the "--manip-..." command-line options; bad values change nothing.
        void apply(osg::ArgumentParser& args);

        const ActionBindings& getBindings() const { return bindings; }
        // The bound action, or NullAction; num lock and caps lock do not matter.
        const Action& getAction(int eventType, int inputMask, int modKeyMask) const;
        // Every key a binding is stored under: a modifier mask naming both keys
        // of a pair (ctrl, alt, shift, meta, hyper; in that order) also binds
        // each key alone.
        void expandSpec(const InputSpec& spec, std::list<InputSpec>& out) const;

    protected:
        ~Settings() override = default;

    private:
        friend class ZRManip;
        void bind(const InputSpec& spec, const Action& action);

        ActionBindings bindings;
        bool singleAxisRotation = false;
        bool lockAzimuthWhilePanning = true;
        double mouseSensitivity = 2.0;
        double keyboardSensitivity = 2.0;
        double scrollSensitivity = 2.0;
        double touchSensitivity = 0.002;
        double minPitch = -85.5;
        double maxPitch = -1.0;
        double maxXOffset = 0.0;
        double maxYOffset = 0.0;
        double minDistance = 10.0;
        double maxDistance = 60000000.0;
        TetherMode tetherMode = TETHER_POSITION;
        ActionTypeVector breakTetherActions;
        bool arcViewpointTransitions = true;
        bool autoViewpointDurationEnabled = false;
        double autoViewpointDurationMin = 3.0;
        double autoViewpointDurationMax = 8.0;
        bool orthoTracksPerspective = true;
        bool terrainAvoidanceEnabled = true;
        double terrainAvoidanceMinimumDistance = 1.0;
        bool throwingEnabled = false;
        double throwDecayRate = 0.05;
        bool zoomToMouse = false;
    };

    // ---- callbacks and helper records ------------------------------------

    // Told the node when a tether to it starts, and null when a tether ends.
    struct TetherCallback : public osg::Referenced
    {
        virtual void operator()(osg::Node* node) = 0;
    };
    // Told the camera after every camera update.
    struct UpdateCameraCallback : public osg::Referenced
    {
        virtual void operator()(const osg::Camera* camera) = 0;
    };

    // One recognised gesture of a touch frame.
    struct TouchEvent
    {
        int eventType = 0;
        int buttonMask = 0;
        float dx = 0.0f;
        float dy = 0.0f;
    };

    // A timed motion started by keys and the scroll wheel.
    struct Task : public osg::Referenced
    {
        enum
        {
            MOVE_NONE = 0,
            MOVE_PAN = 1,
            MOVE_ROTATE = 2,
            MOVE_ZOOM = 3
        };
        int type = MOVE_NONE;
        double dx = 0.0, dy = 0.0; // per second of task time
        double remaining = 0.0;    // seconds left
        double lastStep = 0.0;     // frame time of the last step
    };

    // ---- construction -----------------------------------------------------

    // Reads the views and the map nodes' profiles from the plug-in data.
    explicit ZRManip(bool is2D = false);
    // An unlinked 3D manipulator configured from a command line.
    explicit ZRManip(osg::ArgumentParser& args);
    // An unlinked 3D manipulator with a copy of the other's settings.
    ZRManip(const ZRManip& rhs);

    const char* className() const override { return "ZRManip"; }

    // ---- settings ------------------------------------------------------------
    Settings* getSettings() const { return _settings.get(); }
    void applySettings(Settings* settings);

    // ---- viewpoints (durations in seconds; 0 jumps at once) -------------------
    virtual void setViewpoint(const osgEarth::Viewpoint& vp, double durationSeconds = 0.0);
    osgEarth::Viewpoint getViewpoint() const;
    void clearViewpoint();
    bool isSettingViewpoint() const { return _flightStart.isSet() && _flightEnd.isSet(); }
    bool isTethering() const;
    void setHomeViewpoint(const osgEarth::Viewpoint& vp, double durationSeconds = 0.0);
    void setTetherCallback(TetherCallback* cb);
    TetherCallback* getTetherCallback() { return _tetherCb.get(); }
    void setUpdateCameraNodeVisitor(osg::NodeVisitor* nv) { _cameraVisitor = nv; }

    // ---- motion --------------------------------------------------------------
    virtual void pan(double dx, double dy);
    virtual void rotate(double dx, double dy);
    virtual void zoom(double dx, double dy, osg::View* view);
    virtual void drag(double dx, double dy, osg::View* view);

    // ---- state access ------------------------------------------------------------
    bool screenToWorld(float x, float y, osg::View* view, osg::Vec3d& out_coords) const;
    double getDistance() const { return _range; }
    void setDistance(double distance);
    const osg::Quat& getRotation() { return _orbit; }
    void setRotation(const osg::Quat& rotation) { _orbit = rotation; }
    const osgEarth::GeoPoint& centerMap() const { return _focusGeo; }
    void getCompositeEulerAngles(double* out_azim, double* out_pitch = nullptr) const;
    void recalculateCenter() { recalculateCenter(_focusFrame); }
    double getLastKnownVFOV() const { return _knownVFOV; }
    void setInitialVFOV(double vfov) { _knownVFOV = vfov; }
    unsigned int getFindNodeTraversalMask() { return _findMask; }
    void setFindNodeTraversalMask(const unsigned int& mask) { _findMask = mask; }
    void setUpdateCameraCallback(UpdateCameraCallback* cb);
    UpdateCameraCallback* getUpdateCameraCallback() { return _cameraCb.get(); }

    // Sets the process-wide double-click point from the point under the event.
    void getDoubleClickPos(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa);
    void flushMouseEventStack();

    // ---- osgGA::CameraManipulator ------------------------------------------------
    void getUsage(osg::ApplicationUsage&) const override {}
    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;
    void setByMatrix(const osg::Matrixd& matrix) override;
    void setByInverseMatrix(const osg::Matrixd& matrix) override { setByMatrix(osg::Matrixd::inverse(matrix)); }
    osg::Matrixd getMatrix() const override;
    osg::Matrixd getInverseMatrix() const override;
    void updateCamera(osg::Camera& camera) override;
    osgUtil::SceneView::FusionDistanceMode getFusionDistanceMode() const override
    {
        return osgUtil::SceneView::USE_FUSION_DISTANCE_VALUE;
    }
    float getFusionDistanceValue() const override { return static_cast<float>(_range); }
    void setNode(osg::Node* node) override;
    osg::Node* getNode() override;
    void home(double unused) override;
    void home(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;
    void init(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;
    void computeHomePosition(const osg::Camera*, bool) override { computeHomePosition(); }
    virtual void computeHomePosition();

    // Told by the terrain callback about a tile that entered the scene.
    virtual void handleTileAdded(const osgEarth::TileKey& key, osg::Node* tile,
                                 osgEarth::TerrainCallbackContext& context);

protected:
    ~ZRManip() override;

    // settings and bindings
    void configureDefaultSettings();
    void dumpActionInfo(const Action& action, osg::NotifySeverity level) const;

    // camera state
    void ctor_init();
    void reinitialize();
    bool established();
    void setCenter(const osg::Vec3d& center);
    bool createLocalCoordFrame(const osg::Vec3d& worldPos, osg::Matrixd& out_frame) const;
    osg::Matrixd getWorldMatrix() const;
    osg::Matrixd getWorldInverseMatrix() const;
    void setLookAt(const osg::Vec3d& center, double azim, double pitch, double range, const osg::Vec3d& posOffset);
    void setByLookAt(const osg::Vec3d& eye, const osg::Vec3d& lv, const osg::Vec3d& up);
    void setByLookAtRaw(const osg::Vec3d& eye, const osg::Vec3d& lv, const osg::Vec3d& up);
    // Clears the offsets and sets the orbit about the current focal point from a look-at triple.
    void orbitFromLookAt(const osg::Vec3d& eye, const osg::Vec3d& center, const osg::Vec3d& up);
    void getEulerAngles(const osg::Quat& quat, double* out_azim, double* out_pitch) const;
    osg::Quat getQuaternion(double azim, double pitch) const;
    osg::Matrixd getRotation(const osg::Vec3d& center) const;
    osg::Quat computeCenterRotation(const osg::Vec3d& center) const;
    void recalculateRoll();
    void recalculateCenter(const osg::Matrixd& localFrame);
    bool recalculateCenterFromLookVector();
    bool intersect(const osg::Vec3d& beg, const osg::Vec3d& end, osg::Vec3d& out_intersection,
                   osg::Vec3d& out_normal) const;
    bool intersectLookVector(osg::Vec3d& out_eye, osg::Vec3d& out_target, osg::Vec3d& out_up) const;
    void resetLookAt();
    void updateProjection(osg::Camera* camera);

    // flights and tethering
    double setViewpointFrame(double time_s);
    void updateTether(double t);
    void collapseTetherRotationIntoRotation();

    // events
    virtual bool handleMouseAction(const Action& action, osg::View* view);
    virtual bool handleMouseClickAction(const Action& action);
    virtual bool handleKeyboardAction(const Action& action, double duration_s = DBL_MAX);
    virtual bool handleScrollAction(const Action& action, double duration_s = DBL_MAX);
    virtual bool handlePointAction(const Action& action, float mx, float my, osg::View* view);
    // The phases of handle: the frame's own work, a tether broken by the
    // bound action, multi-touch gestures, and mouse, key and scroll events
    // (the action they bind is returned in action).
    void handleFrame(osgGA::GUIActionAdapter& aa, osg::View* view);
    void breakTetherOnAction(const osgGA::GUIEventAdapter& ea);
    bool handleMultiTouch(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa, osg::View* view,
                          Action& action);
    bool handleMouseOrKeyEvent(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa, osg::View* view,
                               Action& action);
    void handleRelease(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa, osg::View* view, Action& action);
    void handleDrag(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa, osg::View* view, Action& action);
    void addMouseEvent(const osgGA::GUIEventAdapter& ea);
    void addTouchEvents(const osgGA::GUIEventAdapter& ea);
    bool parseTouchEvents(std::vector<TouchEvent>& output);
    bool isMouseClick(const osgGA::GUIEventAdapter* mouse_up_event) const;
    void resetMouse(osgGA::GUIActionAdapter& aa, bool flushEventStack = true);
    // Asks the view for frames while the camera moves by itself, and takes
    // back only its own request, so a tool's or an animation's stays.
    void askContinuous(osgGA::GUIActionAdapter& aa, bool on);

    // motion
    virtual void handleContinuousAction(const Action& action, osg::View* view);
    virtual void handleMovementAction(const ActionType& type, double dx, double dy, osg::View* view);
    bool handleAction(const Action& action, double dx, double dy, double duration);
    bool serviceTask(osg::View* view);
    void applyOptionsToDeltas(const Action& action, double& dx, double& dy);
    void collisionDetect();
    // One frame of a running throw; false once it has ended.
    bool serviceThrow(osg::View* view);
    // Starts a throw on a release when the last motion was fast enough.
    bool startThrow(osgGA::GUIActionAdapter& aa);

    bool isMapProjected() const;
    // World position of a point given in any reference.
    osg::Vec3d worldOf(const osgEarth::GeoPoint& point) const;

    // ---- state -------------------------------------------------------------------
    std::deque<std::vector<osgGA::GUIEventAdapter::TouchData::TouchPoint>> _touchFrames;
    osg::ref_ptr<const osgGA::GUIEventAdapter> _prevEvent;
    osg::ref_ptr<const osgGA::GUIEventAdapter> _currEvent;
    osg::ref_ptr<const osgGA::GUIEventAdapter> _pressEvent;
    bool _buttonDown = false;
    osg::observer_ptr<osg::Node> _sceneNode;
    osg::observer_ptr<osgEarth::MapNode> _earthNode;
    osg::ref_ptr<const osgEarth::SpatialReference> _mapSRS;
    double _frameTime = 0.0;
    bool _throwing = false;
    bool _continuousAsked = false;
    double _throwDeltaX = 0.0, _throwDeltaY = 0.0;
    double _moveDeltaX = 0.0, _moveDeltaY = 0.0;
    osg::Vec3d _focus{1, 1, 1};
    osgEarth::GeoPoint _focusGeo;
    double _focusRadius = 0.0;
    osg::Matrixd _focusFrame;
    osg::Quat _tetherTurn;
    osg::Quat _orbit;
    osg::Quat _focusTurn;
    double _range = 1.0;
    osg::Vec3d _focusOffset;
    osg::Vec2d _screenOffset;
    osg::Vec3d _panUp;
    osg::ref_ptr<Task> _timedMove;
    bool _continuousMode = false;
    double _continuousDeltaX = 0.0, _continuousDeltaY = 0.0;
    double _continuousTime = 0.0;
    osgEarth::optional<osgEarth::Viewpoint> _pendingVp;
    osgEarth::Duration _pendingVpDuration;
    osgEarth::optional<osgEarth::Viewpoint> _flightStart, _flightEnd;
    osgEarth::optional<osgEarth::Duration> _flightStartTime;
    osgEarth::Duration _flightDuration;
    double _flightArc = 0.0;
    osg::Quat _tetherTurnStart, _tetherTurnEnd;
    TetherMode _prevTetherMode = TETHER_POSITION;
    osg::Matrixd _mapFrame, _mapFrameInverse;
    unsigned int _frameCount = 0;
    osg::ref_ptr<Settings> _settings;
    osgEarth::optional<osgEarth::Viewpoint> _homeVp;
    double _homeVpDuration = 0.0;
    Action _prevAction;
    double _prevActionTime = 0.0;
    double _knownVFOV = 30.0;
    osg::Vec3d _grabPoint;
    osg::ref_ptr<ManipTerrainCallback> _tileWatcher;
    unsigned int _findMask = 1;
    osg::ref_ptr<TetherCallback> _tetherCb;
    osg::ref_ptr<UpdateCameraCallback> _cameraCb;
    osg::observer_ptr<osg::NodeVisitor> _cameraVisitor;
    bool _is2D = false;
    const osgEarth::Profile* _profile3D = nullptr;
    const osgEarth::Profile* _profile2D = nullptr;
    osgViewer::View* _view3D = nullptr;
    osgViewer::View* _view2D = nullptr;

private:
    void set2D3DControl(osgViewer::View* view, bool enabled, const osgGA::GUIEventAdapter& ea,
                        osgGA::GUIActionAdapter& aa);
    void set2D3DPosition(const osgGA::GUIEventAdapter& ea, double duration);

    friend class ManipTerrainCallback;
};

// The point last double-clicked in either view, in the reference of the other view.
extern osgEarth::GeoPoint doubleClickPoint;
