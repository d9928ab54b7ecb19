// The host renders both views through the composite viewer into its widgets.
#include "ColourQuad.h"
#include "MainWindow.h"
#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include <gtest/gtest.h>
#include <osgGA/TrackballManipulator>

namespace {

// Fixes the camera so that pixel positions can be predicted. The manipulator goes first, because
// it would overwrite the view matrix on the next frame. With an identity view and an orthographic
// range of -1 to 1, the point 0, 0 falls on the middle of the view whatever its size.
void lookStraightAt(osgViewer::View* view)
{
    view->setCameraManipulator(nullptr);
    osg::Camera* camera = view->getCamera();
    camera->setProjectionMatrixAsOrtho(-1.0, 1.0, -1.0, 1.0, -10.0, 10.0);
    camera->setViewMatrix(osg::Matrixd::identity());
}

} // namespace

// Four different colours, a quad and a background for each view, make swapped views or a missing
// quad show up as a wrong pixel.
TEST(MainWindowGl, BothViewsShowTheirSceneInReadBackPixels)
{
    MainWindow window;
    window.setRendering(false);
    window.show();
    // The views become ready while events are handled, so this wait has to follow show().
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));

    window.view3d()->setSceneData(quorvia_test::colourQuad(osg::Vec4(1, 0, 0, 1)));
    window.view3d()->getCamera()->setClearColor(osg::Vec4(0, 0, 1, 1));
    window.view2d()->setSceneData(quorvia_test::colourQuad(osg::Vec4(0, 1, 0, 1)));
    window.view2d()->getCamera()->setClearColor(osg::Vec4(1, 1, 1, 1));
    lookStraightAt(window.view3d());
    lookStraightAt(window.view2d());

    // The test draws the frames itself, and the short spin after each lets the widgets handle
    // their events.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(window.frame());
        quorvia_test::spin(20);
    }

    // Each row pairs a widget with the quad colour expected in its middle and the clear colour
    // expected near its corner.
    struct Case
    {
        osgEarth::QtGui::ViewWidget* widget;
        QColor centre;
        QColor corner;
    } cases[] = {
        {window.viewWidget3d(), QColor(255, 0, 0), QColor(0, 0, 255)},
        {window.viewWidget2d(), QColor(0, 255, 0), QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        const QImage image = c.widget->grabFramebuffer();
        ASSERT_FALSE(image.isNull());
        const QColor centre = quorvia_test::meanColor(image, image.width() / 2, image.height() / 2);
        // Sampled a few pixels in from the corner, where the quad must not reach.
        const QColor corner = quorvia_test::meanColor(image, 3, 3);
        // Channels of 0 and 255 survive the frame buffer unchanged, so the colours are compared
        // exactly. The widget's name tells which view failed.
        EXPECT_EQ(centre.rgb(), c.centre.rgb()) << c.widget->objectName().toStdString();
        EXPECT_EQ(corner.rgb(), c.corner.rgb()) << c.widget->objectName().toStdString();
    }
}

TEST(MainWindowGl, ResizedViewRendersIntoItsNewFrameBuffer)
{
    MainWindow window;
    window.setRendering(false);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    window.view3d()->setSceneData(quorvia_test::colourQuad(osg::Vec4(1, 1, 0, 1)));
    lookStraightAt(window.view3d());
    // One frame at the first size makes sure that the views have already drawn before the resize,
    // so the later frames have to cope with a change.
    ASSERT_TRUE(window.frame());

    window.resize(1300, 800);
    // Lets the resize events reach the widgets before the next frames are drawn.
    quorvia_test::spin(100);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(window.frame());
        quorvia_test::spin(20);
    }
    const QImage image = window.viewWidget3d()->grabFramebuffer();
    // The middle is worked out from the grabbed image, so it follows the new size.
    EXPECT_EQ(quorvia_test::meanColor(image, image.width() / 2, image.height() / 2).rgb(), QColor(255, 255, 0).rgb());
}

TEST(MainWindowGl, BundledMapShowsTheWorldInBothViews)
{
    MainWindow window;
    window.setRendering(false);
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    // Thirty frames with 10 ms of events after each give the map's tiles time to load and enter
    // the scene.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(window.frame());
        quorvia_test::spin(10);
    }
    // The views look at the whole world: the centre shows imagery (neither
    // the black background nor an untextured white surface), the corners of
    // the globe view show space.
    for (osgEarth::QtGui::ViewWidget* w : {window.viewWidget3d(), window.viewWidget2d()}) {
        const QImage image = w->grabFramebuffer();
        const QColor centre = quorvia_test::meanColor(image, image.width() / 2, image.height() / 2, 4);
        // The channel sum runs from 0 for black to 765 for white. Black fails this check and white
        // fails the next, whose limit is 750, while a colour such as 20, 60, 120 with its sum of
        // 200 passes both.
        EXPECT_GT(centre.red() + centre.green() + centre.blue(), 30) << w->objectName().toStdString();
        EXPECT_LT(centre.red() + centre.green() + centre.blue(), 3 * 250) << w->objectName().toStdString();
    }
    const QImage globe = window.viewWidget3d()->grabFramebuffer();
    // The background has one fixed colour, so this comparison can be exact, unlike the range used
    // for the imagery.
    EXPECT_EQ(quorvia_test::meanColor(globe, 2, 2).rgb(), QColor(0, 0, 0).rgb());
}

TEST(MainWindowGl, ProjectionsKeepTheAspectOfTheirViews)
{
    // A sphere must stay round: the projection's aspect is that of the view
    // it draws into, after the window is laid out and resized.
    MainWindow window;
    window.setRendering(false);
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    window.resize(1000, 600);
    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    // The first pass checks the layout at 1000 by 600, the second after a resize to 1400 by 700.
    // The window's proportions change from 5:3 to 2:1, so a projection left as it was would no
    // longer fit.
    for (int step = 0; step < 2; ++step) {
        if (step == 1)
            window.resize(1400, 700);
        // The resize takes effect through events and frames, so several of both pass before the
        // matrices are read.
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(window.frame());
            quorvia_test::spin(10);
        }
        for (osgEarth::QtGui::ViewWidget* w : {window.viewWidget3d(), window.viewWidget2d()}) {
            const osg::Camera* camera = w->getView()->getCamera();
            const osg::Viewport* vp = camera->getViewport();
            // Stops here on a missing viewport, as the sizes below are read through this pointer.
            ASSERT_NE(vp, nullptr);
            const osg::Matrixd& p = camera->getProjectionMatrix();
            // x and y scales of the projection relate as the view's height to its width.
            EXPECT_NEAR(p(0, 0) / p(1, 1), vp->height() / vp->width(), 1e-3)
                << w->objectName().toStdString() << " step " << step << " viewport " << vp->width() << "x"
                << vp->height() << " widget " << w->width() << "x" << w->height();
        }
    }
}
