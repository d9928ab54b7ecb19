// The longest stall of the GUI thread in each action of a user's session
// (a 5 ms heartbeat; a frame counts as a stall of its length): opening a
// document of 1,000 annotations, adding a layer from the ribbon, importing a
// KML of 2,000 placemarks through its file dialog, saving, and opening and
// closing a scenario of 500 entities in its playback window. Each action's
// result is checked; the stalls are printed (and recorded as test
// properties) for the benchmark figures, not held to a limit, since they
// follow the machine's load.
#include "../../bench/HostBenchSupport.h"
#include "JourneyHost.h"
#include "ScenarioCtrDlg.h"
#include "SceneWidget.h"

#include <QFile>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The bundled map with n places after its layers.
QString annotatedMap(int n)
{
    QString places = "<annotations>\n";
    for (int i = 0; i < n; ++i) {
        places += QString("<place><text>mark %1</text><position><long>%2</long><lat>%3</lat><alt>0</alt></position>"
                          "</place>\n")
                      .arg(i)
                      .arg(80 + i % 60)
                      .arg(10 + (i / 60) % 40);
    }
    return places + "</annotations>\n";
}

QByteArray placemarks(int n)
{
    QByteArray kml = "<kml><Document>";
    for (int i = 0; i < n; ++i) {
        kml += "<Placemark><name>P" + QByteArray::number(i) + "</name><Point><coordinates>" +
               QByteArray::number(80 + i % 60) + "," + QByteArray::number(10 + (i / 60) % 40) +
               "</coordinates></Point></Placemark>";
    }
    return kml + "</Document></kml>";
}

// n entities of four positions each, in the host's section tags.
QByteArray scenario(int n)
{
    QByteArray text = "[SCEN]demo||title||1||2||1||5||6||7||8||end\n";
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < n; ++i) {
            text += "[POSI]" + QByteArray::number(t * 10) + "||E" + QByteArray::number(i) + "||" +
                    (i % 2 ? "RED" : "BLUE") + "||" + QByteArray::number(110 + (i % 25) * 0.1 + t * 0.01) + "||" +
                    QByteArray::number(20 + (i / 25) * 0.1) + "||100||0||0||0||0||" + (i % 3 ? "SHIP" : "PLANE") + "\n";
        }
    }
    return text;
}

class Stalls
{
public:
    // Runs the action, waits for done() and until the views settle, timing
    // the longest stall on the way.
    void measure(const JourneyHost& host, const char* name, const std::function<void()>& action,
                 const std::function<bool()>& done)
    {
        bench::Heartbeat heartbeat;
        heartbeat.start();
        QElapsedTimer clock;
        clock.start();
        action();
        EXPECT_TRUE(JourneyHost::waitFor(done, 120000)) << name;
        const double total = clock.nsecsElapsed() / 1e6;
        ASSERT_NO_FATAL_FAILURE(host.waitSettled());
        const double settled = clock.nsecsElapsed() / 1e6;
        const double stall = heartbeat.longestMs();
        std::printf("%-40s longest GUI stall %7.1f ms, done after %7.1f ms, settled after %7.1f ms\n", name, stall,
                    total, settled);
        std::fflush(stdout);
        ::testing::Test::RecordProperty(std::string("stall_ms ") + name, int(stall));
    }
};

} // namespace

TEST(StallsJourney, EachActionIsTimedAndDoesWhatItSays)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    ASSERT_NO_FATAL_FAILURE(host.waitSettled());
    SceneWidget* dock = host.window()->sceneWidget();
    Stalls stalls;

    const QString document = host.tempPath("annotated.earth");
    ASSERT_TRUE(bench::writeBundledMapWith(document, annotatedMap(1000)));
    stalls.measure(
        host, "open a document of 1,000 annotations", [&] { host.openThroughRibbon(document); },
        [&] { return dock->getTypeItem(SceneAnnotation) && dock->getTypeItem(SceneAnnotation)->childCount() == 1000; });

    const int before = host.treeTexts().size();
    stalls.measure(
        host, "add a layer (Equator and tropics)", [&] { host.clickRibbon("Layers", "Equator and tropics (offline)"); },
        [&] { return host.treeTexts().size() > before; });

    const QString kml = host.tempPath("places.kml");
    {
        QFile f(kml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(placemarks(2000));
    }
    stalls.measure(
        host, "import a KML of 2,000 placemarks",
        [&] {
            host.expectDialog([&] { host.clickRibbon("Layers", "import KML"); },
                              [&](QWidget* dialog) { JourneyHost::chooseFile(dialog, kml); });
        },
        [&] { return dock->getKmlNode().valid() && !dock->kmlImportRunning(); });
    host.writeViewPngs("placemarks");

    QString saved;
    stalls.measure(
        host, "save as", [&] { saved = host.saveAs(host.tempPath("saved.earth")); },
        [&] { return saved.contains("mark 999"); });

    const QString scn = host.tempPath("engagement.txt");
    {
        QFile f(scn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(scenario(500));
    }
    host.clickRibbon("Tools", "Scenario Playback");
    ScenarioCtrDlg* playback = nullptr;
    ASSERT_TRUE(JourneyHost::waitFor([&] { return (playback = dock->findChild<ScenarioCtrDlg*>()) != nullptr; }));
    ASSERT_TRUE(JourneyHost::waitFor([&] { return playback->isVisible(); }));
    auto* choose = playback->findChild<QPushButton*>("chooseFilePushButton");
    ASSERT_NE(choose, nullptr);
    stalls.measure(
        host, "open a scenario of 500 entities",
        [&] {
            host.expectDialog([&] { host.click(choose); },
                              [&](QWidget* dialog) { JourneyHost::chooseFile(dialog, scn); });
        },
        [&] { return playback->isScenarioLoaded() && playback->entities().size() == 500; });
    host.writeViewPngs("scenario");
    stalls.measure(
        host, "close the scenario window", [&] { playback->close(); },
        [&] { return !playback->isVisible() && playback->entities().empty() && !playback->isDropping(); });
}
