// The pick handler over a view with a viewport and a box scene (no drawing)
// and the key that pauses an animation path.
#include "KeyboardEventHandler.h"
#include "PickHandler.h"

#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgViewer/View>

namespace {

// Counts the hook calls so that a test can tell which one fired and how often. Both pick hooks
// write the same lastHit, so after a pick with both modifiers it holds the point of the later
// call.
class RecordingPicks : public PickHandler
{
public:
    void onCtrlPick(const osgUtil::LineSegmentIntersector::Intersection& hit) override
    {
        ++ctrl;
        lastHit = hit.getWorldIntersectPoint();
    }
    void onAltPick(const osgUtil::LineSegmentIntersector::Intersection& hit) override
    {
        ++alt;
        lastHit = hit.getWorldIntersectPoint();
    }
    void onEscape() override { ++escape; }
    int ctrl = 0, alt = 0, escape = 0;
    osg::Vec3d lastHit;
};

// A 200 x 200 view looking down -z at a 10 m box at the origin.
osg::ref_ptr<osgViewer::View> boxView()
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(0, 0, 0), 10.0f)));
    view->setSceneData(geode.get());
    // The view is never realised and has no window, so the viewport must be given by hand. Without
    // it a mouse position could not be turned into a ray.
    view->getCamera()->setViewport(0, 0, 200, 200);
    // With 30 degrees seen from z = 100, the half height at the box top (95 away) is about 25.5
    // units. The 5 unit half width therefore covers about 20 pixels each side of the centre: x =
    // 100 hits, x = 5 misses.
    view->getCamera()->setProjectionMatrixAsPerspective(30.0, 1.0, 1.0, 1000.0);
    view->getCamera()->setViewMatrixAsLookAt(osg::Vec3d(0, 0, 100), osg::Vec3d(), osg::Vec3d(0, 1, 0));
    return view;
}

// The default position is the middle of the viewport, so an event hits the box unless a test moves
// it away.
osg::ref_ptr<osgGA::GUIEventAdapter> event(osgGA::GUIEventAdapter::EventType type, int button, unsigned mods,
                                           float x = 100, float y = 100)
{
    osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter;
    ea->setEventType(type);
    ea->setButton(button);
    ea->setModKeyMask(mods);
    ea->setX(x);
    ea->setY(y);
    return ea;
}

} // namespace

TEST(PickHandler, ModifiersChooseTheHooks)
{
    using E = osgGA::GUIEventAdapter;
    struct Case
    {
        const char* name;
        E::EventType type;
        int button;
        unsigned mods;
        float x;
        int ctrl, alt;
    };
    // MODKEY_CTRL and MODKEY_ALT are masks of both the left and right key bits, while the first
    // rows set a single bit. A handler comparing for equality would fail some rows, so it has to
    // test for any bit in the mask. Each of the last four rows breaks one condition: the modifier,
    // the button, the event type or the target.
    const Case cases[] = {
        {"Ctrl", E::RELEASE, E::LEFT_MOUSE_BUTTON, E::MODKEY_LEFT_CTRL, 100, 1, 0},
        {"right Ctrl", E::RELEASE, E::LEFT_MOUSE_BUTTON, E::MODKEY_RIGHT_CTRL, 100, 1, 0},
        {"Alt", E::RELEASE, E::LEFT_MOUSE_BUTTON, E::MODKEY_LEFT_ALT, 100, 0, 1},
        {"Ctrl and Alt, each its own pick", E::RELEASE, E::LEFT_MOUSE_BUTTON, E::MODKEY_CTRL | E::MODKEY_ALT, 100, 1,
         1},
        {"Shift only", E::RELEASE, E::LEFT_MOUSE_BUTTON, E::MODKEY_SHIFT, 100, 0, 0},
        {"right button with Ctrl", E::RELEASE, E::RIGHT_MOUSE_BUTTON, E::MODKEY_CTRL, 100, 0, 0},
        {"press with Ctrl", E::PUSH, E::LEFT_MOUSE_BUTTON, E::MODKEY_CTRL, 100, 0, 0},
        {"Ctrl over nothing", E::RELEASE, E::LEFT_MOUSE_BUTTON, E::MODKEY_CTRL, 5, 0, 0},
    };
    osg::ref_ptr<osgViewer::View> view = boxView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new handler for each row starts the counters at zero.
        osg::ref_ptr<RecordingPicks> picks = new RecordingPicks;
        // The result is false even after a successful pick, so the event stays available to other
        // handlers.
        EXPECT_FALSE(picks->handle(*event(c.type, c.button, c.mods, c.x), *view));
        EXPECT_EQ(picks->ctrl, c.ctrl);
        EXPECT_EQ(picks->alt, c.alt);
        if (c.ctrl || c.alt) {
            // Looked at only after an expected pick, because lastHit is otherwise still the
            // origin.
            EXPECT_NEAR(picks->lastHit.z(), 5.0, 1e-3); // the top of the box, the nearest hit
        }
    }
}

TEST(PickHandler, EscapeOnPressAndRelease)
{
    osg::ref_ptr<osgViewer::View> view = boxView();
    osg::ref_ptr<RecordingPicks> picks = new RecordingPicks;
    // Returns a ref_ptr, which keeps the event alive until the end of the statement that
    // dereferences it.
    auto key = [](osgGA::GUIEventAdapter::EventType type, int k) {
        osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter;
        ea->setEventType(type);
        ea->setKey(k);
        return ea;
    };
    EXPECT_FALSE(picks->handle(*key(osgGA::GUIEventAdapter::KEYDOWN, 0xFF1B), *view));
    EXPECT_FALSE(picks->handle(*key(osgGA::GUIEventAdapter::KEYUP, 0xFF1B), *view));
    EXPECT_FALSE(picks->handle(*key(osgGA::GUIEventAdapter::KEYDOWN, 'a'), *view));
    // Press and release each fire the hook, so one full keystroke counts two, and the 'a' adds
    // nothing.
    EXPECT_EQ(picks->escape, 2);
}

TEST(KeyboardEventHandler, LowerCasePTogglesThePause)
{
    osg::ref_ptr<osgViewer::View> view = boxView();
    auto key = [](osgGA::GUIEventAdapter::EventType type, int k) {
        osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter;
        ea->setEventType(type);
        ea->setKey(k);
        return ea;
    };
    osg::ref_ptr<KeyboardEventHandler> keys = new KeyboardEventHandler;
    // Consumed even without a path.
    EXPECT_TRUE(keys->handle(*key(osgGA::GUIEventAdapter::KEYDOWN, 'p'), *view));

    osg::ref_ptr<osg::AnimationPathCallback> path = new osg::AnimationPathCallback(new osg::AnimationPath);
    // From here on the key acts on this path; the earlier press was consumed with nothing to
    // toggle.
    keys->registerAnimationPathCallback(path.get());
    EXPECT_TRUE(keys->handle(*key(osgGA::GUIEventAdapter::KEYDOWN, 'p'), *view));
    EXPECT_TRUE(path->getPause());
    // The upper-case key is neither consumed nor acted on, so the path stays paused.
    EXPECT_FALSE(keys->handle(*key(osgGA::GUIEventAdapter::KEYDOWN, 'P'), *view));
    EXPECT_TRUE(path->getPause());
    // The release must not toggle, or each keystroke would undo its own press.
    EXPECT_FALSE(keys->handle(*key(osgGA::GUIEventAdapter::KEYUP, 'p'), *view));
    EXPECT_TRUE(path->getPause());
    EXPECT_TRUE(keys->handle(*key(osgGA::GUIEventAdapter::KEYDOWN, 'p'), *view));
    EXPECT_FALSE(path->getPause());

    // The path is running at this point. A key press sent to the copy pauses that same path, so
    // copying carries the registration over and both handlers control one object.
    osg::ref_ptr<KeyboardEventHandler> copy = new KeyboardEventHandler(*keys);
    EXPECT_TRUE(copy->handle(*key(osgGA::GUIEventAdapter::KEYDOWN, 'p'), *view));
    EXPECT_TRUE(path->getPause());
}
