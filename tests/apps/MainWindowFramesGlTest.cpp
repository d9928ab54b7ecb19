// The host renders on demand: nothing while idle, frames while input, a
// request, a camera flight, the pager or a running animation asks for them.
#include "BaseFly.h"
#include "FlightScene.h"
#include "FrameScheduler.h"
#include "MainWindow.h"
#include "ScenarioCtrDlg.h"
#include "SceneWidget.h"
#include "TestSupport.h"
#include "ViewPointDialog.h"
#include "WorkThread.h"
#include <osgEarthQt/ViewWidget>

#include "ZRManip.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QWheelEvent>
#include <algorithm>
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

// Pixels whose colour differs plainly between two pictures of one size.
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) {
        return a.width() * a.height();
    }
    int n = 0;
    for (int y = 0; y < a.height(); y += 2) {
        for (int x = 0; x < a.width(); x += 2) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60) {
                ++n;
            }
        }
    }
    return n;
}

} // namespace

TEST_F(MainWindowFrames, IdleWindowRendersNothingAfterThePagerIsDone)
{
    // Opening a document: the pager loads tiles with no input at all.
    const unsigned startFrame = frameNumber();
    ASSERT_TRUE(waitUntilIdle());
    // More frames than the window's first ones: on a loaded machine each frame
    // takes long and the pager lands many tiles in each, so a handful is all.
    EXPECT_GT(frameNumber() - startFrame, 2u);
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

TEST_F(MainWindowFrames, ScenarioPlaysByItsClockAndLetsGoWhenPaused)
{
    ASSERT_TRUE(waitUntilIdle());
    auto* action = window.findChild<QAction*>(QStringLiteral("actionScenarioPlayback"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    auto* dlg = window.sceneWidget()->findChild<ScenarioCtrDlg*>();
    ASSERT_NE(dlg, nullptr);
    dlg->openScn(quorvia_test::dataDir() + "/scenario/sample_scenario.txt");
    ASSERT_TRUE(dlg->isScenarioLoaded());
    // The entities move by themselves once loaded, and the host draws them.
    EXPECT_GE(framesWithin(10, 5000), 10u);
    EXPECT_TRUE(dlg->isDrawing());
    // Paused, the view still reaches the scenario and its tiles settle.
    auto* pause = dlg->findChild<QPushButton*>(QStringLiteral("pauseButton"));
    auto* start = dlg->findChild<QPushButton*>(QStringLiteral("startButton"));
    ASSERT_TRUE(pause && start);
    pause->click();
    ASSERT_TRUE(waitUntilIdle(300, 60000));
    EXPECT_FALSE(dlg->isDrawing());

    const double paused = dlg->getCurrentTime();
    QElapsedTimer clock;
    clock.start();
    start->click();
    // The dialog's play timer copies the time from the entities' paths, which
    // the last frame moved. Each reading is taken right after that copy,
    // beside the reference time of the frame it comes from, so a loaded
    // machine that draws few frames or starves the timer still pairs every
    // scenario time with its own frame's time.
    QTimer* play = nullptr;
    for (QTimer* t : dlg->findChildren<QTimer*>()) {
        if (t->isActive() && t->interval() == 10) {
            play = t;
        }
    }
    ASSERT_NE(play, nullptr);
    struct Reading
    {
        double time, at;
    };
    std::vector<Reading> readings;
    const osg::FrameStamp* stamp = window.compositeViewer()->getFrameStamp();
    const QMetaObject::Connection reader = QObject::connect(play, &QTimer::timeout, dlg, [&] {
        readings.push_back({dlg->getCurrentTime(), stamp->getReferenceTime()});
    });
    const auto moved = [&] {
        return std::find_if(readings.begin(), readings.end(), [&](const Reading& r) { return r.time != paused; });
    };
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return moved() != readings.end(); }, 30000));
    const QImage early = window.viewWidget3d()->grabFramebuffer();
    const Reading first = *moved();
    while (clock.elapsed() < 3500) {
        quorvia_test::spin(20);
    }
    QObject::disconnect(reader);
    const Reading last = readings.back();
    const double played = last.time - first.time;
    const double elapsed = last.at - first.at;
    // The clock follows time, however few frames a loaded machine draws.
    EXPECT_GT(first.time, 0.0);
    EXPECT_GT(elapsed, 0.5);
    EXPECT_NEAR(played, elapsed, 1.0);
    const QImage late = window.viewWidget3d()->grabFramebuffer();
    EXPECT_GT(differingPixels(early, late), 20);

    pause->click();
    EXPECT_TRUE(waitUntilIdle(300, 5000));
    EXPECT_EQ(framesDuring(400), 0u);
    dlg->close();
}

TEST_F(MainWindowFrames, FlightMonitorDrawsWhileRecordsArriveAndRestsAfter)
{
    QTemporaryDir dir;
    NoCompanions launcher;
    ASSERT_NO_FATAL_FAILURE(installProgramFolder(dir, &launcher));
    BaseFly::setArguments({"quorvia"});
    ASSERT_NO_FATAL_FAILURE(writeFlightSettings(dir));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(window.startFlight(false));
    BaseFly* fly = window.flightMonitor();
    const quint16 port = fly->listeningPort();
    ASSERT_NE(port, 0);

    // A peer sends 50 records a second, flying east.
    QUdpSocket peer;
    int sent = 0;
    QTimer sender;
    QObject::connect(&sender, &QTimer::timeout, [&] {
        FlightData d = FlightData::zeroed();
        d.lon = 10.0 + sent * 0.0001;
        d.lat = 45.0;
        d.alt = 3000.0;
        WorkThread::writeId(d, "peer");
        peer.writeDatagram(reinterpret_cast<const char*>(&d), sizeof(d), QHostAddress::LocalHost, port);
        ++sent;
    });
    sender.start(20);
    // Past the start's camera flight, frames keep coming with the records.
    quorvia_test::spin(2500);
    ASSERT_EQ(fly->aircraft().size(), 1);
    EXPECT_GE(framesWithin(10, 3000), 10u);
    EXPECT_TRUE(fly->isDrawing());

    sender.stop();
    EXPECT_TRUE(waitUntilIdle(300, 5000));
    EXPECT_FALSE(fly->isDrawing());
    window.stopFlight();
    EXPECT_TRUE(waitUntilIdle(300, 10000));
    BaseFly::setArguments({});
    uninstallProgramFolder();
}

TEST_F(MainWindowFrames, FollowingAScenarioEntityKeepsTheCameraOnIt)
{
    ASSERT_TRUE(waitUntilIdle());
    window.findChild<QAction*>(QStringLiteral("actionScenarioPlayback"))->trigger();
    auto* dlg = window.sceneWidget()->findChild<ScenarioCtrDlg*>();
    ASSERT_NE(dlg, nullptr);
    dlg->openScn(quorvia_test::dataDir() + "/scenario/sample_scenario.txt");
    dlg->findChild<QPushButton*>(QStringLiteral("startButton"))->click();
    QTreeWidget* list = dlg->chooser()->getViewList();
    for (QRadioButton* side : dlg->chooser()->findChildren<QRadioButton*>()) {
        if (side->objectName() == QLatin1String("blueRadioButton")) {
            side->click();
        }
    }
    QTreeWidgetItem* jet = nullptr;
    for (QTreeWidget* types : dlg->chooser()->findChildren<QTreeWidget*>()) {
        if (types->objectName() != QLatin1String("typeList")) {
            continue;
        }
        for (int i = 0; i < types->topLevelItemCount() && !jet; ++i) {
            types->setCurrentItem(types->topLevelItem(i));
            for (int j = 0; j < list->topLevelItemCount(); ++j) {
                if (list->topLevelItem(j)->text(0) == QLatin1String("Blue Jet")) {
                    jet = list->topLevelItem(j);
                }
            }
        }
    }
    ASSERT_NE(jet, nullptr);
    list->setCurrentItem(jet);
    emit list->itemDoubleClicked(jet, 0);
    // The entity flies on: the camera with it.
    quorvia_test::spin(2500);
    const osg::Vec3d at = dlg->entities().at("Blue Jet")->node3d->entityTransform->getMatrix().getTrans();
    osg::Vec3d eye, centre, up;
    window.view3d()->getCamera()->getViewMatrixAsLookAt(eye, centre, up);
    EXPECT_LT((eye - at).length(), 5000.0) << "eye " << eye.length() << " entity " << at.length();

    // A second document while the entity is followed: the scenario stays in
    // the scene, and following again then closing gives the view back to
    // the globe manipulator of the document open now.
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    auto* second = dynamic_cast<ZRManip*>(window.view3d()->getCameraManipulator());
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(window.sceneRecord()->_root->containsNode(dlg->group3d()));
    EXPECT_TRUE(window.sceneRecord()->_root2d->containsNode(dlg->group2d()));
    emit list->itemDoubleClicked(jet, 0);
    EXPECT_NE(window.view3d()->getCameraManipulator(), second);
    dlg->close();
    EXPECT_EQ(window.view3d()->getCameraManipulator(), second);
}
