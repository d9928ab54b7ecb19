// Settings, bindings, command-line options and the action dump of the
// camera manipulator.
#include "ZRManip.h"

#include <gtest/gtest.h>
#include <osg/Notify>
#include <osgGA/GUIEventAdapter>

#include <sstream>

using GA = osgGA::GUIEventAdapter;

namespace {

// Exposes the protected parts the tests look at.
class SettingsManip : public ZRManip
{
public:
    explicit SettingsManip(bool is2D) : ZRManip(is2D) {}
    using ZRManip::configureDefaultSettings;
    using ZRManip::dumpActionInfo;

protected:
    // Protected, as is usual for osg reference-counted classes, so an instance has to live on the
    // heap behind a ref_ptr.
    ~SettingsManip() override = default;
};

// Collects what osg's notify handler is given.
class CaptureNotify : public osg::NotifyHandler
{
public:
    // Appends instead of replacing, so output that arrives in several calls can be searched as one
    // text.
    void notify(osg::NotifySeverity, const char* message) override { text += message; }
    std::string text;
};

// Runs expandSpec on a key-down spec for 'a' and returns the modifier masks in the order they were
// appended, which the callers compare too. Event type and key must come through unchanged.
std::vector<int> masksOf(int modKeyMask)
{
    osg::ref_ptr<ZRManip::Settings> s = new ZRManip::Settings;
    std::list<ZRManip::InputSpec> out;
    s->expandSpec(ZRManip::InputSpec(GA::KEYDOWN, 'a', modKeyMask), out);
    std::vector<int> masks;
    for (const auto& spec : out) {
        EXPECT_EQ(spec.eventType, GA::KEYDOWN);
        EXPECT_EQ(spec.inputMask, 'a');
        masks.push_back(spec.modKeyMask);
    }
    return masks;
}

} // namespace

TEST(ZRManipSettings, ExpandsModifierPairsInOrder)
{
    // In osgGA a modifier has a left and a right bit, for Ctrl 0x0004 and 0x0008. A mask with both
    // bits expands to right, left and both.
    EXPECT_EQ(masksOf(0x000C), (std::vector<int>{0x0008, 0x0004, 0x000C}));
    // With Ctrl and Alt pairs the expansion is nested: right Ctrl 0x0008 joins right Alt 0x0020,
    // left Alt 0x0010 and both, giving 0x0028, 0x0018 and 0x0038. Left Ctrl follows in the same
    // way and the full mask comes last. Both Ctrl bits with a single Alt bit, such as 0x002C, are
    // not produced.
    EXPECT_EQ(masksOf(0x003C), (std::vector<int>{0x0028, 0x0018, 0x0038, 0x0024, 0x0014, 0x0034, 0x003C}));
    EXPECT_EQ(masksOf(0x0003), (std::vector<int>{0x0002, 0x0001, 0x0003}));
    EXPECT_EQ(masksOf(0x0C00), (std::vector<int>{0x0800, 0x0400, 0x0C00}));
    // One key of a pair, and the super pair, stay as they are.
    EXPECT_EQ(masksOf(0x0004), (std::vector<int>{0x0004}));
    EXPECT_EQ(masksOf(0x0300), (std::vector<int>{0x0300}));
}

TEST(ZRManipSettings, LookUpIgnoresLockKeysAndRebindingReplaces)
{
    osg::ref_ptr<ZRManip::Settings> s = new ZRManip::Settings;
    ZRManip::ActionOptions fast;
    fast.add(ZRManip::OPTION_SCALE_X, 3.0);
    s->bindKey(ZRManip::ACTION_PAN_LEFT, 'q', GA::MODKEY_CTRL);
    // The binding holds both Ctrl bits, so left, right or both must find it. 0x1000 and 0x2000 are
    // Num Lock and Caps Lock: 0x000C | 0x2000 has to resolve like 0x000C.
    for (int mods : {0x0004, 0x0008, 0x000C, 0x0004 | 0x1000, 0x000C | 0x2000, 0x0008 | 0x3000}) {
        EXPECT_EQ(s->getAction(GA::KEYDOWN, 'q', mods).type, ZRManip::ACTION_PAN_LEFT) << mods;
    }
    // Comparing addresses shows that a miss returns the shared NullAction itself. A Ctrl binding
    // does not match the bare key, and bindKey does not cover key-up.
    EXPECT_EQ(&s->getAction(GA::KEYDOWN, 'q', 0), &ZRManip::NullAction);
    EXPECT_EQ(&s->getAction(GA::KEYUP, 'q', 0x0004), &ZRManip::NullAction);

    // The same key and modifiers get another action. Looking it up by right Ctrl alone shows that
    // the expanded entries are replaced as well, with type, direction and options.
    s->bindKey(ZRManip::ACTION_ZOOM_OUT, 'q', GA::MODKEY_CTRL, fast);
    const ZRManip::Action& a = s->getAction(GA::KEYDOWN, 'q', 0x0008);
    EXPECT_EQ(a.type, ZRManip::ACTION_ZOOM_OUT);
    EXPECT_EQ(a.dir, ZRManip::DIR_DOWN);
    ASSERT_EQ(a.options.size(), 1u);
    EXPECT_DOUBLE_EQ(a.getDoubleOption(ZRManip::OPTION_SCALE_X, 1.0), 3.0);
    EXPECT_DOUBLE_EQ(a.getDoubleOption(ZRManip::OPTION_SCALE_Y, 1.0), 1.0);
}

TEST(ZRManipSettings, DirectionsComeFromTheActionType)
{
    const struct
    {
        ZRManip::ActionType type;
        ZRManip::Direction dir;
    } cases[] = {{ZRManip::ACTION_PAN, ZRManip::DIR_NA},
                 {ZRManip::ACTION_PAN_LEFT, ZRManip::DIR_LEFT},
                 {ZRManip::ACTION_ROTATE_RIGHT, ZRManip::DIR_RIGHT},
                 {ZRManip::ACTION_PAN_UP, ZRManip::DIR_UP},
                 {ZRManip::ACTION_ROTATE_DOWN, ZRManip::DIR_DOWN},
                 {ZRManip::ACTION_ZOOM_IN, ZRManip::DIR_UP},
                 {ZRManip::ACTION_ZOOM_OUT, ZRManip::DIR_DOWN},
                 {ZRManip::ACTION_EARTH_DRAG, ZRManip::DIR_NA}};
    // Only the type is passed, so the constructor has to derive the direction. Zooming in counts
    // as up and zooming out as down.
    for (const auto& c : cases) {
        EXPECT_EQ(ZRManip::Action(c.type).dir, c.dir) << c.type;
    }
    // Readers take the first entry of an id.
    ZRManip::ActionOptions twice;
    twice.add(ZRManip::OPTION_DURATION, 2.0);
    twice.add(ZRManip::OPTION_DURATION, 5.0);
    EXPECT_DOUBLE_EQ(ZRManip::Action(ZRManip::ACTION_GOTO, twice).getDoubleOption(ZRManip::OPTION_DURATION, 1.0), 2.0);
}

TEST(ZRManipSettings, DefaultBindingsOf3DAnd2D)
{
    osg::ref_ptr<SettingsManip> m3 = new SettingsManip(false);
    osg::ref_ptr<SettingsManip> m2 = new SettingsManip(true);
    const ZRManip::Settings* s3 = m3->getSettings();
    const ZRManip::Settings* s2 = m2->getSettings();
    const struct
    {
        // The meaning of input depends on the event: a button mask for drags and double clicks (1
        // left, 2 middle, 4 right, 5 left and right), a key code for KEYDOWN, and a scrolling
        // motion for SCROLL, where 3 is up and 4 is down.
        int event, input, mods;
        ZRManip::ActionType action;
        bool in2D;
    } rows[] = {
        {GA::KEYDOWN, 0x20, 0, ZRManip::ACTION_HOME, true},
        {GA::DRAG, 1, 0, ZRManip::ACTION_PAN, true},
        {GA::DRAG, 4, 0, ZRManip::ACTION_ZOOM, true},
        {GA::DRAG, 2, 0, ZRManip::ACTION_ROTATE, false},
        {GA::DRAG, 5, 0, ZRManip::ACTION_ROTATE, false},
        {GA::SCROLL, 3, 0, ZRManip::ACTION_ZOOM_IN, true},
        {GA::SCROLL, 4, 0, ZRManip::ACTION_ZOOM_OUT, true},
        {GA::KEYDOWN, 0xFF51, 0, ZRManip::ACTION_PAN_LEFT, true},
        {GA::KEYDOWN, 0xFF53, 0, ZRManip::ACTION_PAN_RIGHT, true},
        {GA::KEYDOWN, 0xFF52, 0, ZRManip::ACTION_PAN_UP, true},
        {GA::KEYDOWN, 0xFF54, 0, ZRManip::ACTION_PAN_DOWN, true},
        {GA::DOUBLECLICK, 1, 0, ZRManip::ACTION_GOTO, true},
        {GA::DOUBLECLICK, 4, 0, ZRManip::ACTION_GOTO, true},
        {GA::DOUBLECLICK, 1, 0x0004, ZRManip::ACTION_GOTO, true},
        {ZRManip::EVENT_MULTI_PINCH, 0, 0, ZRManip::ACTION_ZOOM, true},
        {ZRManip::EVENT_MULTI_TWIST, 0, 0, ZRManip::ACTION_ROTATE, false},
        {ZRManip::EVENT_MULTI_DRAG, 0, 0, ZRManip::ACTION_ROTATE, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(s3->getAction(r.event, r.input, r.mods).type, r.action) << r.event << "/" << r.input;
        // In 2D the rotate rows must find no action at all, not a substitute.
        EXPECT_EQ(s2->getAction(r.event, r.input, r.mods).type, r.in2D ? r.action : ZRManip::ACTION_NULL)
            << r.event << "/" << r.input;
    }
    EXPECT_TRUE(s3->getAction(GA::DRAG, 4, 0).getBoolOption(ZRManip::OPTION_CONTINUOUS, false));
    // Columns are button mask, modifier mask and expected range factor, cast back to int for the
    // lookup. From a range of 10000, the left button's 0.2 leads to 2000 and the right button's
    // 5.0 to 50000.
    const double factors[][3] = {{1, 0, 0.2}, {4, 0, 5.0}, {1, 0x0008, 5.0}};
    for (const auto& f : factors) {
        EXPECT_DOUBLE_EQ(s3->getAction(GA::DOUBLECLICK, int(f[0]), int(f[1]))
                             .getDoubleOption(ZRManip::OPTION_GOTO_RANGE_FACTOR, 1.0),
                         f[2]);
    }
    EXPECT_DOUBLE_EQ(s3->getMinPitch(), -85.5);
    EXPECT_DOUBLE_EQ(s2->getMinPitch(), -89.9);
    EXPECT_DOUBLE_EQ(s2->getMaxPitch(), -1.0);
    EXPECT_TRUE(s3->getBreakTetherActions().empty());
}

TEST(ZRManipSettings, ClampingSettersAndRevisions)
{
    osg::ref_ptr<ZRManip::Settings> s = new ZRManip::Settings;
    // Counting starts at -1, so the first counted change gives 0 and the four pitch calls below
    // give 3.
    EXPECT_EQ(s->getRevision(), -1);
    // Columns are the two arguments, then the stored minimum and maximum. A minimum of -95 is
    // raised to -89.9, a maximum of 100 is lowered to 89, and for -30 with -60 the maximum is
    // lifted to -30.
    const double pitches[][4] = {
        {-95, -80, -89.9, -80}, {10, 100, 10, 89}, {-95, -92, -89.9, -92}, {-30, -60, -30, -30}};
    for (const auto& p : pitches) {
        s->setMinMaxPitch(p[0], p[1]);
        EXPECT_DOUBLE_EQ(s->getMinPitch(), p[2]) << p[0] << "," << p[1];
        EXPECT_DOUBLE_EQ(s->getMaxPitch(), p[3]) << p[0] << "," << p[1];
    }
    EXPECT_EQ(s->getRevision(), 3);

    s->setMaxOffset(-5, 7);
    EXPECT_DOUBLE_EQ(s->getMaxXOffset(), 0.0);
    EXPECT_DOUBLE_EQ(s->getMaxYOffset(), 7.0);
    s->setMinMaxDistance(500, 100); // stored unchanged
    EXPECT_DOUBLE_EQ(s->getMinDistance(), 500);
    EXPECT_DOUBLE_EQ(s->getMaxDistance(), 100);
    double lo, hi;
    // The lower limit wins: 5 and 2 are stored as 5 and 5. Further down, -1 is raised to 0.
    s->setAutoViewpointDurationLimits(5, 2);
    s->getAutoViewpointDurationLimits(lo, hi);
    EXPECT_DOUBLE_EQ(lo, 5);
    EXPECT_DOUBLE_EQ(hi, 5);
    s->setAutoViewpointDurationLimits(-1, 4);
    s->getAutoViewpointDurationLimits(lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 4);
    s->setArcViewpointTransitions(false);
    s->setAutoViewpointDurationEnabled(true);
    // Six counted calls since revision 3: offset, distance, the duration limits twice, arc
    // transitions and automatic duration.
    EXPECT_EQ(s->getRevision(), 9);

    // Plain setters do not count.
    s->setThrowDecayRate(1.5);
    EXPECT_DOUBLE_EQ(s->getThrowDecayRate(), 1.0);
    s->setThrowDecayRate(-1);
    EXPECT_DOUBLE_EQ(s->getThrowDecayRate(), 0.0);
    s->setMouseSensitivity(4);
    s->setZoomToMouse(true);
    s->setTerrainAvoidanceEnabled(false);
    EXPECT_EQ(s->getRevision(), 9);

    // A copy carries every field, the bindings and the revision.
    s->bindKey(ZRManip::ACTION_HOME, 'h');
    osg::ref_ptr<ZRManip::Settings> copy = new ZRManip::Settings(*s);
    // bindKey ran after the last revision check, so 9 also shows that binding does not count.
    EXPECT_EQ(copy->getRevision(), 9);
    EXPECT_DOUBLE_EQ(copy->getMouseSensitivity(), 4);
    EXPECT_EQ(copy->getAction(GA::KEYDOWN, 'h', 0).type, ZRManip::ACTION_HOME);
}

TEST(ZRManipSettings, CommandLineOptions)
{
    const struct
    {
        // Each row gives the arguments after the program name, then the expected state. A minimum
        // pitch of 20 alone lifts the default maximum of -1 to 20. The two distance options count
        // one revision each, from -1 to 1; the terrain avoidance options count none.
        std::vector<std::string> args;
        double minPitch, maxPitch, minDistance, maxDistance, avoidDistance;
        bool avoid;
        int revision;
        int left; // arguments left, program name included
    } cases[] = {
        {{}, -85.5, -1.0, 10.0, 6e7, 1.0, true, -1, 1},
        {{"--manip-min-pitch", "20"}, 20, 20, 10.0, 6e7, 1.0, true, 0, 1},
        {{"--manip-max-pitch", "-10"}, -85.5, -10, 10.0, 6e7, 1.0, true, 0, 1},
        {{"--manip-min-distance", "5", "--manip-max-distance", "900"}, -85.5, -1.0, 5, 900, 1.0, true, 1, 1},
        {{"--manip-terrain-avoidance", "false", "--manip-terrain-avoidance-min-distance", "3"},
         -85.5,
         -1.0,
         10.0,
         6e7,
         3,
         false,
         -1,
         1},
        // A value that does not parse changes nothing.
        {{"--manip-min-distance", "near"}, -85.5, -1.0, 10.0, 6e7, 1.0, true, -1, 3},
    };
    for (const auto& c : cases) {
        // argv points into these strings, so storage must be complete before the first pointer is
        // taken and must outlive the parser.
        std::vector<std::string> storage{"prog"};
        storage.insert(storage.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& a : storage) {
            argv.push_back(&a[0]);
        }
        // The parser gets the address of argc and lowers it as it removes the options it has read.
        // "near" is not a number, so the option and its value stay and 3 arguments are left.
        int argc = static_cast<int>(argv.size());
        osg::ArgumentParser parser(&argc, argv.data());
        osg::ref_ptr<ZRManip> m = new ZRManip(parser);
        const ZRManip::Settings* s = m->getSettings();
        const std::string what = c.args.empty() ? "none" : c.args.front();
        EXPECT_DOUBLE_EQ(s->getMinPitch(), c.minPitch) << what;
        EXPECT_DOUBLE_EQ(s->getMaxPitch(), c.maxPitch) << what;
        EXPECT_DOUBLE_EQ(s->getMinDistance(), c.minDistance) << what;
        EXPECT_DOUBLE_EQ(s->getMaxDistance(), c.maxDistance) << what;
        EXPECT_DOUBLE_EQ(s->getTerrainAvoidanceMinimumDistance(), c.avoidDistance) << what;
        EXPECT_EQ(s->getTerrainAvoidanceEnabled(), c.avoid) << what;
        EXPECT_EQ(s->getRevision(), c.revision) << what;
        EXPECT_EQ(argc, c.left) << what;
    }
}

TEST(ZRManipSettings, DumpsAnActionOnOneLine)
{
    osg::ref_ptr<SettingsManip> m = new SettingsManip(false);
    osg::ref_ptr<CaptureNotify> capture = new CaptureNotify;
    osg::ref_ptr<osg::NotifyHandler> previous = osg::getNotifyHandler();
    const osg::NotifySeverity level = osg::getNotifyLevel();
    // Handler and level are global to the process, so both were saved above. The reference in
    // previous keeps the old handler alive while it is replaced.
    osg::setNotifyHandler(capture.get());
    osg::setNotifyLevel(osg::NOTICE);
    m->dumpActionInfo(m->getSettings()->getAction(GA::DOUBLECLICK, 1, 0), osg::NOTICE);
    ZRManip::ActionOptions flags;
    flags.add(ZRManip::OPTION_CONTINUOUS, true);
    flags.add(ZRManip::OPTION_SINGLE_AXIS, false);
    m->dumpActionInfo(ZRManip::Action(ZRManip::ACTION_ZOOM, flags), osg::NOTICE);
    osg::setNotifyHandler(previous.get());
    osg::setNotifyLevel(level);

    // The dump writes the factor with 20 significant digits, which is longer than "0.2" because
    // the double is not exact. Building the expected text with the same precision makes the two
    // agree.
    std::ostringstream factor;
    factor.precision(20);
    factor << 0.2;
    EXPECT_NE(capture->text.find("action: goto; options: goto-range-factor=" + factor.str() + ", \n"),
              std::string::npos)
        << capture->text;
    EXPECT_NE(capture->text.find("action: zoom; options: continuous=true, single-axis=false, \n"), std::string::npos)
        << capture->text;
}
