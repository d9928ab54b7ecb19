// Shader composition down the scene graph: the highlight functions set on a
// parent's virtual program reach the children below it, combined with the
// functions of the children's own programs; a child's function of the same
// name replaces the parent's for its subgraph only.
#include "HighlightFixtures.h"
#include "OffscreenViewer.h"

#include <osgEarth/VirtualProgram>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Geometry>

using namespace osgEarth;

namespace {

// Mixes the colour half and half with its blue part. White gives clamp((0, 0, 1) * 1) = (0, 0, 1),
// and the mix with (1, 1, 1) is (0.5, 0.5, 1), the value called tinted below.
const char* const highlightFragment = "#version 330 compatibility\n"
                                      "flat in int selected;\n"
                                      "void highLightFragment(inout vec4 color)\n"
                                      "{\n"
                                      "    if (selected == 1)\n"
                                      "        color.rgb = mix(color.rgb, clamp(vec3(0.0, 0.0, 1.0) * color.rgb, "
                                      "0.0, 1.0), 0.5);\n"
                                      "}\n";
// The object id of a node's vertices, from a uniform of its own.
const char* const objectIdVertex = "#version 330 compatibility\n"
                                   "uniform uint test_objectid;\n"
                                   "uint oe_index_objectid;\n"
                                   "void test_set_objectid(inout vec4 vertex)\n"
                                   "{\n"
                                   "    oe_index_objectid = test_objectid;\n"
                                   "}\n";

// Makes a white square from x0 to x1 that carries its own virtual program and its own id uniform.
// The shader source is the same for each object; only the uniform tells them apart.
osg::ref_ptr<osg::Geode> object(float x0, float x1, unsigned id)
{
    osg::ref_ptr<osg::Geode> node = gl_test::whiteSquare(x0, x1);
    osg::StateSet* ss = node->getOrCreateStateSet();
    VirtualProgram::getOrCreate(ss)->setFunction("test_set_objectid", objectIdVertex,
                                                 VirtualProgram::LOCATION_VERTEX_MODEL, 0.0f);
    ss->addUniform(new osg::Uniform("test_objectid", id));
    return node;
}

using View = gl_test::OffscreenViewer;

} // namespace

TEST(VirtualProgramRender, ParentFunctionsCombineWithTheChildren)
{
    osg::ref_ptr<osg::Group> root = new osg::Group();
    // The returned uniform is the handle for choosing the highlighted id in the loop below.
    osg::ref_ptr<osg::Uniform> highlighted = gl_test::highlightRoot(root.get(), highlightFragment);

    root->addChild(object(-3.0f, -1.2f, 5).get());
    root->addChild(object(-1.0f, 1.0f, 7).get());
    // The third object paints its highlight green instead.
    osg::ref_ptr<osg::Geode> own = object(1.2f, 3.0f, 9);
    // object() has already put a program on this state set, so get() finds it. The override is
    // added beside test_set_objectid, which the object still needs for its id.
    VirtualProgram::get(own->getStateSet())
        ->setFunction("highLightFragment",
                      "#version 330 compatibility\n"
                      "flat in int selected;\n"
                      "void highLightFragment(inout vec4 color)\n"
                      "{\n"
                      "    if (selected == 1) color.rgb = vec3(0.0, 1.0, 0.0);\n"
                      "}\n",
                      VirtualProgram::LOCATION_FRAGMENT_COLORING);
    root->addChild(own.get());

    View view(root.get(), 64, 48, 1.0, 100.0, false);
    ASSERT_TRUE(view.ok);
    view.lookAt(osg::Vec3d(0, 0, 10), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
    // Column 32 is the middle of the 64 pixel view and falls in the square from -1 to 1. Columns
    // 13 and 51 lie 19 pixels to either side, in the outer squares; row 24 is half the height.
    const int xs[] = {13, 32, 51};
    const osg::Vec3 white(1, 1, 1), tinted(0.5f, 0.5f, 1.0f), green(0, 1, 0);

    // One row per highlighted id, with the colour expected of each object from left to right. Id 0
    // belongs to none of them, so all stay white; id 9 turns green because the child's function
    // replaces the blue tint instead of adding to it.
    struct Case
    {
        unsigned id;
        osg::Vec3 expected[3];
    } cases[] = {
        {0, {white, white, white}},
        {5, {tinted, white, white}},
        {7, {white, tinted, white}},
        {9, {white, white, green}},
    };
    for (const Case& c : cases) {
        // Only the uniform changes between the frames; the graph and the functions stay as they
        // are.
        highlighted->set(c.id);
        view.frame();
        for (int i = 0; i < 3; ++i) {
            const osg::Vec3 px = view.rgb(xs[i], 24);
            // The tolerance leaves room for rounding: 0.5 stored in eight bits is 127 or 128 of
            // 255.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(px[k], c.expected[i][k], 0.03f) << "highlight " << c.id << ", object " << i;
        }
    }

    // Without the parent's functions the children draw plainly again.
    VirtualProgram* vp = VirtualProgram::get(root->getStateSet());
    // The functions are taken away after frames have been drawn, so the combinations already in
    // use have to be made anew.
    vp->removeFunction("checkForHighLight");
    vp->removeFunction("highLightFragment");
    // Id 5 is the left object, which would come out tinted, with red at 0.5, if a parent function
    // were still at work.
    highlighted->set(5u);
    view.frame();
    const osg::Vec3 px = view.rgb(xs[0], 24);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(px[k], 1.0f, 0.03f);
}

// One virtual program shared by two subgraphs whose parents compose
// differently: each subgraph draws with its own parent's functions, not with
// the program combined for whichever was drawn first.
TEST(VirtualProgramRender, ASharedProgramCombinesWithEachParentOfItsOwn)
{
    // The parents' functions share one name and differ only in the colour literal, so names alone
    // cannot tell the three combinations apart.
    const auto paint = [](const char* rgb) {
        return std::string("#version 330 compatibility\n"
                           "void test_paint(inout vec4 color)\n"
                           "{\n"
                           "    color.rgb = vec3(") +
               rgb + ");\n}\n";
    };
    osg::ref_ptr<VirtualProgram> shared = new VirtualProgram();
    // Writes alpha only, so the red, green and blue read back are those of the parent's
    // test_paint.
    shared->setFunction("test_keep",
                        "#version 330 compatibility\n"
                        "void test_keep(inout vec4 color) { color.a = 1.0; }\n",
                        VirtualProgram::LOCATION_FRAGMENT_LIGHTING);

    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    const char* colours[] = {"1.0, 0.0, 0.0", "0.0, 1.0, 0.0", "0.0, 0.0, 1.0"};
    const float left[] = {-3.0f, -1.0f, 1.2f};
    for (int i = 0; i < 3; ++i) {
        osg::ref_ptr<osg::Group> parent = new osg::Group();
        VirtualProgram::getOrCreate(parent->getOrCreateStateSet())
            ->setFunction("test_paint", paint(colours[i]), VirtualProgram::LOCATION_FRAGMENT_COLORING);
        // Each square is 1.8 wide: the middle one runs from -1.0 to 0.8 and still covers column
        // 32, where x is 0.
        osg::ref_ptr<osg::Geode> square = gl_test::whiteSquare(left[i], left[i] + 1.8f);
        // The squares have state sets of their own, but the attribute on them is one and the same
        // object.
        square->getOrCreateStateSet()->setAttributeAndModes(shared.get());
        parent->addChild(square.get());
        root->addChild(parent.get());
    }

    View view(root.get(), 64, 48, 1.0, 100.0, false);
    ASSERT_TRUE(view.ok);
    view.lookAt(osg::Vec3d(0, 0, 10), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
    const osg::Vec3 expected[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const int xs[] = {13, 32, 51};
    // By the second frame all three combinations have been built, so this pass shows whether a
    // kept program is used below the wrong parent.
    for (int frame = 0; frame < 2; ++frame) {
        view.frame();
        for (int i = 0; i < 3; ++i) {
            const osg::Vec3 px = view.rgb(xs[i], 24);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(px[k], expected[i][k], 0.03f) << "frame " << frame << ", square " << i;
        }
    }
}
