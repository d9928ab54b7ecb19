// The decluttering bin on screen: of two overlapping units only the winner
// is drawn; drawables of one node declutter among themselves only when
// asked to; nodes not activated are always drawn; compiled labels
// declutter with one call on their geode.
#include <osgEarth/DeclutterBin>

#include "OffscreenViewer.h"

#include <osgEarth/SpatialReference>
#include <osgEarthFeatures/GeometryCompiler>

#include <osg/Geode>
#include <osg/Geometry>

#include <gtest/gtest.h>

using namespace osgEarth;

namespace {

const int W = 200, H = 150;

// Looks down on the origin from z 100 with y upwards, so a square at z 1 is nearer the camera than
// one at z 0. The constructor already draws three frames, so pixels can be read at once, but a
// later change to the scene would need another frame to show.
class FrontView : public gl_test::OffscreenViewer
{
public:
    explicit FrontView(osg::Node* scene) : OffscreenViewer(scene, W, H, 1.0, 1000.0, false)
    {
        lookAt(osg::Vec3d(0, 0, 100), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
        for (int i = 0; i < 3; ++i)
            viewer().frame();
    }

    // Takes a world point through the view, projection and window matrices and reads the pixel it
    // falls on. OSG multiplies row vectors, so the leftmost matrix applies first and the order
    // must stay as it is. Nothing here checks that the point is inside the window.
    osg::Vec3 at(const osg::Vec3d& world) const
    {
        const osg::Camera* cam = viewer().getCamera();
        const osg::Vec3d w =
            world * cam->getViewMatrix() * cam->getProjectionMatrix() * cam->getViewport()->computeWindowMatrix();
        return rgb(int(w.x()), int(w.y()));
    }
};

// A 10 by 10 square facing the camera, its lower left corner at x.
osg::Geometry* square(double x, double z, const osg::Vec4& colour)
{
    // No reference is held on the new geometry when it is returned, so the caller has to add it to
    // a geode, which then owns it.
    osg::Geometry* g =
        osg::createTexturedQuadGeometry(osg::Vec3(float(x), -5.0f, float(z)), osg::Vec3(10, 0, 0), osg::Vec3(0, 10, 0));
    // Holds a copy of the one colour; BIND_OVERALL applies that single entry to the whole square.
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array(1, &colour);
    g->setColorArray(colours.get(), osg::Array::BIND_OVERALL);
    return g;
}

// Red needs a first component above 0.8 and green one below 0.2, so no pixel can count as both.
bool isRed(const osg::Vec3& c)
{
    return c.x() > 0.8f && c.y() < 0.2f;
}

bool isGreen(const osg::Vec3& c)
{
    return c.y() > 0.8f && c.x() < 0.2f;
}

} // namespace

TEST(DeclutterBinGl, OverlappingUnitsLeaveTheWinner)
{
    // The setups differ in what counts as a unit: nothing, the whole geode, each drawable in it,
    // or each of two geodes.
    enum Setup
    {
        NOT_ACTIVE,
        ONE_UNIT,
        EACH_DRAWABLE,
        EACH_DRAWABLE_APART,
        TWO_NODES_GREEN_FIRST
    };
    struct Case
    {
        const char* what;
        Setup setup;
        bool redShown, greenShown;
    };
    const Case cases[] = {
        {"not activated: both drawn", NOT_ACTIVE, true, true},
        {"one node, one unit: both drawn", ONE_UNIT, true, true},
        {"each drawable: the nearer red wins", EACH_DRAWABLE, true, false},
        {"each drawable, not overlapping: both drawn", EACH_DRAWABLE_APART, true, true},
        {"two nodes: the higher priority green wins", TWO_NODES_GREEN_FIRST, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Red from x -5 to 5 (nearer the camera), green from 2 to 12, or
        // from 20 to 30 when apart.
        const double greenX = c.setup == EACH_DRAWABLE_APART ? 20.0 : 2.0;
        osg::ref_ptr<osg::Group> root = new osg::Group();
        // Without lighting the squares keep their plain vertex colours, which isRed() and
        // isGreen() rely on.
        root->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
        if (c.setup == TWO_NODES_GREEN_FIRST) {
            osg::ref_ptr<osg::Geode> red = new osg::Geode(), green = new osg::Geode();
            red->addDrawable(square(-5, 1, osg::Vec4(1, 0, 0, 1)));
            green->addDrawable(square(greenX, 0, osg::Vec4(0, 1, 0, 1)));
            // Priority outranks distance: green with 2 beats red with 1 although red is nearer. In
            // the setups with EACH_DRAWABLE both squares share priority 0, and there the nearer
            // one wins.
            DeclutterBin::activate(red.get(), 1.0f);
            DeclutterBin::activate(green.get(), 2.0f);
            root->addChild(red.get());
            root->addChild(green.get());
        } else {
            osg::ref_ptr<osg::Geode> geode = new osg::Geode();
            geode->addDrawable(square(-5, 1, osg::Vec4(1, 0, 0, 1)));
            geode->addDrawable(square(greenX, 0, osg::Vec4(0, 1, 0, 1)));
            if (c.setup == ONE_UNIT)
                DeclutterBin::activate(geode.get());
            else if (c.setup != NOT_ACTIVE)
                DeclutterBin::activate(geode.get(), 0.0f, DeclutterBin::EACH_DRAWABLE);
            EXPECT_EQ(DeclutterBin::isActive(geode.get()), c.setup != NOT_ACTIVE);
            root->addChild(geode.get());
        }
        FrontView view(root.get());
        if (!view.ok)
            GTEST_SKIP() << "no OpenGL context";
        // Parts of each square the other does not cover.
        EXPECT_EQ(isRed(view.at(osg::Vec3d(-3, 0, 1))), c.redShown);
        // Green is probed at x 10, beyond red's edge at 5, or at 28 when apart. Red is probed at
        // -3, left of green's edge at 2. So neither probe can be hidden merely by the other square
        // being in front.
        EXPECT_EQ(isGreen(view.at(osg::Vec3d(greenX + 8, 0, 0))), c.greenShown);
    }
}

TEST(DeclutterBinGl, DeactivatedNodeIsDrawnAgain)
{
    osg::ref_ptr<osg::Geode> red = new osg::Geode(), green = new osg::Geode();
    red->addDrawable(square(-5, 1, osg::Vec4(1, 0, 0, 1)));
    green->addDrawable(square(2, 0, osg::Vec4(0, 1, 0, 1)));
    // Red has the higher priority and the two overlap from x 2 to 5, so green would be hidden if
    // it still took part. Seeing both shows that deactivate() took it out.
    DeclutterBin::activate(red.get(), 2.0f);
    DeclutterBin::activate(green.get(), 1.0f);
    DeclutterBin::deactivate(green.get());
    EXPECT_FALSE(DeclutterBin::isActive(green.get()));
    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    root->addChild(red.get());
    root->addChild(green.get());
    FrontView view(root.get());
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    EXPECT_TRUE(isRed(view.at(osg::Vec3d(-3, 0, 1))));
    EXPECT_TRUE(isGreen(view.at(osg::Vec3d(10, 0, 0))));
}

TEST(DeclutterBinGl, CompiledLabelsDeclutterEachOnItsOwn)
{
    using namespace osgEarth::Features;
    // Three labels on a flat map: two almost on top of each other, one apart.
    const SpatialReference* mercator = SpatialReference::create("spherical-mercator");
    osg::ref_ptr<Session> session = new Session();
    session->setMapSRS(mercator, false);
    FeatureList features;
    for (double x : {-30.0, -28.0, 30.0}) {
        osg::ref_ptr<Feature> f = new Feature(new Symbology::Point(osg::Vec3d(x, 0, 0)), mercator);
        f->set("name", std::string("WWW"));
        features.push_back(f);
    }
    // Compiles the three features with decluttering on or off, draws them and counts white pixels,
    // not columns, in each half of the image. The pair at -30 and -28 falls in the left half, the
    // lone label at 30 in the right. The counts mean something only if ok comes back true.
    auto whiteColumns = [&](bool declutter, bool& ok) {
        Config css("style", std::string("text-content: [name]; text-size: 24; text-fill: #ffffff; text-declutter: ") +
                                (declutter ? "true;" : "false;"));
        css.add("type", "text/css");
        GeometryCompiler compiler(GeometryCompilerOptions(), session.get());
        osg::ref_ptr<osg::Node> node = compiler.compile(features, Symbology::Style(css), FilterContext());
        // Looks for the geode named text inside the compiled graph, because that is where the
        // declutter state is checked, not on the node that compile() returns. The plain pointer it
        // keeps is valid only while node lives; if several geodes match, the last one visited is
        // kept.
        struct FindText : public osg::NodeVisitor
        {
            FindText() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
            void apply(osg::Geode& g) override
            {
                if (g.getName() == "text")
                    geode = &g;
            }
            osg::Geode* geode = nullptr;
        } find;
        node->accept(find);
        EXPECT_NE(find.geode, nullptr);
        // ASSERT_NE cannot be used in a lambda that returns a value, so a missing geode is
        // recorded above and has to be guarded against here.
        if (find.geode) {
            EXPECT_EQ(DeclutterBin::isActive(find.geode), declutter);
        }
        FrontView view(node.get());
        ok = view.ok;
        // White pixels of each half of the view.
        std::pair<int, int> halves{0, 0};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const osg::Vec3 c = view.rgb(x, y);
                if (c.x() > 0.6f && c.y() > 0.6f && c.z() > 0.6f)
                    (x < W / 2 ? halves.first : halves.second) += 1;
            }
        return halves;
    };
    bool ok = false;
    const auto all = whiteColumns(false, ok);
    if (!ok)
        GTEST_SKIP() << "no OpenGL context";
    // Without these minimums a text that draws nothing would let the equality below hold as 0 ==
    // 0.
    ASSERT_GT(all.first, 20);
    ASSERT_GT(all.second, 20);
    const auto decluttered = whiteColumns(true, ok);
    // The lone label is untouched; of the pair one remains, so the left half
    // shows about as much as the right.
    EXPECT_EQ(decluttered.second, all.second);
    EXPECT_LT(decluttered.first, all.first);
    // The tolerance is a quarter plus two pixels: with 200 white pixels on the right, the left may
    // differ by 52. The labels can fall differently on the pixel grid, so equal counts cannot be
    // expected.
    EXPECT_NEAR(decluttered.first, decluttered.second, decluttered.second / 4 + 2);
}
