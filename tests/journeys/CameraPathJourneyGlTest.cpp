// The camera path tool as a user drives it: two places recorded as keys,
// the path played (the globe flies from key to key through frames the
// scheduler renders, and the window goes idle again at the end or on
// Pause), written to a ".animation" file and read back.
#include "JourneyHost.h"

#include "FrameScheduler.h"
#include "TestSupport.h"
#include "ZRManip.h"

#include <osgEarthQt/ViewWidget>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace {

ZRManip* globeManipulator(const JourneyHost& host)
{
    return dynamic_cast<ZRManip*>(host.window()->view3d()->getCameraManipulator());
}

// Puts the globe camera over a place, as a fly-to of the place search does.
void goTo(const JourneyHost& host, double lon, double lat, double range)
{
    osgEarth::Viewpoint vp("", lon, lat, 0.0, 0.0, -60.0, range);
    globeManipulator(host)->setViewpoint(vp, 0.0);
    host.waitSettled();
}

// The focal point's longitude of the camera now.
double focalLongitude(const JourneyHost& host)
{
    const osgEarth::Viewpoint vp = globeManipulator(host)->getViewpoint();
    return vp.focalPoint().isSet() ? vp.focalPoint()->x() : NAN;
}

template <class T>
T* child(QWidget* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Opens the camera path dialog from the ribbon and hands it to body.
void withCameraPathDialog(const JourneyHost& host, const std::function<void(QWidget*)>& body)
{
    QToolButton* button = nullptr;
    QString page;
    for (const JourneyHost::RibbonEntry& e : host.ribbonEntries()) {
        if (e.action && e.action->objectName() == "actionCameraAnimation") {
            button = e.button;
            page = e.page;
        }
    }
    ASSERT_NE(button, nullptr) << "no ribbon button opens the camera path";
    host.expectDialog(
        [&] {
            host.showPage(page);
            host.click(button);
        },
        body);
}

// Waits until nothing asks the scheduler for frames for half a second.
bool goesIdle(const JourneyHost& host, int ms)
{
    FrameScheduler* frames = host.window()->frameScheduler();
    QElapsedTimer quiet;
    quiet.start();
    return JourneyHost::waitFor(
        [&] {
            if (frames->needsFrame())
                quiet.restart();
            return quiet.elapsed() >= 500;
        },
        ms);
}

} // namespace

TEST(CameraPathJourney, RecordPlayExportAndImportAPath)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    FrameScheduler* frames = host.window()->frameScheduler();

    withCameraPathDialog(host, [&](QWidget* dialog) {
        host.writePng(dialog, "camera-path");
        EXPECT_TRUE(JourneyHost::layoutProblems(dialog).isEmpty())
            << JourneyHost::layoutProblems(dialog).join("\n").toStdString();
        auto* add = child<QPushButton>(dialog, "addKeysPushButton");
        auto* addTime = child<QTimeEdit>(dialog, "addTimeEdit");
        auto* stopTime = child<QTimeEdit>(dialog, "stopTimeEdit");
        auto* play = child<QPushButton>(dialog, "playPushButton");
        auto* keys = child<QComboBox>(dialog, "keyListComboBox");
        auto* duration = child<QTimeEdit>(dialog, "durationTimeEdit");
        ASSERT_TRUE(add && addTime && stopTime && play && keys && duration);

        // Record: a key over China, then one over Europe, each flown to in 2 s
        // and held 1 s more.
        addTime->setTime(QTime(0, 0, 2));
        stopTime->setTime(QTime(0, 0, 1));
        ASSERT_NO_FATAL_FAILURE(goTo(host, 110.0, 30.0, 3.0e6));
        host.click(add);
        ASSERT_NO_FATAL_FAILURE(goTo(host, 10.0, 48.0, 3.0e6));
        host.click(add);
        ASSERT_EQ(keys->count(), 2);
        EXPECT_EQ(duration->time(), QTime(0, 0, 6)) << duration->time().toString().toStdString();
        EXPECT_TRUE(play->isEnabled());

        // Play from Europe: the camera flies back to China and on to Europe
        // through frames, and the window goes idle once the pass is over.
        const QImage atEurope = host.viewImage(0);
        const unsigned before = frames->framesRendered();
        QElapsedTimer played;
        played.start();
        host.click(play);
        EXPECT_EQ(play->text(), "Pause");
        EXPECT_TRUE(host.waitViewChanged(0, atEurope, 4.0, 10000)) << "the globe did not move";
        EXPECT_TRUE(JourneyHost::waitFor([&] { return std::abs(focalLongitude(host) - 110.0) < 0.5; }, 10000))
            << focalLongitude(host);
        host.writeViewPngs("first-key");
        ASSERT_TRUE(JourneyHost::waitFor([&] { return play->text() == "Play"; }, 30000)) << "the pass never ended";
        const qint64 pass = played.elapsed();
        EXPECT_NEAR(focalLongitude(host), 10.0, 0.5);
        // Two steps of 2 s flight and 3 s in all: the clock follows time.
        EXPECT_GE(pass, 5500);
        EXPECT_GT(frames->framesRendered(), before + 10);
        EXPECT_TRUE(goesIdle(host, 5000)) << "the window kept drawing after the pass";
        EXPECT_TRUE(keys->isEnabled());

        // Pause during the first key's flight: the flight ends, no further
        // key is flown and the window goes idle.
        host.click(play);
        ASSERT_EQ(play->text(), "Pause");
        JourneyHost::waitFor([&] { return std::abs(focalLongitude(host) - 10.0) > 5.0; }, 5000);
        host.click(play);
        EXPECT_EQ(play->text(), "Play");
        ASSERT_TRUE(JourneyHost::waitFor([&] { return play->isEnabled(); }, 10000)) << "the player never ended";
        EXPECT_TRUE(goesIdle(host, 5000)) << "the window kept drawing after Pause";
        EXPECT_NEAR(focalLongitude(host), 110.0, 0.5) << "the paused pass flew on";

        // Export, empty the list, import the file: the same keys.
        const QString path = host.tempPath("tour.animation");
        host.expectDialog([&] { host.click(child<QPushButton>(dialog, "exportPushButton")); },
                          [&](QWidget* files) { JourneyHost::chooseFile(files, path); });
        const QStringList lines = JourneyHost::readFile(path).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << JourneyHost::readFile(path).toStdString();
        EXPECT_EQ(lines[0].split('\t').size(), 7) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].trimmed().startsWith("110.000000")) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].trimmed().startsWith("10.000000")) << lines[1].toStdString();

        host.click(child<QPushButton>(dialog, "deleteAllPushButton"));
        ASSERT_EQ(keys->count(), 0);
        EXPECT_FALSE(play->isEnabled());
        host.expectDialog([&] { host.click(child<QPushButton>(dialog, "importPushButton")); },
                          [&](QWidget* files) { JourneyHost::chooseFile(files, path); });
        EXPECT_EQ(keys->count(), 2);
        EXPECT_EQ(duration->time(), QTime(0, 0, 6)) << duration->time().toString().toStdString();
        EXPECT_TRUE(play->isEnabled());
        host.writePng(dialog, "camera-path-imported");
    });
}

TEST(CameraPathJourney, KeysWithoutFlightTimeShowAsTheCameraJumps)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());

    withCameraPathDialog(host, [&](QWidget* dialog) {
        auto* add = child<QPushButton>(dialog, "addKeysPushButton");
        auto* addTime = child<QTimeEdit>(dialog, "addTimeEdit");
        auto* stopTime = child<QTimeEdit>(dialog, "stopTimeEdit");
        auto* play = child<QPushButton>(dialog, "playPushButton");
        ASSERT_TRUE(add && addTime && stopTime && play);

        // Each key is jumped to and held 1 s: the second jump comes long after
        // the click on Play, with nobody touching the window.
        addTime->setTime(QTime(0, 0));
        stopTime->setTime(QTime(0, 0, 1));
        ASSERT_NO_FATAL_FAILURE(goTo(host, 110.0, 30.0, 3.0e6));
        const QImage atChina = host.viewImage(0);
        host.click(add);
        ASSERT_NO_FATAL_FAILURE(goTo(host, 10.0, 48.0, 3.0e6));
        const QImage atEurope = host.viewImage(0);
        host.click(add);
        ASSERT_GT(JourneyHost::meanDifference(atChina, atEurope), 8.0);

        host.click(play);
        ASSERT_TRUE(JourneyHost::waitFor([&] { return play->text() == "Play"; }, 20000)) << "the pass never ended";
        EXPECT_NEAR(focalLongitude(host), 10.0, 0.5);
        ASSERT_TRUE(goesIdle(host, 5000));
        const QImage shown = host.viewImage(0);
        host.writeViewPngs("after-jumps");
        EXPECT_LT(JourneyHost::meanDifference(shown, atEurope), 3.0)
            << "the view still shows "
            << (JourneyHost::meanDifference(shown, atChina) < 3.0 ? "China" : "something else");
    });
}
