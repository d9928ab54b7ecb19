// The host's flight commands: start, replay and stop through the ribbon.
#include "AirPlane.h"
#include "BaseFly.h"
#include "CompanionLauncher.h"
#include "FlightScene.h"
#include "MainWindow.h"
#include "TestSupport.h"
#include "WidgetPFD.h"
#include "WorkThread.h"
#include "posecaster/MainWindow.h"
#include "posecaster/PosecasterForm.h"
#include "qfi_PFD.h"

#include "ZRManip.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <osg/Geometry>
#include <osgDB/WriteFile>
#include <osgEarth/MapNode>

namespace {

// Records the companion programs instead of running them.
class QuietLauncher : public CompanionLauncher
{
public:
    // Nothing is ended and false is returned, so no real process on the test machine is touched.
    bool terminateStale(const QString&) override { return false; }
    QProcess* start(const QString& name, const QStringList&, QIODevice::OpenMode, bool) override
    {
        // The name is recorded before the return, in call order, so a test can compare the whole
        // list with the programs it expects.
        started << name;
        // The caller gets no process object, so the host's flight code has to run with a null
        // QProcess pointer in these tests.
        return nullptr;
    }
    // Counts calls whatever pointer arrives, because start() handed out null and the pointer
    // cannot tell one program from another.
    void stop(QProcess*) override { ++stopped; }
    QStringList started;
    int stopped = 0;
};

// Gives each test a fresh program folder, a flat aircraft model, a settings file and a recording
// launcher. A test creates its MainWindow inside its body, so the settings are on disk before the
// window exists, and the window is destroyed before TearDown takes the folder away.
class MainWindowFlight : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper returns from that helper alone; the wrapper makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(installProgramFolder(dir, &launcher));

        // One triangle, 20 units wide and 20 long, is enough of a model for the aircraft to load.
        // The ref_ptr owns the geometry, and the geometry takes over the vertex array.
        osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
        auto* v = new osg::Vec3Array;
        v->push_back(osg::Vec3(-10, 0, 0));
        v->push_back(osg::Vec3(10, 0, 0));
        v->push_back(osg::Vec3(0, 20, 0));
        g->setVertexArray(v);
        g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
        const QString model = dir.path() + "/plane.osgt";
        ASSERT_TRUE(osgDB::writeNodeFile(*g, model.toStdString()));

        // Port 0 lets the system pick a free port, so the tests do not depend on a fixed one. The
        // file closes when SetUp returns, which puts the text on disk before a test body runs.
        QFile ini(dir.path() + "/data/system/Quorviafly.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&ini) << "[IP]\nport=0\n[SixDegreesofFreedom]\norginLon=116\norginLat=40\n"
                          << "[AirplaneList]\nnumber0=" << model << "\n";
    }
    void TearDown() override
    {
        // The arguments are static and outlive the fixture; without the reset a --csvpath from one
        // test would reach the next.
        BaseFly::setArguments({});
        uninstallProgramFolder();
    }

    // findChild looks the action up by object name and gives null if there is no match. The tests
    // trigger the result directly, so the names must match those in the window.
    QAction* action(MainWindow& w, const char* name) { return w.findChild<QAction*>(name); }

    QTemporaryDir dir;
    // Installed by address, so it has to live until uninstallProgramFolder() has run in TearDown.
    QuietLauncher launcher;
};

} // namespace

TEST_F(MainWindowFlight, ReplaysTheLogNamedOnTheCommandLineAndStops)
{
    const QString log = dir.path() + "/flight.csv";
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        // Three rows make two aircraft: the two rows starting with 0 belong to one, which moves
        // from 116, 40 to 116.1, 40.1, and the row starting with 1 is the other. The inner block
        // closes the file before the host reads it.
        QTextStream(&f) << "0,0,116,40,500,0,0,0,1000\n0,0,116.1,40.1,600,0,0,0,1010\n1,0,116.2,40.2,700,0,0,0,1020\n";
    }
    BaseFly::setArguments({"quorvia", "--csvpath=" + log});
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    // Kept from before the flight, so the pointer can show first that another manipulator took
    // over and later that this same one came back.
    osgGA::CameraManipulator* globe = window.view3d()->getCameraManipulator();

    action(window, "actionUdpFlight")->trigger();
    BaseFly* fly = window.flightMonitor();
    ASSERT_NE(fly, nullptr);
    EXPECT_FALSE(fly->isUdp());
    // The aircraft appear while the event loop runs, so their number is waited for and not read at
    // once.
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return fly->aircraft().size() == 2; }, 5000));
    osg::Group* group = window.flightGroup();
    // Asserted before getParent(0), which needs a parent to exist. Exactly one also means the
    // group was not attached twice.
    ASSERT_EQ(group->getNumParents(), 1u);
    EXPECT_EQ(group->getParent(0), window.sceneRecord()->_mapNode.get());
    EXPECT_EQ(group->getNumChildren(), 2u);
    // The log's local aircraft (its lines start with 1) drives the flight
    // display as a live flight does.
    ASSERT_NE(fly->flightDisplay(), nullptr);
    EXPECT_EQ(fly->flightDisplay()->parentWidget(), window.centralWidget());
    EXPECT_TRUE(fly->flightDisplay()->isVisible());
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_NE(window.view3d()->getCameraManipulator(), globe); // the local aircraft tracks

    action(window, "actionStopFlight")->trigger();
    EXPECT_EQ(window.flightMonitor(), nullptr);
    EXPECT_EQ(window.flightGroup(), nullptr);
    EXPECT_EQ(window.view3d()->getCameraManipulator(), globe); // the globe's navigation is back
    auto* earth = dynamic_cast<ZRManip*>(globe);
    ASSERT_NE(earth, nullptr);
    // No events run between the trigger and this check, so the camera is still under way.
    EXPECT_TRUE(earth->isSettingViewpoint()); // flying home
}

TEST_F(MainWindowFlight, EarthFlightListensShowsTheDisplayAndStartsTheDynamics)
{
    BaseFly::setArguments({"quorvia"});
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    action(window, "actionAddEarthFly")->trigger();
    BaseFly* fly = window.flightMonitor();
    ASSERT_NE(fly, nullptr);
    EXPECT_TRUE(fly->isUdp());
    // The settings ask for port 0, so a nonzero number here is the one the system assigned to the
    // bound socket.
    EXPECT_NE(fly->listeningPort(), 0);
    ASSERT_NE(fly->flightDisplay(), nullptr);
    EXPECT_EQ(fly->flightDisplay()->parentWidget(), window.centralWidget());
    // The display is a window of its own over the views, not a third pane of
    // the views' splitter.
    quorvia_test::spin(50);
    // A Qt widget can have a parent and still be a top-level window, so this holds together with
    // the parent check above.
    EXPECT_TRUE(fly->flightDisplay()->isWindow());
    EXPECT_EQ(static_cast<QSplitter*>(window.centralWidget())->count(), 2);
    EXPECT_EQ(fly->flightDisplay()->geometry(), QRect(window.centralWidget()->geometry().topLeft(), QSize(400, 400)));
    EXPECT_EQ(launcher.started, QStringList({"JSBSim.exe"}));

    // A second flight replaces the first.
    action(window, "actionUdpFlight")->trigger();
    // Starting the second flight stops the first one's program, while the list of started names
    // keeps both in order.
    EXPECT_EQ(launcher.stopped, 1);
    EXPECT_EQ(launcher.started, QStringList({"JSBSim.exe", "Posecaster.exe"}));
    EXPECT_EQ(window.sceneRecord()->_mapNode->getNumChildren() > 0, true);
    action(window, "actionStopFlight")->trigger();
    EXPECT_EQ(window.flightMonitor(), nullptr);
    EXPECT_EQ(launcher.stopped, 2);
    // Passes by returning: stopping twice must do no harm.
    action(window, "actionStopFlight")->trigger(); // nothing left to stop
}

TEST_F(MainWindowFlight, UnreadableLogIsReported)
{
    BaseFly::setArguments({"quorvia", "--csvpath=" + dir.path() + "/missing.csv"});
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    // The start still succeeds and leaves a monitor behind; the failure shows in the status bar
    // instead of the return value.
    ASSERT_TRUE(window.startFlight(true));
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith("Can not read the flight log"));
    EXPECT_TRUE(launcher.started.isEmpty());
    // Waiting for the worker to end gives the next check its meaning: before that, an empty list
    // could just mean that nothing had been read yet.
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !window.flightMonitor()->workerRunning(); }, 3000));
    EXPECT_TRUE(window.flightMonitor()->aircraft().isEmpty());
}

TEST_F(MainWindowFlight, APortInUseIsReported)
{
    QUdpSocket holder;
    // DontShareAddress keeps other sockets from binding this port too, so the monitor's own bind
    // has to fail.
    ASSERT_TRUE(holder.bind(QHostAddress::Any, 0, QUdpSocket::DontShareAddress));
    QFile ini(dir.path() + "/data/system/Quorviafly.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
    QTextStream(&ini) << "[IP]\nport=" << holder.localPort() << "\n";
    // Closed by hand because the file object lives as long as the window; the port must be on disk
    // before the flight starts.
    ini.close();
    BaseFly::setArguments({"quorvia"});
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    ASSERT_TRUE(window.startFlight(false));
    // Port 0 means that no socket is bound, although startFlight() returned true.
    EXPECT_EQ(window.flightMonitor()->listeningPort(), 0);
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith("Can not listen for flight records"))
        << window.statusBar()->currentMessage().toStdString();
}

TEST_F(MainWindowFlight, NoFlightWithoutAMap)
{
    MainWindow window;
    // No document was opened, so the start is refused and no monitor is created.
    EXPECT_FALSE(window.startFlight(false));
    EXPECT_EQ(window.flightMonitor(), nullptr);
}

TEST_F(MainWindowFlight, PosecasterOnThisMachineFliesTheLocalAircraft)
{
    // Both programs name this machine by one rule, so the monitor takes
    // Posecaster's aircraft as its own: the display and the tracking camera
    // follow it.
    quint16 port = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
        // The system's choice is noted and the probe closes at the end of the block, which frees
        // the port for the monitor. Port 0 would not do here, since the sender reads the same
        // settings and needs the real number.
        port = probe.localPort();
    }
    const QString ini = dir.path() + "/data/system/Quorviafly.ini";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
        // The height of 3000 and the heading of 90 written here are the values expected on the
        // flight display at the end.
        QTextStream(&file) << "[IP]\nport=" << port << "\n[SixDegreesofFreedom]\norginLon=116\norginLat=40\n"
                           << "orginHeight=3000\norginHeading=90\nrate=1\n[Airplane]\nnumber=0\n"
                           << "[AirplaneList]\nnumber0=" << dir.path() << "/plane.osgt\n";
    }
    BaseFly::setArguments({"quorvia"});
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    osgGA::CameraManipulator* globe = window.view3d()->getCameraManipulator();
    ASSERT_TRUE(window.startFlight(false));
    BaseFly* fly = window.flightMonitor();
    ASSERT_EQ(fly->listeningPort(), port);

    posecaster::MainWindow sender(nullptr, ini);
    // The field of 18 bytes holds 17 characters and a closing zero. fromLatin1() on the raw
    // pointer stops at that zero, hence the comparison with left(17).
    const QByteArray id = sender.record().mid(posecaster::MainWindow::IdOffset, 18);
    EXPECT_EQ(QString::fromLatin1(id.constData()), WorkThread::getHostMAC().left(17));
    sender.form()->sendPushButton->click();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return fly->aircraft().size() == 1; }, 5000));
    EXPECT_TRUE(fly->aircraft().first()->getIsCurrentAirPlane());
    qfi_PFD* pfd = fly->flightDisplay()->display();
    // 3000 has an exact float value, so plain equality is enough to wait on.
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return pfd->altitude() == 3000.0f; }, 5000));
    EXPECT_FLOAT_EQ(pfd->heading(), 90.0f);
    EXPECT_NE(window.view3d()->getCameraManipulator(), globe); // the tracking camera
    sender.form()->sendPushButton->click();
    window.stopFlight();
}
