// A ViewWidget shows what a composite viewer renders into it.
#include <osgEarthQt/ViewWidget>

#include "ColourQuad.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <osgViewer/CompositeViewer>

using osgEarth::QtGui::ViewWidget;

namespace {

// The projection from -1 to 1 and the identity view fix the quad's place relative to the view's
// edges, whatever the size of the widget. The middle can then be checked for the quad's colour and
// a corner for the background.
void showQuad(osgViewer::View* view, const osg::Vec4& colour, const osg::Vec4& background)
{
    view->setSceneData(quorvia_test::colourQuad(colour));
    osg::Camera* camera = view->getCamera();
    camera->setClearColor(background);
    camera->setProjectionMatrixAsOrtho(-1.0, 1.0, -1.0, 1.0, -10.0, 10.0);
    camera->setViewMatrix(osg::Matrixd::identity());
}

} // namespace

TEST(ViewWidgetGl, CompositeViewerDrawsTheSceneIntoTheWidget)
{
    osg::ref_ptr<osgViewer::CompositeViewer> viewer = new osgViewer::CompositeViewer;
    viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    // Held outside the block, so the view outlives the widget it is given to.
    osg::ref_ptr<osgViewer::View> given = new osgViewer::View;
    {
        ViewWidget own;
        ViewWidget other(given.get());
        // The spy must be in place before show(), or it could miss the signal.
        QSignalSpy readySpy(&own, &ViewWidget::ready);
        own.resize(320, 240);
        other.resize(200, 150);
        showQuad(own.getView(), osg::Vec4(1, 0, 0, 1), osg::Vec4(0, 0, 1, 1));
        showQuad(given.get(), osg::Vec4(0, 1, 0, 1), osg::Vec4(1, 1, 1, 1));
        viewer->addView(own.getView());
        viewer->addView(given.get());
        own.show();
        other.show();
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return own.isReady() && other.isReady(); }, 10000));
        EXPECT_EQ(readySpy.count(), 1);

        // Several frames, with Qt's events processed in between, let both widgets draw before they
        // are grabbed.
        for (int i = 0; i < 3; ++i) {
            viewer->frame();
            quorvia_test::spin(20);
        }

        const struct
        {
            ViewWidget* widget;
            QColor centre;
            QColor corner;
        } cases[] = {
            {&own, QColor(255, 0, 0), QColor(0, 0, 255)},
            {&other, QColor(0, 255, 0), QColor(255, 255, 255)},
        };
        for (const auto& c : cases) {
            const QImage image = c.widget->grabFramebuffer();
            ASSERT_FALSE(image.isNull());
            // The framebuffer is in device pixels: a 320 x 240 widget at a ratio of 2 gives 640 x
            // 480.
            EXPECT_EQ(image.size(), c.widget->size() * c.widget->devicePixelRatioF());
            // The four colours all differ, so a view drawn into the other's widget would fail
            // here.
            EXPECT_EQ(quorvia_test::meanColor(image, image.width() / 2, image.height() / 2).rgb(), c.centre.rgb());
            EXPECT_EQ(quorvia_test::meanColor(image, 3, 3).rgb(), c.corner.rgb());
        }
        // Release the views' GL objects while the contexts live.
        viewer->removeView(own.getView());
        // This must stay inside the block, as both widgets are destroyed at its closing brace.
        viewer->removeView(given.get());
    }
}
