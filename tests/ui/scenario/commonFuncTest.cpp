/*
 * Checks the shared helpers against values worked out by hand: a splitter that changes its
 * argument, attitude conversions, scene graph builders, the icon node and the pick handler. The
 * tests share no state and open no window. For picking, the camera matrices and viewport are set
 * directly and events are passed straight to the handler, so no frame loop is needed.
 */
#include "commonFunc.h"
#include "IconNode.h"

#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthSymbology/IconSymbol>
#include <osgEarthSymbology/TextSymbol>
#include <osgGA/EventQueue>
#include <osgText/Text>
#include <osgViewer/View>

namespace {

// One input with the results of repeated calls on the same string, and what that string looks like
// after the last call.
struct SplitCase
{
    std::string line;
    std::vector<std::string> fields; // successive results, the last one empty
    std::string lineAfter;
};

// Each call returns the field after the next separator and the separators used up become two
// spaces, which is how the following call gets further. For "a||b||c" the calls give "b", "c" and
// an empty string; the leading "a" is never returned.
TEST(commonFuncSplit, SuccessiveFieldsAndLimits)
{
    // Puts the separator at offset 10001, one past the limit; the case with 10000 characters puts
    // it on the last offset that still splits.
    const std::string far(10001, 'x');
    // An empty result does not prove the end of the line: "a||||c" gives an empty field first and
    // "c" after it.
    const std::vector<SplitCase> cases = {
        {"a||b||c", {"b", "c", ""}, "a  b  c"},
        {"abc", {""}, "abc"},
        {"a||||c", {"", "c", ""}, "a    c"},
        // A separator starting beyond offset 10 000 is no separator.
        {far + "||b", {""}, far + "||b"},
        {std::string(10000, 'y') + "||b", {"b", ""}, std::string(10000, 'y') + "  b"},
    };
    for (const SplitCase& c : cases) {
        // Works on a copy because the call writes into its argument, while the original is still
        // needed for the message.
        std::string line = c.line;
        for (const std::string& expected : c.fields) {
            EXPECT_EQ(commonFunc::getSubSting(line), expected) << c.line.substr(0, 20);
        }
        EXPECT_EQ(line, c.lineAfter);
    }
}

TEST(commonFuncAttitude, HeadingPitchRollPairs)
{
    // Each case turns one angle by 90 degrees and uses a vector off that axis, so a wrong sign or
    // axis shows at once.
    struct Case
    {
        osg::Vec3d hpr;
        osg::Vec3d in, out;
    } cases[] = {
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        // Heading turns by -h about Z: x goes to -y for h = 90 degrees.
        {{osg::PI_2, 0, 0}, {1, 0, 0}, {0, -1, 0}},
        // Pitch turns by -p about X: y goes to -z.
        {{0, osg::PI_2, 0}, {0, 1, 0}, {0, 0, -1}},
        // Roll turns by r about Y: z goes to x.
        {{0, 0, osg::PI_2}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const osg::Quat q = commonFunc::HprToQuat(c.hpr);
        const osg::Vec3d got = q * c.in;
        EXPECT_NEAR((got - c.out).length(), 0.0, 1e-9) << c.hpr.x() << " " << c.hpr.y() << " " << c.hpr.z();
        // The matrix comes back as a plain pointer that the caller must delete.
        std::unique_ptr<osg::Matrixd> m(commonFunc::HprToMatrix(c.hpr));
        const osg::Quat mq = m->getRotate();
        // Compared by its effect on a vector, because a quaternion taken from a matrix may have
        // the opposite sign and still be the same rotation.
        EXPECT_NEAR((mq * c.in - c.out).length(), 0.0, 1e-9);
    }
    // All three together: the same order of the rotation pairs.
    const osg::Vec3d hpr(0.3, -0.2, 0.5);
    osg::Quat expected;
    // Single turns cannot show the order, so this fixes it: pitch about X, roll about Y, then
    // heading about Z, with pitch and heading negated. The pitch of -0.2 therefore enters as 0.2
    // and the heading of 0.3 as -0.3.
    expected.makeRotate(0.2, osg::X_AXIS, 0.5, osg::Y_AXIS, -0.3, osg::Z_AXIS);
    const osg::Quat got = commonFunc::HprToQuat(hpr);
    EXPECT_NEAR((got.asVec4() - expected.asVec4()).length(), 0.0, 1e-12);
}

TEST(commonFuncBuilders, CirclePathTimesAndAngles)
{
    // The arguments are the radius and the period.
    osg::ref_ptr<osg::AnimationPathCallback> cb = commonFunc::createAnimationPathCallback(5.0f, 32.0f);
    EXPECT_DOUBLE_EQ(cb->getTimeOffset(), -3.0);
    EXPECT_DOUBLE_EQ(cb->getTimeMultiplier(), 1.0);
    const osg::AnimationPath::TimeControlPointMap& points = cb->getAnimationPath()->getTimeControlPointMap();
    ASSERT_EQ(points.size(), 32u);
    EXPECT_EQ(cb->getAnimationPath()->getLoopMode(), osg::AnimationPath::LOOP);
    int i = 0;
    for (const auto& p : points) {
        EXPECT_DOUBLE_EQ(p.first, double(i)) << i; // one second apart for period 32
        // The step is 2 pi / 31, not 2 pi / 32: 32 points leave 31 gaps, so point 31 falls on
        // point 0 and the loop closes without a jump. Point 0 is (0, 5) and the path first moves
        // towards +x.
        const float a = float(i) * 0.2026834f;
        EXPECT_NEAR(p.second.getPosition().x(), std::sin(a) * 5.0, 1e-5);
        EXPECT_NEAR(p.second.getPosition().y(), std::cos(a) * 5.0, 1e-5);
        ++i;
    }
    // The last point is back at the start (angle 2 pi).
    const osg::Vec3d last = points.rbegin()->second.getPosition();
    EXPECT_NEAR(last.x(), 0.0, 1e-4);
    EXPECT_NEAR(last.y(), 5.0, 1e-4);
}

TEST(commonFuncBuilders, UnitLineAndLabel)
{
    osg::ref_ptr<osg::Geode> line = commonFunc::createLine();
    auto* geometry = line->getDrawable(0)->asGeometry();
    ASSERT_TRUE(geometry);
    // The cast is unchecked, so the builder has to keep Vec3Array vertices and Vec4Array colours
    // for this test to be valid.
    auto* v = static_cast<osg::Vec3Array*>(geometry->getVertexArray());
    ASSERT_EQ(v->size(), 2u);
    EXPECT_EQ((*v)[1], osg::Vec3(0, 1, 0));
    auto* c = static_cast<osg::Vec4Array*>(geometry->getColorArray());
    EXPECT_NEAR((*c)[0].z(), 215.0 / 255.0, 1e-6);

    osg::ref_ptr<osg::Geode> label = commonFunc::createLabelNode("A", QColor(255, 0, 0));
    auto* text = dynamic_cast<osgText::Text*>(label->getDrawable(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getColor(), osg::Vec4(1, 0, 0, 1)); // channels scaled to 0..1
}

TEST(IconNodeTest, HeadingAndChildren)
{
    // The cast picks the image constructor; a bare null pointer would fit the node constructor as
    // well. Even without an image the matrix node is there as the only child.
    osg::ref_ptr<IconNode> icon = new IconNode(static_cast<osg::Image*>(nullptr));
    ASSERT_EQ(icon->getNumChildren(), 1u);
    EXPECT_EQ(icon->getChild(0), icon->getMatrixNode().get());
    EXPECT_TRUE(icon->getAutoScaleToScreen());
    EXPECT_EQ(icon->getAutoRotateMode(), osg::AutoTransform::ROTATE_TO_SCREEN);
    icon->setHeading(0.7);
    EXPECT_NEAR(icon->getHeading(), 0.7, 1e-9);
    osg::ref_ptr<osg::Node> child = new osg::Node;
    osg::ref_ptr<IconNode> holder = new IconNode(child.get());
    // A node passed in hangs below the matrix node, not directly below the icon.
    EXPECT_EQ(holder->getMatrixNode()->getChild(0), child.get());
    EXPECT_EQ(holder->getScale(), osg::Vec3d(1, 1, 1));
}

// Records which hooks the base class's handle calls, and in what order.
class CountingPicker : public commonFunc::PickHandler
{
public:
    std::vector<std::string> calls;
    void onCtrlPick(const osgUtil::LineSegmentIntersector::Intersection&) override { calls.push_back("ctrl"); }
    void onAltPick(const osgUtil::LineSegmentIntersector::Intersection&) override { calls.push_back("alt"); }
    void onEscape() override { calls.push_back("esc"); }
};

TEST(commonFuncPick, EscapeTwiceAndCtrlAltPicksNearestFirst)
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    view->getCamera()->setViewport(0, 0, 100, 100);
    view->getCamera()->setProjectionMatrixAsPerspective(30, 1, 1, 1000);
    // The eye is 50 units from the centre of a box of side 10, so the middle of the 100 by 100
    // viewport hits the box and a corner misses it.
    view->getCamera()->setViewMatrixAsLookAt(osg::Vec3d(0, -50, 0), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
    osg::ref_ptr<osg::Geode> box = new osg::Geode;
    box->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(0, 0, 0), 10)));
    view->setSceneData(box.get());

    osg::ref_ptr<CountingPicker> picker = new CountingPicker;
    osg::ref_ptr<osgGA::EventQueue> queue = new osgGA::EventQueue;
    auto send = [&](osgGA::GUIEventAdapter* ea) { picker->handle(*ea, *view); };
    send(queue->keyPress(osgGA::GUIEventAdapter::KEY_Escape));
    send(queue->keyRelease(osgGA::GUIEventAdapter::KEY_Escape));
    // Press and release each call the hook, so one keystroke reaches onEscape twice and an
    // override must bear that.
    EXPECT_EQ(picker->calls, (std::vector<std::string>{"esc", "esc"}));

    picker->calls.clear();
    osg::ref_ptr<osgGA::GUIEventAdapter> release = new osgGA::GUIEventAdapter;
    release->setEventType(osgGA::GUIEventAdapter::RELEASE);
    release->setButton(osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON);
    // Same size as the viewport, so mouse coordinates and viewport pixels are equal.
    release->setWindowRectangle(0, 0, 100, 100);
    release->setMouseYOrientation(osgGA::GUIEventAdapter::Y_INCREASING_UPWARDS);
    release->setX(50);
    release->setY(50);
    release->setModKeyMask(osgGA::GUIEventAdapter::MODKEY_LEFT_CTRL | osgGA::GUIEventAdapter::MODKEY_LEFT_ALT);
    // One release with both modifiers calls both hooks, ctrl first. The false result leaves the
    // event to other handlers.
    EXPECT_FALSE(picker->handle(*release, *view));
    EXPECT_EQ(picker->calls, (std::vector<std::string>{"ctrl", "alt"}));

    // Nothing under the cursor, or no modifier: no hook.
    picker->calls.clear();
    release->setX(1);
    release->setY(1);
    picker->handle(*release, *view);
    // Back on the box, so that the missing modifier is the only reason left for no call.
    release->setX(50);
    release->setY(50);
    release->setModKeyMask(0);
    picker->handle(*release, *view);
    EXPECT_TRUE(picker->calls.empty());
}

} // namespace

namespace {

TEST(commonFuncBuilders, PlaceMarkInTheSideColourWithTheDataIcon)
{
    osgEarth::Config conf("options");
    conf.set("type", "geocentric");
    osg::ref_ptr<osgEarth::Map> map = new osgEarth::Map(osgEarth::MapOptions(osgEarth::ConfigOptions(conf)));
    osg::ref_ptr<osgEarth::MapNode> mapNode = new osgEarth::MapNode(map.get());
    for (bool red : {true, false}) {
        osg::ref_ptr<osgEarth::Annotation::PlaceNode> mark = commonFunc::createPlaceNode("HQ", red, mapNode.get());
        ASSERT_TRUE(mark.valid());
        const osgEarth::Symbology::Style& style = mark->getStyle();
        // The style returns null for a symbol it lacks, so the test stops here before the pointer
        // is used.
        ASSERT_TRUE(style.get<osgEarth::Symbology::TextSymbol>());
        EXPECT_EQ(style.get<osgEarth::Symbology::TextSymbol>()->fill()->color(),
                  red ? osgEarth::Color::Red : osgEarth::Color::Blue);
        ASSERT_TRUE(style.get<osgEarth::Symbology::IconSymbol>());
        EXPECT_EQ(style.get<osgEarth::Symbology::IconSymbol>()->url()->eval(), "../data/placemark32.png");
        // The test passes no position: longitude -74 and latitude 40.71 are set by the builder
        // itself.
        EXPECT_NEAR(mark->getPosition().x(), -74.0, 1e-9);
        EXPECT_NEAR(mark->getPosition().y(), 40.71, 1e-9);
    }
}

} // namespace
