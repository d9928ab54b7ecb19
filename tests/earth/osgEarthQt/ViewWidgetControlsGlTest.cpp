// Screen controls in a Qt view of the host: the canvas of a ViewWidget's
// view draws over the scene at its window pixels, and a mouse click on the
// widget reaches the control's handler.
#include <osgEarthQt/ViewWidget>
#include <osgEarthUtil/Controls>

#include "TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/Geometry>
#include <osgViewer/CompositeViewer>

using osgEarth::QtGui::ViewWidget;
using namespace osgEarth::Util::Controls;

namespace {

// Counts the clicks that reach the control it is attached to; position and button are ignored.
struct Clicks : public ControlEventHandler
{
    int count = 0;
    void onClick(Control*, const osg::Vec2f&, int) override { ++count; }
};

} // namespace

TEST(ViewWidgetGl, ControlCanvasDrawsAndTakesClicksInTheWidget)
{
    osg::ref_ptr<osgViewer::CompositeViewer> viewer = new osgViewer::CompositeViewer;
    // Drawing and event handling then happen inside frame(), on the thread that also runs the
    // widget.
    viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    ViewWidget widget;
    widget.resize(320, 240);
    osgViewer::View* view = widget.getView();
    osg::ref_ptr<osg::Group> root = new osg::Group();
    view->setSceneData(root.get());
    view->getCamera()->setClearColor(osg::Vec4(0, 0, 1, 1));
    viewer->addView(view);
    widget.show();
    // The widget becomes ready only after it is shown and events are processed, so this wait has
    // to come before the first frame.
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return widget.isReady(); }, 10000));

    ControlCanvas* canvas = ControlCanvas::getOrCreate(view);
    ASSERT_NE(canvas, nullptr);
    osg::ref_ptr<Control> panel = new Control();
    panel->setSize(50, 40);
    // The 10s are the top and left margins, so the 50 x 40 panel covers x 10 to 60 and y 10 to 50,
    // with its centre at (35, 30).
    panel->setMargin(Gutter(10, 0, 0, 10));
    panel->setBackColor(osg::Vec4f(1, 0, 0, 1));
    osg::ref_ptr<Clicks> handler = new Clicks();
    panel->addEventHandler(handler.get());
    canvas->addControl(panel.get());
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            viewer->frame();
            quorvia_test::spin(10);
        }
    };
    frames(3);

    const QImage image = widget.grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    // The image is in device pixels but the layout is in widget units: at a ratio of 2, (35, 30)
    // is sampled at (70, 60).
    const double r = widget.devicePixelRatioF();
    EXPECT_EQ(quorvia_test::meanColor(image, int(35 * r), int(30 * r)).rgb(), QColor(255, 0, 0).rgb());
    // Nothing is in the scene, so a point off the panel shows the clear colour.
    EXPECT_EQ(quorvia_test::meanColor(image, int(200 * r), int(150 * r)).rgb(), QColor(0, 0, 255).rgb());

    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(35, 30));
    // The click only waits in the view's queue until a frame hands it to the handlers, hence the
    // frames before the count is read.
    frames(2);
    EXPECT_EQ(handler->count, 1);
    // This click misses the panel, so the count has to stay at 1.
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    frames(2);
    EXPECT_EQ(handler->count, 1);
}
