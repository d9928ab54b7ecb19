// The host renders on demand: nothing while idle, frames while input, a
// request, a camera flight or the pager asks for them.
#include "FrameScheduler.h"
#include "MainWindow.h"
#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include "ZRManip.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <osgEarth/MapNode>
#include <osgGA/GUIEventHandler>

namespace {

// Asks for another frame from within each of its next frame events, as a
// manipulator or a tool that moves things does.
struct AsksForFrames : public osgGA::GUIEventHandler
{
    int left = 0, seen = 0;
    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override
    {
        if (ea.getEventType() == osgGA::GUIEventAdapter::FRAME && left > 0) {
            --left;
            ++seen;
            aa.requestRedraw();
        }
        return false;
    }
};

class MainWindowFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
        window.show();
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    }

    unsigned frameNumber() const { return window.compositeViewer()->getFrameStamp()->getFrameNumber(); }

    // Lets the event loop run until no frame came for quietMs (at most maxMs).
    bool waitUntilIdle(int quietMs = 300, int maxMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        unsigned last = frameNumber();
        qint64 lastChange = 0;
        while (clock.elapsed() < maxMs) {
            quorvia_test::spin(20);
            if (frameNumber() != last) {
                last = frameNumber();
                lastChange = clock.elapsed();
            } else if (clock.elapsed() - lastChange >= quietMs) {
                return true;
            }
        }
        return false;
    }

    // Frames rendered while the event loop runs for ms.
    unsigned framesDuring(int ms)
    {
        const unsigned before = frameNumber();
        quorvia_test::spin(ms);
        return frameNumber() - before;
    }

    // Frames rendered until at least wanted came or up to ms passed (a
    // loaded machine renders slower; what counts is that frames keep coming).
    unsigned framesWithin(unsigned wanted, int ms)
    {
        const unsigned before = frameNumber();
        QElapsedTimer clock;
        clock.start();
        while (frameNumber() - before < wanted && clock.elapsed() < ms) {
            quorvia_test::spin(20);
        }
        return frameNumber() - before;
    }

    MainWindow window;
};

} // namespace

TEST_F(MainWindowFrames, IdleWindowRendersNothingAfterThePagerIsDone)
{
    // Opening a document: the pager loads tiles with no input at all.
    const unsigned startFrame = frameNumber();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_GT(frameNumber() - startFrame, 5u);
    EXPECT_GT(window.sceneRecord()->_mapNode->getTerrainEngine()->getNumTilesBuilt(), 2u);
    EXPECT_FALSE(window.frameScheduler()->needsFrame());
    EXPECT_EQ(framesDuring(400), 0u);
    // Rendering by hand still works while the scheduler rests.
    const unsigned before = frameNumber();
    EXPECT_TRUE(window.frame());
    EXPECT_EQ(frameNumber(), before + 1);
}

TEST_F(MainWindowFrames, RequestsAndInputBringFrames)
{
    ASSERT_TRUE(waitUntilIdle());
    // One redraw asked through the view's action adapter.
    window.view3d()->requestRedraw();
    EXPECT_GE(framesWithin(1, 2000), 1u);
    ASSERT_TRUE(waitUntilIdle());

    // Asked from within frames: every request brings the next frame.
    osg::ref_ptr<AsksForFrames> asker = new AsksForFrames;
    window.view2d()->addEventHandler(asker.get());
    asker->left = 12;
    window.view2d()->requestRedraw();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(asker->left, 0);
    EXPECT_EQ(asker->seen, 12);
    window.view2d()->removeEventHandler(asker.get());

    // Continuous updates while a tool runs, none once it stops.
    window.view2d()->requestContinuousUpdate(true);
    EXPECT_GE(framesWithin(5, 5000), 5u);
    window.view2d()->requestContinuousUpdate(false);
    ASSERT_TRUE(waitUntilIdle());

    // A wheel turn over the globe zooms it in the frame it brings.
    auto* manip = dynamic_cast<ZRManip*>(window.view3d()->getCameraManipulator());
    ASSERT_NE(manip, nullptr);
    const double range = manip->getViewpoint().range()->as(osgEarth::Units::METERS);
    QWidget* globe = window.viewWidget3d();
    const QPointF centre(globe->width() / 2.0, globe->height() / 2.0);
    QWheelEvent wheel(centre, QPointF(globe->mapToGlobal(centre.toPoint())), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    const unsigned before = frameNumber();
    QApplication::sendEvent(globe, &wheel);
    EXPECT_TRUE(quorvia_test::waitUntil(
        [&] { return manip->getViewpoint().range()->as(osgEarth::Units::METERS) < range; }, 3000));
    EXPECT_GE(frameNumber() - before, 1u);
}

TEST_F(MainWindowFrames, CameraFlightRendersUntilItArrives)
{
    ASSERT_TRUE(waitUntilIdle());
    auto* manip = dynamic_cast<ZRManip*>(window.view3d()->getCameraManipulator());
    ASSERT_NE(manip, nullptr);
    osgEarth::Viewpoint target = manip->getViewpoint();
    target.range() = osgEarth::Distance(1.0e7, osgEarth::Units::METERS);
    manip->setViewpoint(target, 0.4);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !manip->isSettingViewpoint(); }, 5000));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_NEAR(manip->getViewpoint().range()->as(osgEarth::Units::METERS), 1.0e7, 1.0);
    EXPECT_TRUE(waitUntilIdle());
}
