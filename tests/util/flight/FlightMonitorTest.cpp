// The flight monitors: replay of a log with its recorded timing, live UDP
// reception over loopback, the companion programs and the end of a flight.
#include "AirPlane.h"
#include "BaseFly.h"
#include "EarthFly.h"
#include "FlightFixture.h"
#include "TestSupport.h"
#include "UdpFly.h"
#include "WidgetPFD.h"
#include "WorkThread.h"
#include "qfi_PFD.h"

#include "ZRManip.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTextStream>
#include <QUdpSocket>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgViewer/View>

namespace {

FlightData record(const QString& id, int index, double lon, double lat, double alt = 1000.0)
{
    FlightData d = flightPose(lon, lat, alt, 45, 3, 10);
    d.index = index;
    WorkThread::writeId(d, id);
    return d;
}

} // namespace

class FlightMonitorTest : public FlightFixture
{
protected:
    void SetUp() override
    {
        FlightFixture::SetUp();
        makeGlobe();
        view = new osgViewer::View;
        view->setSceneData(mapNode.get());
        model = writeModel();
        writeSettings({"IP/port=0", "SixDegreesofFreedom/orginLon=116", "SixDegreesofFreedom/orginLat=40",
                       "AirplaneList/number0=" + model, "AirplaneList/number1=" + model});
    }

    void writeLog(const QStringList& lines)
    {
        logPath = root() + "/flight.csv";
        QFile f(logPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&f);
        for (const QString& l : lines) {
            out << l << "\n";
        }
    }

    void send(const QByteArray& bytes, quint16 port)
    {
        QUdpSocket s;
        ASSERT_EQ(s.writeDatagram(bytes, QHostAddress::LocalHost, port), bytes.size());
    }
    static QByteArray bytesOf(const FlightData& d) { return QByteArray(reinterpret_cast<const char*>(&d), sizeof(d)); }
    // The replay's waits are recorded and not waited.
    void recordWaits()
    {
        WorkThread::setWaitHook([this](int ms) {
            QMutexLocker lock(&waitMutex);
            waits << ms;
            return 0;
        });
    }
    QList<int> recordedWaits()
    {
        QMutexLocker lock(&waitMutex);
        return waits;
    }

    osg::ref_ptr<osgViewer::View> view;
    QString model;
    QString logPath;
    QMutex waitMutex;
    QList<int> waits;
};

TEST_F(FlightMonitorTest, ReplayAppliesEveryLineAfterTheFirstAndWaitsTheRecordedGaps)
{
    // Line 1 is never applied: had it been, it would create the aircraft and
    // line 3 would find line 2 still in the mailbox.
    writeLog({"0,0,10,10,100,0,0,0,1000", "0,0,20,20,200,0,0,0,1500", "0,0,30,30,300,0,0,0,1200", "bad,line",
              "0,0,40,40,400,0,0,0,1300"});
    recordWaits();
    setArguments({"--csvpath=" + logPath, "--udpserver", "--csv"});
    UdpFly fly(group.get(), view.get());
    EXPECT_FALSE(fly.isUdp());
    EXPECT_EQ(fly.getCSVPath(), logPath);
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !fly.workerRunning(); }, 5000));
    quorvia_test::spin(50);

    ASSERT_EQ(fly.aircraft().size(), 1);
    FlightData pending;
    ASSERT_TRUE(fly.aircraft().first()->pendingRecord(&pending));
    EXPECT_DOUBLE_EQ(pending.lon, 30.0);                // line 3; line 4 found the mailbox full
    EXPECT_EQ(recordedWaits(), QList<int>({500, 100})); // the step back to 1200 waits nothing
    EXPECT_EQ(fly.listeningPort(), 0);                  // a replay listens to nothing,
    EXPECT_EQ(launcher.starts(), QStringList());        // starts no companion
    EXPECT_FALSE(fly.isLogging());                      // and writes no log
}

TEST_F(FlightMonitorTest, ReplayOfTheLocalAircraftDrivesTheFlightDisplay)
{
    // Lines starting with 1 are the local aircraft's: the replay shows its
    // display as the live flight does.
    // (The first line is never applied, the second creates the aircraft.)
    writeLog({"1,0,10,10,100,0,0,0,1000", "1,0,15,15,150,0,0,0,1050", "1,0,20,20,250,30,4,5,1100"});
    recordWaits();
    setArguments({"--csvpath=" + logPath});
    UdpFly fly(group.get(), view.get());
    ASSERT_NE(fly.flightDisplay(), nullptr);
    EXPECT_TRUE(fly.flightDisplay()->isVisible());
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !fly.workerRunning(); }, 5000));
    quorvia_test::spin(50);
    ASSERT_EQ(fly.aircraft().size(), 1);
    EXPECT_TRUE(fly.aircraft().first()->getIsCurrentAirPlane());
    qfi_PFD* pfd = fly.flightDisplay()->display();
    EXPECT_FLOAT_EQ(pfd->altitude(), 250.0f);
    EXPECT_FLOAT_EQ(pfd->heading(), 30.0f);
    EXPECT_FLOAT_EQ(pfd->pitch(), 4.0f);
}

TEST_F(FlightMonitorTest, ReplayOfALogWhoseFirstLineIsShortStartsAtItsFirstRecord)
{
    // The short first line is no time base: the first record is, and is applied.
    writeLog({"0,0,10,10,100,0,0,0", "0,0,20,20,200,0,0,0,1500", "0,0,30,30,300,0,0,0,1600"});
    recordWaits();
    setArguments({"--csvpath=" + logPath});
    BaseFly fly(group.get(), view.get());
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !fly.workerRunning(); }, 5000));
    quorvia_test::spin(50);
    ASSERT_EQ(fly.aircraft().size(), 1);
    FlightData pending;
    ASSERT_TRUE(fly.aircraft().first()->pendingRecord(&pending));
    EXPECT_DOUBLE_EQ(pending.lon, 30.0);
    EXPECT_EQ(recordedWaits(), QList<int>({100}));
}

TEST_F(FlightMonitorTest, ReplayCutsGapsBeyondAnHourInsteadOfWrappingThem)
{
    // 3e9 ms does not fit 32 bits; before the cut it wrapped to no wait.
    writeLog({"0,0,10,10,100,0,0,0,0", "0,0,20,20,200,0,0,0,3000000000", "0,0,30,30,300,0,0,0,3000000001",
              "0,0,40,40,400,0,0,0,-9000000000000000000", "0,0,50,50,500,0,0,0,9000000000000000000"});
    recordWaits();
    setArguments({"--csvpath=" + logPath});
    BaseFly fly(group.get(), view.get());
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !fly.workerRunning(); }, 5000));
    const int hour = int(WorkThread::maxGapMilliseconds);
    EXPECT_EQ(recordedWaits(), QList<int>({hour, 1, hour}));
}

TEST_F(FlightMonitorTest, ClearNodeEndsAReplayDuringItsWait)
{
    writeLog({"0,0,10,10,100,0,0,0,0", "0,0,20,20,200,0,0,0,60000", "0,0,30,30,300,0,0,0,60001"});
    setArguments({"--csvpath=" + logPath});
    BaseFly fly(group.get(), view.get());
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return fly.aircraft().size() == 1; }, 5000));
    QElapsedTimer t;
    t.start();
    fly.clearNode();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(fly.workerRunning());
    EXPECT_TRUE(fly.aircraft().isEmpty());
    EXPECT_EQ(group->getNumChildren(), 0u);
}

TEST_F(FlightMonitorTest, LiveRecordsOverLoopback)
{
    setArguments({"--csv"});
    UdpFly fly(group.get(), view.get());
    const quint16 port = fly.listeningPort();
    ASSERT_NE(port, 0);
    ASSERT_NE(fly.flightDisplay(), nullptr);
    EXPECT_TRUE(fly.flightDisplay()->isVisible());
    EXPECT_EQ(fly.flightDisplay()->parentWidget(), &fly); // no main window published
    ASSERT_TRUE(fly.isLogging());
    EXPECT_TRUE(fly.logFilePath().startsWith(logFolder() + "/") || fly.logFilePath().contains("/data/flyLog/"));

    const QString local = WorkThread::getHostMAC();
    // Datagrams of the wrong length are dropped; a new id of an unknown type
    // creates nothing; a new id of a known type creates an aircraft (that
    // record is neither applied nor logged).
    const QByteArray good = bytesOf(record("peer", 1, 117, 41));
    send(good.left(87), port);
    send(good + QByteArray(1, '\0'), port);
    send(bytesOf(record("stranger", 2, 117, 41)), port);
    send(bytesOf(record("stranger", -1, 117, 41)), port);
    send(good, port);
    send(bytesOf(record(local, 0, 118, 42)), port);
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return fly.aircraft().size() == 2; }, 3000));
    quorvia_test::spin(100);
    ASSERT_EQ(fly.aircraft().size(), 2);
    EXPECT_EQ(fly.aircraft()[0]->getAirPlaneId(), "peer");
    EXPECT_EQ(fly.aircraft()[1]->getAirPlaneId(), local.left(17));
    EXPECT_FALSE(fly.aircraft()[0]->pendingRecord());

    // Known ids: every pending datagram is read in one go, each mailbox keeps
    // the first of its frame; the local aircraft drives the display.
    FlightData mine = record(local, 0, 118.5, 42.5, 2222);
    send(bytesOf(record("peer", 1, 117.5, 41.5)), port);
    send(bytesOf(record("peer", 1, 117.9, 41.9)), port);
    send(bytesOf(mine), port);
    FlightData pending;
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return fly.aircraft()[1]->pendingRecord(); }, 3000));
    ASSERT_TRUE(fly.aircraft()[0]->pendingRecord(&pending));
    EXPECT_DOUBLE_EQ(pending.lon, 117.5);
    qfi_PFD* pfd = fly.flightDisplay()->display();
    EXPECT_FLOAT_EQ(pfd->altitude(), 2222.0f);
    EXPECT_FLOAT_EQ(pfd->heading(), 45.0f);
    EXPECT_FLOAT_EQ(pfd->roll(), -10.0f);
    EXPECT_FLOAT_EQ(pfd->pitch(), 3.0f);
    EXPECT_EQ(pfd->identifier(), "ILAX");
    EXPECT_TRUE(pfd->identifierVisible());

    // The log holds the applied records only, the local one flagged.
    const QString logName = fly.logFilePath();
    fly.clearNode();
    QFile log(logName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromLatin1(log.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("0,1,117.50000000,41.50000000,1000.00,45.00,3.00,10.00,"));
    EXPECT_TRUE(lines[1].startsWith("0,1,117.90000000,"));
    EXPECT_TRUE(lines[2].startsWith("1,0,118.50000000,42.50000000,2222.00,"));
}

TEST_F(FlightMonitorTest, OneReadingTakesEveryPendingDatagram)
{
    UdpFly fly(group.get(), view.get());
    const QString local = WorkThread::getHostMAC();
    send(bytesOf(record(local, 0, 118, 42)), fly.listeningPort());
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return fly.aircraft().size() == 1; }, 3000));
    qfi_PFD* pfd = fly.flightDisplay()->display();
    ASSERT_FLOAT_EQ(pfd->altitude(), 0.0f);
    for (double alt : {100.0, 200.0, 300.0}) {
        send(bytesOf(record(local, 0, 118, 42, alt)), fly.listeningPort());
    }
    // The first event loop pass that reads anything reads all three, so the
    // display shows the newest pose at once.
    QElapsedTimer t;
    t.start();
    while (pfd->altitude() == 0.0f && t.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    EXPECT_FLOAT_EQ(pfd->altitude(), 300.0f);
}

TEST_F(FlightMonitorTest, RecordsWithPosesOutOfRangeAreDroppedAndCounted)
{
    UdpFly fly(group.get(), view.get());
    const QString local = WorkThread::getHostMAC();
    send(bytesOf(record(local, 0, 118, 42)), fly.listeningPort());
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return fly.aircraft().size() == 1; }, 3000));
    qfi_PFD* pfd = fly.flightDisplay()->display();
    const double inf = std::numeric_limits<double>::infinity();
    // A heading of 2.2e9 or infinity once hung the display's heading scale.
    for (double heading : {2.2e9, inf, -inf, std::nan("")}) {
        FlightData d = record(local, 0, 118, 42, 500);
        d.heading = heading;
        send(bytesOf(d), fly.listeningPort());
    }
    FlightData far = record(local, 0, 118, 95, 500); // latitude beyond the pole
    send(bytesOf(far), fly.listeningPort());
    send(bytesOf(record(local, 0, 118, 42, 700)), fly.listeningPort());
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return pfd->altitude() == 700.0f; }, 3000));
    EXPECT_EQ(fly.droppedRecords(), 5u);
    EXPECT_FLOAT_EQ(pfd->heading(), 45.0f);
    pfd->grab(); // draws in bounded time
}

TEST_F(FlightMonitorTest, ClearNodeStopsEverythingAndFliesHome)
{
    setArguments({"--jsbsim"});
    osg::ref_ptr<ZRManip> manip = new ZRManip(false);
    view->setCameraManipulator(manip.get());
    auto fly = std::make_unique<UdpFly>(group.get(), view.get());
    EXPECT_EQ(launcher.calls.mid(0, 2), QStringList({"kill JSBSim.exe", "kill Posecaster.exe"}));
    EXPECT_EQ(launcher.starts(),
              QStringList({"start JSBSim.exe --script=scripts/F16_Halvane.xml --realtime", "start Posecaster.exe"}));
    EXPECT_TRUE(manip->isSettingViewpoint()); // flying to the origin
    const quint16 port = fly->listeningPort();
    send(bytesOf(record("peer", 0, 117, 41)), port);
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return fly->aircraft().size() == 1; }, 3000));

    manip->setViewpoint(osgEarth::Viewpoint(0, 0, 0, 0, -90, 1000), 0.0);
    fly->clearNode();
    EXPECT_EQ(launcher.stops(), QStringList({"stop JSBSim.exe", "stop Posecaster.exe"}));
    EXPECT_EQ(group->getNumChildren(), 0u);
    EXPECT_TRUE(fly->aircraft().isEmpty());
    EXPECT_FALSE(fly->flightDisplay()->isVisible());
    EXPECT_EQ(fly->listeningPort(), 0);
    EXPECT_TRUE(manip->isSettingViewpoint()); // flying home

    // After the end nothing more is received or created.
    fly->recvData(record("late", 0, 1, 1));
    EXPECT_TRUE(fly->aircraft().isEmpty());
    launcher.calls.clear();
    fly.reset();
    EXPECT_EQ(launcher.stops(), QStringList()); // each companion was ended once
}

TEST_F(FlightMonitorTest, CompanionsStartOnceEach)
{
    struct Case
    {
        const char* what;
        QStringList args;
        int kind; // 0 BaseFly, 1 EarthFly, 2 UdpFly
        QStringList starts;
    } cases[] = {
        {"plain monitor", {}, 0, {}},
        {"both on the command line", {"--jsbsim", "--udpserver"}, 0, {"JSBSim.exe", "Posecaster.exe"}},
        {"earth monitor with --jsbsim", {"--jsbsim"}, 1, {"JSBSim.exe"}},
        {"earth monitor", {}, 1, {"JSBSim.exe"}},
        {"udp monitor with --udpserver", {"--udpserver"}, 2, {"Posecaster.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launcher.calls.clear();
        setArguments(c.args);
        std::unique_ptr<BaseFly> fly;
        if (c.kind == 0) {
            fly.reset(new BaseFly(group.get(), view.get()));
        } else if (c.kind == 1) {
            fly.reset(new EarthFly(group.get(), view.get()));
        } else {
            fly.reset(new UdpFly(group.get(), view.get()));
        }
        QStringList started;
        for (const QString& s : launcher.starts()) {
            started << s.section(' ', 1, 1);
        }
        EXPECT_EQ(started, c.starts);
        fly->clearNode();
        QStringList stopped;
        for (const QString& s : launcher.stops()) {
            stopped << s.section(' ', 1, 1);
        }
        EXPECT_EQ(stopped, c.starts);
    }
}

TEST_F(FlightMonitorTest, MissingSettingsListenOnAnyPortAndCreateNothing)
{
    QFile::remove(settingsPath());
    UdpFly fly(group.get(), view.get());
    EXPECT_TRUE(fly.models().isEmpty());
    EXPECT_EQ(fly.originPose().lon, 0.0);
    ASSERT_NE(fly.listeningPort(), 0);
    send(bytesOf(record("peer", 0, 117, 41)), fly.listeningPort());
    quorvia_test::spin(200);
    EXPECT_TRUE(fly.aircraft().isEmpty());
}

TEST_F(FlightMonitorTest, ViewOnlyMonitorReadsSettingsAndRunsNothing)
{
    setArguments({"--jsbsim", "--udpserver", "--csv"});
    BaseFly fly(group.get(), view.get(), true);
    EXPECT_EQ(fly.models().size(), 2);
    EXPECT_DOUBLE_EQ(fly.originPose().lon, 116.0);
    EXPECT_EQ(fly.listeningPort(), 0);
    EXPECT_EQ(fly.flightDisplay(), nullptr);
    EXPECT_FALSE(fly.workerRunning());
    EXPECT_EQ(launcher.starts(), QStringList());
    EXPECT_FALSE(fly.isLogging());
}
