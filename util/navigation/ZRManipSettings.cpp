// Settings, action tables and the default bindings of the camera manipulator.
#include "ZRManip.h"

#include <osgEarth/Notify>

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace {

// Indexed directly by ActionType when dumpActionInfo prints, so the order must follow that enum: a
// new action needs its name at the matching position.
const char* const s_actionNames[] = {"null",        "home",     "goto",    "pan",         "pan-left",     "pan-right",
                                     "pan-up",      "pan-down", "rotate",  "rotate-left", "rotate-right", "rotate-up",
                                     "rotate-down", "zoom",     "zoom-in", "zoom-out",    "earth-drag"};

// Indexed by option number, in step with s_actionOptionTypes below; a new option needs an entry at
// the same position in both tables.
const char* const s_actionOptionNames[] = {"scale-x",     "scale-y",           "continuous",
                                           "single-axis", "goto-range-factor", "duration"};

// 1 = the option holds a double, 0 = a bool.
const short s_actionOptionTypes[] = {1, 1, 0, 0, 1, 1};

// Derives the direction from the type alone, so callers that build an Action never pass one.
// Zooming in counts as up and zooming out as down; types with no built-in direction, such as plain
// pan, rotate or zoom, give DIR_NA.
ZRManip::Direction directionOf(ZRManip::ActionType type)
{
    switch (type) {
    case ZRManip::ACTION_PAN_LEFT:
    case ZRManip::ACTION_ROTATE_LEFT:
        return ZRManip::DIR_LEFT;
    case ZRManip::ACTION_PAN_RIGHT:
    case ZRManip::ACTION_ROTATE_RIGHT:
        return ZRManip::DIR_RIGHT;
    case ZRManip::ACTION_PAN_UP:
    case ZRManip::ACTION_ROTATE_UP:
    case ZRManip::ACTION_ZOOM_IN:
        return ZRManip::DIR_UP;
    case ZRManip::ACTION_PAN_DOWN:
    case ZRManip::ACTION_ROTATE_DOWN:
    case ZRManip::ACTION_ZOOM_OUT:
        return ZRManip::DIR_DOWN;
    default:
        return ZRManip::DIR_NA;
    }
}

// The first match wins if an option occurs twice. The result points into the given list, so it
// must not be kept once that list changes; null means absent, which lets the getters tell "not
// set" from a stored false or 0.
const ZRManip::ActionOption* firstOption(const ZRManip::ActionOptions& options, int option)
{
    for (const ZRManip::ActionOption& o : options) {
        if (o.option() == option) {
            return &o;
        }
    }
    return nullptr;
}

} // namespace

// getAction returns a reference to this object for unbound input, which is why it has static
// storage rather than being built per call.
const ZRManip::Action ZRManip::NullAction(ZRManip::ACTION_NULL);

ZRManip::Action::Action(ActionType type, const ActionOptions& options)
    : type(type), dir(directionOf(type)), options(options)
{
}

// The default stands in only for a missing option: a stored false is returned even if defaultValue
// is true.
bool ZRManip::Action::getBoolOption(int option, bool defaultValue) const
{
    const ActionOption* o = firstOption(options, option);
    return o ? o->boolValue() : defaultValue;
}

double ZRManip::Action::getDoubleOption(int option, double defaultValue) const
{
    const ActionOption* o = firstOption(options, option);
    return o ? o->doubleValue() : defaultValue;
}

// Splits a modifier mask that holds both sides of a key into specs for either side alone, because
// getAction compares masks exactly and a user normally presses one side. MODKEY_CTRL, which is
// left and right together, yields right only, left only, then both: three specs.
void ZRManip::Settings::expandSpec(const InputSpec& spec, std::list<InputSpec>& out) const
{
    using GA = osgGA::GUIEventAdapter;
    const int pairs[][2] = {
        {GA::MODKEY_LEFT_CTRL, GA::MODKEY_RIGHT_CTRL},   {GA::MODKEY_LEFT_ALT, GA::MODKEY_RIGHT_ALT},
        {GA::MODKEY_LEFT_SHIFT, GA::MODKEY_RIGHT_SHIFT}, {GA::MODKEY_LEFT_META, GA::MODKEY_RIGHT_META},
        {GA::MODKEY_LEFT_HYPER, GA::MODKEY_RIGHT_HYPER},
    };
    for (const auto& p : pairs) {
        const int left = p[0], right = p[1];
        // Each recursive call clears one bit of the pair, so the recursion ends, and it scans the
        // table again for another pair to split.
        if ((spec.modKeyMask & left) && (spec.modKeyMask & right)) {
            expandSpec(InputSpec(spec.eventType, spec.inputMask, spec.modKeyMask & ~left), out);
            expandSpec(InputSpec(spec.eventType, spec.inputMask, spec.modKeyMask & ~right), out);
            break;
        }
    }
    // The mask as given is kept too, for a user holding both sides at once; with no such pair this
    // is the only entry.
    out.push_back(spec);
}

// The last binding wins, also over entries that came from expansion: binding MODKEY_CTRL after
// left Ctrl alone replaces the left Ctrl entry.
void ZRManip::Settings::bind(const InputSpec& spec, const Action& action)
{
    std::list<InputSpec> specs;
    expandSpec(spec, specs);
    for (const InputSpec& s : specs) {
        bindings[s] = action;
    }
}

const ZRManip::Action& ZRManip::Settings::getAction(int eventType, int inputMask, int modKeyMask) const
{
    // The lock keys show up in the modifier mask, so without this an active Caps Lock would make
    // ordinary bindings miss. Specs must therefore be bound without these two bits. Other
    // modifiers still count: Shift plus a key bound with no modifier gives NullAction.
    const int locks = osgGA::GUIEventAdapter::MODKEY_NUM_LOCK | osgGA::GUIEventAdapter::MODKEY_CAPS_LOCK;
    auto i = bindings.find(InputSpec(eventType, inputMask, modKeyMask & ~locks));
    return i != bindings.end() ? i->second : NullAction;
}

void ZRManip::Settings::bindKey(ActionType action, int key, int modKeyMask, const ActionOptions& options)
{
    bind(InputSpec(osgGA::GUIEventAdapter::KEYDOWN, key, modKeyMask), Action(action, options));
}

void ZRManip::Settings::bindMouse(ActionType action, int buttonMask, int modKeyMask, const ActionOptions& options)
{
    bind(InputSpec(osgGA::GUIEventAdapter::DRAG, buttonMask, modKeyMask), Action(action, options));
}

// Keyed by EVENT_MOUSE_CLICK rather than an osgGA event type, so a lookup for clicks has to pass
// that same constant.
void ZRManip::Settings::bindMouseClick(ActionType action, int buttonMask, int modKeyMask, const ActionOptions& options)
{
    bind(InputSpec(EVENT_MOUSE_CLICK, buttonMask, modKeyMask), Action(action, options));
}

void ZRManip::Settings::bindMouseDoubleClick(ActionType action, int buttonMask, int modKeyMask,
                                             const ActionOptions& options)
{
    bind(InputSpec(osgGA::GUIEventAdapter::DOUBLECLICK, buttonMask, modKeyMask), Action(action, options));
}

void ZRManip::Settings::bindScroll(ActionType action, int scrollingMotion, int modKeyMask, const ActionOptions& options)
{
    bind(InputSpec(osgGA::GUIEventAdapter::SCROLL, scrollingMotion, modKeyMask), Action(action, options));
}

// Multi-touch gestures have no button or key, so this and the pinch and twist bindings use zeros;
// a lookup must pass zeros as well to match.
void ZRManip::Settings::bindMultiDrag(ActionType action, const ActionOptions& options)
{
    bind(InputSpec(EVENT_MULTI_DRAG, 0, 0), Action(action, options));
}

void ZRManip::Settings::bindPinch(ActionType action, const ActionOptions& options)
{
    bind(InputSpec(EVENT_MULTI_PINCH, 0, 0), Action(action, options));
}

void ZRManip::Settings::bindTwist(ActionType action, const ActionOptions& options)
{
    bind(InputSpec(EVENT_MULTI_TWIST, 0, 0), Action(action, options));
}

// Keeps the minimum within -89.9 to 89 and caps the maximum at 89. A maximum below the minimum is
// raised to it: (10, 5) gives 10 and 10.
void ZRManip::Settings::setMinMaxPitch(double minValue, double maxValue)
{
    minPitch = std::min(std::max(minValue, -89.9), 89.0);
    maxPitch = std::min(std::max(minValue, maxValue), 89.0);
    dirty();
}

void ZRManip::Settings::setMaxOffset(double x, double y)
{
    maxXOffset = std::max(x, 0.0);
    maxYOffset = std::max(y, 0.0);
    dirty();
}

// Stores both values as passed, without ordering or clamping them, so the caller must supply a
// sensible pair.
void ZRManip::Settings::setMinMaxDistance(double minValue, double maxValue)
{
    minDistance = minValue;
    maxDistance = maxValue;
    dirty();
}

void ZRManip::Settings::setArcViewpointTransitions(bool value)
{
    arcViewpointTransitions = value;
    dirty();
}

void ZRManip::Settings::setAutoViewpointDurationEnabled(bool value)
{
    autoViewpointDurationEnabled = value;
    dirty();
}

// The minimum is settled first because the maximum is measured against it: (5, 2) gives 5 and 5,
// (-1, -3) gives 0 and 0.
void ZRManip::Settings::setAutoViewpointDurationLimits(double minSeconds, double maxSeconds)
{
    autoViewpointDurationMin = std::max(minSeconds, 0.0);
    autoViewpointDurationMax = std::max(maxSeconds, autoViewpointDurationMin);
    dirty();
}

void ZRManip::Settings::setThrowDecayRate(double value)
{
    throwDecayRate = std::min(std::max(value, 0.0), 1.0);
}

// Options that are absent leave their settings as they were; those found are also removed from
// args by the parser.
void ZRManip::Settings::apply(osg::ArgumentParser& args)
{
    bool flag = false;
    if (args.read("--manip-terrain-avoidance", flag)) {
        terrainAvoidanceEnabled = flag;
    }
    double value = 0.0;
    if (args.read("--manip-terrain-avoidance-min-distance", value)) {
        terrainAvoidanceMinimumDistance = value;
    }
    if (args.read("--manip-min-distance", value)) {
        minDistance = value;
        dirty();
    }
    if (args.read("--manip-max-distance", value)) {
        maxDistance = value;
        dirty();
    }
    // Pitch goes through the setter to get its clamping, minimum before maximum. With -30 and then
    // -50 for the maximum, the second call raises -50 to -30.
    if (args.read("--manip-min-pitch", value)) {
        setMinMaxPitch(value, maxPitch);
    }
    if (args.read("--manip-max-pitch", value)) {
        setMinMaxPitch(minPitch, value);
    }
}

// Starts from a new Settings object, so bindings and limits set on the previous one are not
// carried over.
void ZRManip::configureDefaultSettings()
{
    _settings = new Settings();
    // A 2D view gets a pitch range that stays below the horizon, and further down it gets no
    // rotate bindings.
    if (_is2D) {
        _settings->setMinMaxPitch(-89.9, -1.0);
    }
    using GA = osgGA::GUIEventAdapter;
    Settings& s = *_settings;
    ActionOptions continuous;
    continuous.add(OPTION_CONTINUOUS, true);
    ActionOptions gotoIn;
    gotoIn.add(OPTION_GOTO_RANGE_FACTOR, 0.2);
    ActionOptions gotoOut;
    gotoOut.add(OPTION_GOTO_RANGE_FACTOR, 5.0);

    s.bindKey(ACTION_HOME, GA::KEY_Space);
    s.bindMouse(ACTION_PAN, GA::LEFT_MOUSE_BUTTON);
    s.bindMouse(ACTION_ZOOM, GA::RIGHT_MOUSE_BUTTON, 0, continuous);
    if (!_is2D) {
        s.bindMouse(ACTION_ROTATE, GA::MIDDLE_MOUSE_BUTTON);
        // Both buttons form a mask of their own; since lookups match exactly, it does not clash
        // with the single-button pan and zoom.
        s.bindMouse(ACTION_ROTATE, GA::LEFT_MOUSE_BUTTON | GA::RIGHT_MOUSE_BUTTON);
    }
    s.bindScroll(ACTION_ZOOM_IN, GA::SCROLL_UP);
    s.bindScroll(ACTION_ZOOM_OUT, GA::SCROLL_DOWN);
    s.bindKey(ACTION_PAN_LEFT, GA::KEY_Left);
    s.bindKey(ACTION_PAN_RIGHT, GA::KEY_Right);
    s.bindKey(ACTION_PAN_UP, GA::KEY_Up);
    s.bindKey(ACTION_PAN_DOWN, GA::KEY_Down);
    s.bindMouseDoubleClick(ACTION_GOTO, GA::LEFT_MOUSE_BUTTON, 0, gotoIn);
    s.bindMouseDoubleClick(ACTION_GOTO, GA::RIGHT_MOUSE_BUTTON, 0, gotoOut);
    // The same double click as gotoIn, told apart by Ctrl alone; bind expands this to left, right
    // or both Ctrl keys.
    s.bindMouseDoubleClick(ACTION_GOTO, GA::LEFT_MOUSE_BUTTON, GA::MODKEY_CTRL, gotoOut);
    s.bindPinch(ACTION_ZOOM);
    if (!_is2D) {
        s.bindTwist(ACTION_ROTATE);
        s.bindMultiDrag(ACTION_ROTATE);
    }
}

// Builds the whole line before sending it to the notify stream. A goto action with factor 5 reads
// "action: goto; options: goto-range-factor=5, ", trailing comma included.
void ZRManip::dumpActionInfo(const Action& action, osg::NotifySeverity level) const
{
    std::ostringstream line;
    line << "action: " << s_actionNames[action.type] << "; options: ";
    for (const ActionOption& o : action.options) {
        if (o.option() < 0 || o.option() > OPTION_DURATION) {
            continue; // not an option of the tables
        }
        line << s_actionOptionNames[o.option()] << "=";
        if (s_actionOptionTypes[o.option()] == 1) {
            line << std::setprecision(20) << o.doubleValue();
        } else {
            line << (o.boolValue() ? "true" : "false");
        }
        line << ", ";
    }
    osgEarth::notify(level) << line.str() << std::endl;
}
