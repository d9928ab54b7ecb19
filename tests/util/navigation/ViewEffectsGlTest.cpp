// The view effects drawn for real (Xvfb, Mesa): rain streaks in front of a
// dark background, the compass plate turning with the heading, and the
// minimap's world picture in its corner of a shared context.
#include "Compass.h"
#include "Minimap.h"
#include "NavigationFixture.h"
#include "PrecipitationEffect_zr.h"
#include "TestSupport.h"

#include "../../earth/OffscreenViewer.h"

#include <OpenThreads/Thread>
#include <algorithm>
#include <gtest/gtest.h>
#include <osg/GraphicsContext>
#include <osgDB/Registry>
#include <osgViewer/CompositeViewer>

using namespace nav_test;

namespace {

// Makes the base class's constructors and viewer() available to the tests. rainPixels needs
// viewer() to pass its own simulation time to each frame.
class Offscreen : public gl_test::OffscreenViewer
{
public:
    using gl_test::OffscreenViewer::OffscreenViewer;
    using gl_test::OffscreenViewer::viewer;

    // Pixels brighter than the dark background.
    int litPixels(int w, int h, float threshold = 0.05f) const
    {
        // The three channels are averaged, so a pixel counts once their mean passes the threshold.
        // The default of 0.05 is about 13 of 255.
        int n = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const osg::Vec3 c = rgb(x, y);
                n += (c.x() + c.y() + c.z()) / 3.0f > threshold ? 1 : 0;
            }
        }
        return n;
    }
};

void addDataPath()
{
    // The registry is shared by the whole process, so the path is added only if it is not there
    // yet. Calling this again does not lengthen the list.
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getDataFilePathList();
    const std::string data = quorvia_test::dataDir().toStdString();
    if (std::find(paths.begin(), paths.end(), data) == paths.end()) {
        paths.push_back(data);
    }
}

// Streaks drawn after a few frames of falling, the eye still, looking level.
int rainPixels(float intensity)
{
    // Returns -1 when there is no context, because 0 is a valid result for a dry scene and the
    // caller must be able to tell the two apart.
    osg::ref_ptr<PrecipitationEffect_zr> rain = new PrecipitationEffect_zr;
    rain->rain(intensity);
    Offscreen view(rain.get(), 200, 150, 0.1, 500.0, false);
    if (!view.ok) {
        return -1;
    }
    view.lookAt(osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0), osg::Vec3d(0, 0, 1));
    // Simulation time is given by hand, six frames from 10.04 to 10.24 in steps of 0.04 s, so the
    // fall of the rain does not depend on how fast the machine draws.
    double t = 10.0;
    for (int i = 0; i < 6; ++i) {
        view.viewer().frame(t += 0.04);
    }
    return view.litPixels(200, 150);
}

} // namespace

namespace {

// Reads the colour buffer back once a camera has drawn.
struct ReadBack : osg::Camera::DrawCallback
{
    ReadBack(int w, int h) : image(new osg::Image), w(w), h(h) {}
    // Copies the lower left w by h pixels of the current read buffer, three bytes each. Row 0 of
    // the image is the bottom of the window, so a larger y is higher up in the checks below.
    void operator()(osg::RenderInfo&) const override { image->readPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE); }
    osg::ref_ptr<osg::Image> image;
    int w, h;
};

} // namespace

TEST(ViewEffectsGl, RainLeavesStreaksAndNoRainNone)
{
    // The first call also tells whether a context can be had at all; a negative count skips the
    // test before the other intensities are compared.
    const int heavy = rainPixels(1.0f);
    if (heavy < 0) {
        GTEST_SKIP() << "no OpenGL context";
    }
    const int some = rainPixels(0.5f);
    EXPECT_GT(some, 100) << "rain(0.5) drew " << some << " pixels";
    EXPECT_GT(heavy, 100);
    EXPECT_EQ(rainPixels(0.0f), 0);
}

TEST(ViewEffectsGl, CompassPlateTurnsWithTheHeading)
{
    ManipulatedViews views;
    osgViewer::View* v3 = views.v3.get();
    TestManip* manip = views.manip.get();

    osg::ref_ptr<Compass> compass = new Compass(nullptr);
    compass->setRenderOrder(osg::Camera::POST_RENDER);
    compass->setClearMask(GL_DEPTH_BUFFER_BIT);
    // An absolute frame keeps the camera of the offscreen viewer out of the compass. With this
    // projection and viewport one unit is one pixel, and the origin falls at pixel (50, 50).
    compass->setReferenceFrame(osg::Transform::ABSOLUTE_RF);
    compass->setViewport(0, 0, 100, 100);
    compass->setProjectionMatrixAsOrtho(-50, 50, -50, 50, -10, 10);
    compass->setViewMatrix(osg::Matrixd::identity());
    compass->createPlate(quorvia_test::dataDir().toStdString() + "/images/compass_plate.png", 100.0f, 0.0f);
    // The heading is taken from the camera of v3, not from the viewer that draws the plate. That
    // is why drawAt writes a view matrix into v3's camera before it renders.
    compass->setMainCamera(v3->getCamera());
    osg::ref_ptr<osg::Group> scene = new osg::Group;
    scene->addChild(compass.get());

    Offscreen view(scene.get(), 100, 100, 1.0, 100.0, false);
    if (!view.ok) {
        GTEST_SKIP() << "no OpenGL context";
    }
    // A nested camera draws after the main camera's read-back: read its own.
    osg::ref_ptr<ReadBack> readBack = new ReadBack(100, 100);
    compass->setFinalDrawCallback(readBack.get());
    auto rgb = [&](int x, int y) {
        const unsigned char* p = readBack->image->data(x, y);
        return osg::Vec3(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f);
    };
    // The red north wedge of the plate: where is it?
    auto redAt = [&](int x, int y) {
        const osg::Vec3 c = rgb(x, y);
        return c.x() > 0.6f && c.y() < 0.4f && c.z() < 0.4f;
    };
    auto drawAt = [&](double heading) {
        // A duration of 0.0 puts the manipulator at the viewpoint at once. Nothing here renders
        // v3, so its camera has to be given the matrix by hand. The read-back then holds the
        // second of the two frames.
        manip->setViewpoint(osgEarth::Viewpoint(10, 20, 0, heading, -60, 5000), 0.0);
        v3->getCamera()->setViewMatrix(manip->getInverseMatrix());
        view.frame();
        view.frame();
    };

    drawAt(0.0);
    const osg::Vec3 middle = rgb(50, 50);
    EXPECT_GT(middle.z(), 0.1f) << "the plate is drawn";
    // The probes at the top, right and left all lie 34 pixels from the centre, so a quarter turn
    // carries the wedge from one probe to another.
    EXPECT_TRUE(redAt(50, 84)) << "north wedge at the top";
    EXPECT_FALSE(redAt(84, 50));
    EXPECT_FALSE(redAt(16, 50));

    drawAt(90.0);
    EXPECT_FALSE(redAt(50, 84));
    // Which side the wedge goes to is left open. The result is only remembered, and the opposite
    // heading must then give its mirror image.
    const bool east = redAt(84, 50), west = redAt(16, 50);
    EXPECT_NE(east, west) << "turned a quarter to one side";

    drawAt(-90.0);
    EXPECT_FALSE(redAt(50, 84));
    EXPECT_EQ(redAt(84, 50), west) << "the other heading turns the other way";
    EXPECT_EQ(redAt(16, 50), east);
}

TEST(ViewEffectsGl, MinimapShowsTheWorldInItsCorner)
{
    addDataPath();
    const int w = 400, h = 200;
    osg::ref_ptr<osg::GraphicsContext> gc = gl_test::OffscreenViewer::createContext(w, h, true);
    if (!gc.valid()) {
        GTEST_SKIP() << "no OpenGL context";
    }

    osg::ref_ptr<osgViewer::CompositeViewer> viewer = new osgViewer::CompositeViewer;
    // With a single thread, frame() has finished drawing when it returns, so the test can read the
    // image without racing a draw thread.
    viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    osg::ref_ptr<osgViewer::View> main = new osgViewer::View;
    main->getCamera()->setGraphicsContext(gc.get());
    main->getCamera()->setViewport(0, 0, w, h);
    main->getCamera()->setClearColor(osg::Vec4(0, 0, 0, 1));
    main->getCamera()->setDrawBuffer(GL_FRONT);
    main->getCamera()->setReadBuffer(GL_FRONT);
    // An empty scene over a black clear colour: whatever is lit in the window must come from the
    // minimap.
    main->setSceneData(new osg::Group);
    viewer->addView(main.get());

    osg::ref_ptr<Minimap> mini = new Minimap(nullptr, main.get());
    // The strip starts at x = 400 - 200 = 200. The regions counted below rest on this, so the test
    // stops here if the viewport lies elsewhere.
    ASSERT_EQ(mini->getCamera()->getViewport()->x(), w - 200);
    mini->getCamera()->setDrawBuffer(GL_FRONT);
    mini->getCamera()->setReadBuffer(GL_FRONT);
    osg::ref_ptr<ReadBack> readBack = new ReadBack(w, h);
    // The callback hangs on the minimap's camera but reads the whole window, which lets the test
    // also prove that the area outside the strip stays dark.
    mini->getCamera()->setFinalDrawCallback(readBack.get());
    viewer->addView(mini.get());
    viewer->realize();

    auto lit = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = readBack->image->data(x, y);
                n += (p[0] + p[1] + p[2]) > 30 ? 1 : 0;
            }
        }
        return n;
    };
    bool shown = false;
    // The picture may take a while to appear, so up to 400 frames are drawn with 5 ms between
    // them. The first six frames do not count, and the image has no data before the first
    // read-back. A quarter of the strip, 5000 pixels, must be lit.
    for (int i = 0; i < 400 && !shown; ++i) {
        viewer->frame();
        if (readBack->image->data() && i > 5) {
            shown = lit(w - 200, 0, w, 100) > 200 * 100 / 4;
        }
        OpenThreads::Thread::microSleep(5000);
    }
    ASSERT_TRUE(shown) << "the minimap strip stayed dark";
    // The rest of the main view is not painted by the minimap.
    EXPECT_EQ(lit(0, 0, w - 200, h), 0);
    EXPECT_EQ(lit(w - 200, 100, w, h), 0);
    // Ocean blue dominates the world picture.
    double r = 0, b = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = w - 200; x < w; ++x) {
            const unsigned char* p = readBack->image->data(x, y);
            r += p[0];
            b += p[2];
        }
    }
    // The sums run over the whole strip of the last frame read, so single red or white areas do
    // not matter as long as blue outweighs red overall.
    EXPECT_GT(b, r);
}
