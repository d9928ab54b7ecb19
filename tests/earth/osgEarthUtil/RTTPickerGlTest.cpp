// Picking by drawn object ids: a small place mark is hit under the mouse
// and missed beside it, the default callback picks on the events it
// accepts, controls stay out of picks, and the vertex stage knows the id of
// every drawable below a tagged node (and 0 elsewhere).
#include "HighlightFixtures.h"
#include "OffscreenViewer.h"

#include <osgEarth/GeoPoint>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>
#include <osgEarth/VirtualProgram>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthUtil/Controls>
#include <osgEarthUtil/RTTPicker>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Geometry>

#include <cstring>

using namespace osgEarth;
using namespace osgEarth::Util;

namespace {

// Picture size in pixels; the middle is at column 100, row 75.
const int W = 200, H = 150;

// An offscreen viewer whose event queue uses the picture's own pixel coordinates. A position from
// project() can so go unchanged to pick(), to the mouse events and, rounded down, to rgb().
class PickView : public gl_test::OffscreenViewer
{
public:
    PickView(osg::Node* scene, double zNear, double zFar) : OffscreenViewer(scene, W, H, zNear, zFar, false)
    {
        osgGA::EventQueue* q = viewer().getEventQueue();
        // Mouse positions are given in pixels from 0 to W and 0 to H, with y growing upwards as in
        // the picture. With y downwards, a press at row 40 would land near row 110.
        q->getCurrentEventState()->setInputRange(0, 0, W, H);
        q->getCurrentEventState()->setMouseYOrientation(osgGA::GUIEventAdapter::Y_INCREASING_UPWARDS);
    }
    osgViewer::Viewer& view() { return viewer(); }
};

// Counts the answers to picks and keeps the last id hit. One object serves both as the callback of
// a single pick and as the picker's default callback; accept() matters for the second use.
struct Result : public Picker::Callback
{
    int hits = 0, misses = 0;
    ObjectID id = 0;
    // False at first, so that events pick nothing until a test turns it on.
    bool acceptPushes = false;
    void onHit(ObjectID i) override
    {
        ++hits;
        id = i;
    }
    void onMiss() override { ++misses; }
    bool accept(const osgGA::GUIEventAdapter& ea, const osgGA::GUIActionAdapter&) override
    {
        // Only the press counts; the moves that share the queue with it are turned down.
        return acceptPushes && ea.getEventType() == osgGA::GUIEventAdapter::PUSH;
    }
};

osg::ref_ptr<osg::Image> solid(const osg::Vec4ub& colour)
{
    osg::ref_ptr<osg::Image> image = new osg::Image();
    // Four unsigned bytes for a pixel, the same layout as Vec4ub, which lets the loop copy each
    // colour whole.
    image->allocateImage(8, 8, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            std::memcpy(image->data(x, y), colour.ptr(), 4);
    return image;
}

} // namespace

TEST(RTTPickerGl, PlaceMarkIsHitUnderTheMouseAndMissedBesideIt)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    const GeoPoint at(wgs84, 10.0, 20.0, 0.0, ALTMODE_ABSOLUTE);
    osg::ref_ptr<Annotation::PlaceNode> place =
        new Annotation::PlaceNode(at, "", Symbology::Style(), solid({255, 0, 0, 255}).get());
    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->addChild(place.get());

    PickView view(root.get(), 1000.0, 1.0e8);
    ASSERT_TRUE(view.ok);
    osg::Vec3d target;
    ASSERT_TRUE(at.toWorld(target));
    // The eye stands 300 km straight above the mark. World coordinates are metres from the earth's
    // centre, so target is about 6,376,000 long and the factor about 0.047, which moves the eye
    // outwards along the same line.
    view.lookAt(target + target * (300000.0 / target.length()), target, osg::Vec3d(0, 0, 1));
    view.frames(2);
    const osg::Vec2 mark = view.project(target);

    osg::ref_ptr<RTTPicker> picker = new RTTPicker();
    view.view().addEventHandler(picker.get());
    osg::ref_ptr<Result> result = new Result();
    // A true result only says that the pick was taken on; the answer reaches the callback while
    // later frames run.
    ASSERT_TRUE(picker->pick(&view.view(), mark.x(), mark.y(), result.get()));
    EXPECT_EQ(result->hits + result->misses, 0); // answered in a later frame
    view.frames(3);
    ASSERT_EQ(result->hits, 1);
    EXPECT_EQ(result->misses, 0);
    EXPECT_EQ(picker->getNumPendingPicks(), 0u);
    // The test never tags the place mark itself, yet the id leads back to it through the object
    // index.
    osg::ref_ptr<Annotation::PlaceNode> found =
        Registry::instance()->getObjectIndex()->get<Annotation::PlaceNode>(result->id);
    EXPECT_EQ(found.get(), place.get());

    // Well beside the mark: a miss.
    ASSERT_TRUE(picker->pick(&view.view(), mark.x() + 60.0f, mark.y() + 40.0f, result.get()));
    view.frames(3);
    // The same Result goes on counting, so the one hit is still that of the first pick.
    EXPECT_EQ(result->hits, 1);
    EXPECT_EQ(result->misses, 1);

    // Events the default callback accepts pick at the mouse.
    result->acceptPushes = true;
    // Set only now, after the direct picks, so the counts above cannot hold a pick made by an
    // event.
    picker->setDefaultCallback(result.get());
    view.view().getEventQueue()->mouseButtonPress(mark.x(), mark.y(), 1);
    view.frames(4);
    EXPECT_EQ(result->hits, 2);
    // The sum stands at two hits and one miss. A pick made by this move would bring it to 4,
    // whether it hit or missed.
    view.view().getEventQueue()->mouseMotion(mark.x(), mark.y());
    view.frames(4);
    EXPECT_EQ(result->hits + result->misses, 3); // a move is not accepted
    // The picture itself shows no trace of the pick pass.
    EXPECT_GT(view.rgb(int(mark.x()), int(mark.y())).x(), 0.8f);
}

TEST(RTTPickerGl, ControlsAreNotPickedAndTheirPictureStays)
{
    osg::ref_ptr<osg::Group> root = new osg::Group();
    osg::ref_ptr<osg::Geode> wall = gl_test::whiteSquare(-3.0f, 3.0f);
    // The id the pick has to return, although the panel added below hides the middle of the wall.
    const ObjectID wallId = Registry::instance()->getObjectIndex()->tagNode(wall.get());
    root->addChild(wall.get());
    PickView view(root.get(), 1.0, 100.0);
    ASSERT_TRUE(view.ok);
    view.lookAt(osg::Vec3d(0, 0, 10), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));

    // A tagged control over the middle of the view.
    Controls::ControlCanvas* canvas = Controls::ControlCanvas::getOrCreate(&view.view());
    osg::ref_ptr<Controls::Control> panel = new Controls::Control();
    // Centred in 200 x 150 pixels, the panel covers columns 80 to 120 and rows 55 to 95, so the
    // picked point (100, 75) lies well inside it.
    panel->setSize(40, 40);
    panel->setHorizAlign(Controls::Control::ALIGN_CENTER);
    panel->setVertAlign(Controls::Control::ALIGN_CENTER);
    panel->setBackColor(osg::Vec4f(0, 0, 1, 1));
    // The panel gets an id of its own. If controls were drawn in the pick pass, the answer would
    // be this id and not the wall's.
    Registry::instance()->getObjectIndex()->tagNode(panel.get());
    canvas->addControl(panel.get());
    view.frames(2);

    osg::ref_ptr<RTTPicker> picker = new RTTPicker();
    view.view().addEventHandler(picker.get());
    osg::ref_ptr<Result> result = new Result();
    picker->pick(&view.view(), W / 2.0f, H / 2.0f, result.get());
    view.frames(3);
    ASSERT_EQ(result->hits, 1);
    EXPECT_EQ(result->id, wallId);
    // Read after the pick has been answered: blue without red means that the panel is still drawn
    // over the white wall.
    const osg::Vec3 c = view.rgb(W / 2, H / 2);
    EXPECT_LT(c.x(), 0.1f);
    EXPECT_GT(c.z(), 0.9f);
}

TEST(RTTPickerGl, VertexStageKnowsTheIdOfEveryDrawableBelowATaggedNode)
{
    const char* const highlightFragment = "#version 330 compatibility\n"
                                          "flat in int selected;\n"
                                          "void highLightFragment(inout vec4 color)\n"
                                          "{\n"
                                          "    if (selected == 1) color.rgb = vec3(0.0, 0.0, 1.0);\n"
                                          "}\n";
    osg::ref_ptr<osg::Group> root = new osg::Group();
    // The returned uniform holds the id to highlight; each case below sets it. The fragment
    // function sees only the flag that the vertex stage passes on for that id.
    osg::ref_ptr<osg::Uniform> highlighted = gl_test::highlightRoot(root.get(), highlightFragment);
    // The id is 0 from the root down, so a drawable with no tagged node above it inherits 0.
    root->getStateSet()->addUniform(
        new osg::Uniform(Registry::instance()->getObjectIndex()->getObjectIDUniformName().c_str(), 0u));

    // A tagged group holding two squares (one a level deeper), then an
    // untagged square drawn after them.
    osg::ref_ptr<osg::Group> tagged = new osg::Group();
    tagged->addChild(gl_test::whiteSquare(-3.0f, -1.2f).get());
    osg::ref_ptr<osg::Group> deeper = new osg::Group();
    deeper->addChild(gl_test::whiteSquare(-1.0f, 1.0f).get());
    tagged->addChild(deeper.get());
    root->addChild(tagged.get());
    // Drawn last on purpose: if the tagged group's id stayed set after its squares, this one would
    // turn blue with them.
    root->addChild(gl_test::whiteSquare(1.2f, 3.0f).get());
    // The highlight functions leave ids 0 and 1 alone; a test run on its own
    // would get id 1 here, so one id is taken first.
    osg::ref_ptr<osg::Node> spare = new osg::Node();
    Registry::instance()->getObjectIndex()->tagNode(spare.get());
    const ObjectID id = Registry::instance()->getObjectIndex()->tagNode(tagged.get());
    ASSERT_GT(id, 1u);

    PickView view(root.get(), 1.0, 100.0);
    ASSERT_TRUE(view.ok);
    view.lookAt(osg::Vec3d(0, 0, 10), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
    const osg::Vec3 white(1, 1, 1), blue(0, 0, 1);
    // One column for each square, from left to right. The outer squares are centred on -2.1 and
    // 2.1, and their columns lie 45 pixels to either side of the middle column 100.
    const int xs[] = {55, 100, 145};
    struct Case
    {
        // Highlighting 0 must not select the untagged square, although its id is 0 as well. The
        // last case uses an id that no square has, so nothing may turn blue.
        unsigned highlight;
        osg::Vec3 expected[3];
    } cases[] = {
        {0, {white, white, white}},
        {id, {blue, blue, white}},
        {id + 1000, {white, white, white}},
    };
    for (const Case& c : cases) {
        highlighted->set(c.highlight);
        view.frames(2);
        for (int i = 0; i < 3; ++i) {
            const osg::Vec3 got = view.rgb(xs[i], H / 2);
            // Red tells white from blue, while the blue channel is 1 in both and shows that a
            // square was drawn there at all.
            EXPECT_NEAR(got.x(), c.expected[i].x(), 0.05f) << c.highlight << " @" << i;
            EXPECT_NEAR(got.z(), c.expected[i].z(), 0.05f) << c.highlight << " @" << i;
        }
    }
}
