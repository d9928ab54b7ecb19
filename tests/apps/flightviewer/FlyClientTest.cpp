// The flight viewer's client: options, sender ids, record rules, the queue,
// the flight log, datagram sizes and the replay.
#include "flightviewer/FlyClient.h"
#include "flightviewer/WorkThread.h"

#include "AirPlane.h"
#include "TestSupport.h"
#include "WorkThread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgDB/WriteFile>
#include <osgEarth/Viewpoint>
#include <osgEarthUtil/EarthManipulator>
#include <osgViewer/Viewer>

using flightviewer::FlyClient;

namespace {

// Zeroing first matters because the id is copied without its terminator: the bytes left at zero
// end a short id, while one of 18 characters or more fills the field and has no NUL at all.
// Latitude to roll get the different values 2 to 6, so a swapped column shows up in the log test,
// and the latitude of 2 keeps the default longitude of 0 from reading as "no position".
FlightData record(const char* id, int index, double lon = 0)
{
    FlightData data = FlightData::zeroed();
    std::memcpy(data.id, id, std::min(std::strlen(id), sizeof(data.id)));
    data.index = index;
    data.lon = lon;
    data.lat = 2;
    data.alt = 3;
    data.heading = 4;
    data.pitch = 5;
    data.roll = 6;
    return data;
}

// What the factory was asked to build. Tests compare the number of these with the number of
// records sent, which tells a creating record from one handed to an existing aircraft.
struct Created
{
    QString id;
    int index;
    double originLon;
};

// Gives each test its own folder with a loadable model, a settings file and a log path, plus the
// scene root. A test writes the settings first and builds the client after that. The client is a
// local of the test body, so it goes before the fixture members that its factory captures through
// "this".
class FlyClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // A unit box saved as a real model file lets AirPlane load something without the shipped
        // data. A failed assertion here makes gtest skip the test body.
        osg::ref_ptr<osg::Geode> box = new osg::Geode;
        box->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.0f)));
        model = tmp.filePath("box.osgt");
        ASSERT_TRUE(osgDB::writeNodeFile(*box, model.toStdString()));
        root = new osg::Group;
    }

    // Both list entries name the same box, so type indexes 0 and 1 are valid and 2 is the first
    // one out of range. The extra text lands at the end, inside [AirplaneList] unless it opens a
    // section of its own.
    void writeIni(const QString& extra, quint16 port = 0)
    {
        QFile file(tmp.filePath("Quorviafly.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The model path and the extra text go in through one two-argument arg(), which replaces
        // them in a single pass, so a percent sign in the path is not taken for a place marker.
        file.write(QString("[IP]\nport=%1\n[SixDegreesofFreedom]\norginLon=116.5\norginLat=39.9\n"
                           "[AirplaneList]\nnumber0=%2\nnumber1=%2\n%3")
                       .arg(port)
                       .arg(model, extra)
                       .toUtf8());
    }

    // Puts a program name before the test's arguments, as in argv, and keeps settings and logs
    // inside the temporary folder.
    FlyClient::Setup setup(const QStringList& arguments)
    {
        FlyClient::Setup s;
        s.arguments = QStringList{"FlightViewer"} + arguments;
        s.settingsPath = tmp.filePath("Quorviafly.ini");
        s.logFolder = tmp.filePath("flyLog/");
        // Notes the call, then builds a real AirPlane, so the tests exercise the true aircraft and
        // can still count creations and see the origin passed in.
        s.factory = [this](const QString& id, int index, const QStringList& models, osg::Group* parent,
                           osgViewer::View* view, const FlightData& origin, bool billboard, bool ribbon) {
            created.push_back({id, index, origin.lon});
            return new quorvia::AirPlane(id, index, models, parent, view, origin, billboard, ribbon);
        };
        return s;
    }

    // Declared first and so destroyed last: the folder is removed only after the other members are
    // gone.
    QTemporaryDir tmp;
    QString model;
    osg::ref_ptr<osg::Group> root;
    std::vector<Created> created;
};

} // namespace

// Each row gives the arguments and the options expected from them, here without a program name.
// Together they fix that names match exactly and in their case, that the first of two paths wins,
// and that a replay path switches off csv, jsbsim and udpserver even when they are also given.
TEST(FlyClientOptions, Table)
{
    struct Case
    {
        QStringList arguments;
        bool replay;
        QString path;
        bool csv, jsbsim, udpserver;
    } cases[] = {
        {{}, false, "", false, false, false},
        {{"--csv", "--jsbsim", "--udpserver"}, false, "", true, true, true},
        {{"--csvpath=/a/b.csv"}, true, "/a/b.csv", false, false, false},
        // The option itself, not any argument holding its text; the path is
        // all after its "=".
        {{"x--csvpath=a=b=/c.csv"}, false, "", false, false, false},
        {{"--csvpath"}, false, "", false, false, false},
        {{"--csvpath=/a=b.csv"}, true, "/a=b.csv", false, false, false},
        {{"--csvpath=/one.csv", "--csvpath=/two.csv"}, true, "/one.csv", false, false, false},
        {{"--csv", "--csvpath=/a.csv", "--jsbsim", "--udpserver"}, true, "/a.csv", false, false, false},
        {{"--CSVPATH=/a.csv", "--csv=1", "-csv"}, false, "", false, false, false},
    };
    for (const Case& c : cases) {
        const FlyClient::Options o = FlyClient::parseOptions(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(o.replay, c.replay);
        EXPECT_EQ(o.csvPath, c.path);
        EXPECT_EQ(o.csv, c.csv);
        EXPECT_EQ(o.jsbsim, c.jsbsim);
        EXPECT_EQ(o.udpserver, c.udpserver);
    }
}

// The id is bounded twice, by the first NUL and by the 18 bytes of its field, so a sender that
// fills the field without a terminator must not make the reader run on into the time.
TEST(FlyClientIds, TextUpToTheFirstNul)
{
    FlightData data = FlightData::zeroed();
    EXPECT_EQ(FlyClient::senderId(data), QString());
    // Eight bytes: five of id, the NUL and two z's, which must not appear in the result.
    std::memcpy(data.id, "AA:BB\0zz", 8);
    EXPECT_EQ(FlyClient::senderId(data), "AA:BB");
    std::memset(data.id, 'x', sizeof(data.id));
    data.time[0] = 'y'; // the byte after the id field is not part of it
    EXPECT_EQ(FlyClient::senderId(data), QString(18, 'x'));
}

// Follows one sender through recvData: its first record makes the factory build an aircraft, and
// later records with that id wait in the aircraft as pending, whatever their type. The type index
// is checked only against the model list when a new sender appears.
TEST_F(FlyClientTest, FirstRecordCreatesLaterRecordsMoveAndAreLogged)
{
    writeIni({});
    // A null view is enough here, since only the scene root and the log are looked at; "--csv" is
    // what turns the log on.
    FlyClient client(nullptr, root.get(), setup({"--csv"}));
    ASSERT_TRUE(client.isLogging());
    ASSERT_EQ(client.models().size(), 2);

    client.recvData(record("A", 1, 10));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].id, "A");
    EXPECT_EQ(created[0].index, 1);
    EXPECT_DOUBLE_EQ(created[0].originLon, 116.5);
    quorvia::AirPlane* a = client.getAirPlaneById("A");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->pendingRecord()); // the creating record is not handed on

    // Same id, other type: the same aircraft gets it.
    client.recvData(record("A", 0, 11));
    FlightData pending;
    ASSERT_TRUE(a->pendingRecord(&pending));
    EXPECT_DOUBLE_EQ(pending.lon, 11.0);
    EXPECT_EQ(created.size(), 1u);

    // Type index out of range from a new sender: dropped; an empty id is an id.
    client.recvData(record("B", 2));
    client.recvData(record("B", -1));
    EXPECT_EQ(created.size(), 1u);
    client.recvData(record("", 0));
    EXPECT_EQ(created.size(), 2u);
    EXPECT_NE(client.getAirPlaneById(""), nullptr);
    EXPECT_EQ(client.aircraft().size(), 2);
    EXPECT_EQ(root->getNumChildren(), 2u);

    // Of the records sent, only the second one of "A" is in the log: creating records and dropped
    // ones leave no line. The file is read while the client still lives, so a line must have
    // reached it by the time recvData returns.
    QFile log(client.logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2); // one line and the empty rest
    const QList<QByteArray> fields = lines[0].split(',');
    ASSERT_EQ(fields.size(), 9);
    // The line without its time: a leading 0 for another machine's aircraft, the type index,
    // longitude and latitude with eight decimals, then height and the three angles with two.
    EXPECT_EQ(lines[0].left(lines[0].lastIndexOf(',')), "0,0,11.00000000,2.00000000,3.00,4.00,5.00,6.00");
    // The last field is in milliseconds since the epoch; a minute of tolerance allows for a slow
    // host.
    EXPECT_NEAR(double(fields[8].toLongLong()), double(QDateTime::currentMSecsSinceEpoch()), 60000.0);
    EXPECT_TRUE(QRegularExpression("^\\d{14}\\.csv$").match(QFileInfo(client.logFilePath()).fileName()).hasMatch());
}

// Needs a real viewer with an earth manipulator, because framing sets a viewpoint on it. The first
// record only creates the aircraft, so the earliest record that can frame it is the second.
TEST_F(FlyClientTest, AnotherMachinesAircraftIsFramedOnceWhenNoneOfThisMachineFlies)
{
    writeIni({});
    osgViewer::Viewer viewer;
    auto* manip = new osgEarth::Util::EarthManipulator;
    viewer.setCameraManipulator(manip);
    FlyClient client(&viewer, root.get(), setup({}));
    client.recvData(record("peer", 0, 10)); // creates it at the origin
    EXPECT_EQ(client.framing(), nullptr);
    // Longitude and latitude both at zero count as no position, though the height is still 3.
    // Framing on it would spend the single camera flight on a place where nothing flies.
    FlightData nowhere = record("peer", 0, 0);
    nowhere.lat = 0; // no position yet
    client.recvData(nowhere);
    EXPECT_EQ(client.framing(), nullptr);
    client.recvData(record("peer", 0, 10)); // its first place
    ASSERT_NE(client.framing(), nullptr);
    EXPECT_DOUBLE_EQ(client.framing()->focalPoint()->x(), 10.0);
    EXPECT_DOUBLE_EQ(client.framing()->focalPoint()->y(), 2.0);
    EXPECT_TRUE(manip->isSettingViewpoint()); // the camera flies there
    // Only once: the user's camera is the user's from then on.
    client.recvData(record("other", 0, 50));
    client.recvData(record("other", 0, 50));
    EXPECT_DOUBLE_EQ(client.framing()->focalPoint()->x(), 10.0);
}

// An aircraft counts as this machine's when its id equals the host's MAC text. Once there is one,
// other machines' aircraft must not move the camera.
TEST_F(FlyClientTest, ThisMachinesAircraftKeepsTheCameraToItself)
{
    writeIni({});
    FlyClient client(nullptr, root.get(), setup({}));
    const QByteArray local = ::WorkThread::getHostMAC().toLatin1();
    FlightData mine = record("me", 0, 10);
    // Clears "me" before the MAC text is copied, so no letter of it can remain behind a shorter
    // text.
    std::memset(mine.id, 0, sizeof(mine.id));
    std::memcpy(mine.id, local.constData(), std::min<size_t>(size_t(local.size()), sizeof(mine.id)));
    client.recvData(mine);
    ASSERT_EQ(client.aircraft().size(), 1);
    ASSERT_TRUE(client.aircraft().first()->getIsCurrentAirPlane());
    client.recvData(record("peer", 0, 10));
    // The second record moves an aircraft that already exists, the step at which the peer of the
    // test above was framed.
    client.recvData(record("peer", 0, 20));
    EXPECT_EQ(client.framing(), nullptr);
}

// Qt looks a text up by its context and its exact source string and returns the source when there
// is no entry, so a changed character in either place would show as Chinese text here.
TEST(FlyClientTexts, TheAircraftPanelsShowEnglishLabels)
{
    ASSERT_TRUE(FlyClient::installEnglishTexts());
    EXPECT_EQ(QCoreApplication::translate("AirPlane", "机型："), QStringLiteral("Type: "));
    EXPECT_EQ(QCoreApplication::translate("AirPlane", "属性信息[distance time]"),
              QStringLiteral("Flight[distance time]"));
    EXPECT_EQ(QCoreApplication::translate("AirPlane", "实时信息[lng lat alt]"),
              QStringLiteral("Position[lng lat alt]"));
}

// The settings are written directly because writeIni fills both entries. Type 1 does name a model,
// yet it makes no aircraft either: an empty first entry rules out the whole list.
TEST_F(FlyClientTest, EmptyFirstModelMeansNoAircraft)
{
    ASSERT_NO_FATAL_FAILURE(
        quorvia_test::writeFile(tmp.filePath("Quorviafly.ini"), "[AirplaneList]\nnumber0=\nnumber1=x.osgt\n"));
    FlyClient client(nullptr, root.get(), setup({}));
    client.recvData(record("A", 0));
    client.recvData(record("A", 1));
    EXPECT_TRUE(created.empty());
}

// queueData refuses a bad record on entry and counts it, so the count is right before anything is
// taken. Five records go in, three are refused and the two good ones come out in order.
TEST_F(FlyClientTest, QueueKeepsOrderAndDropsNonFiniteRecords)
{
    writeIni({});
    // Replay mode opens no socket and the named log does not exist, so nothing but this test puts
    // records into the queue.
    FlyClient client(nullptr, root.get(), setup({"--csvpath=" + tmp.filePath("none.csv")}));
    client.queueData(record("A", 0, 1));
    FlightData bad = record("A", 0, 2);
    bad.alt = std::numeric_limits<double>::quiet_NaN();
    client.queueData(bad);
    // The height is made finite again so that the heading alone is the reason for the next
    // refusal.
    bad.alt = 1;
    bad.heading = std::numeric_limits<double>::infinity();
    client.queueData(bad);
    bad.heading = 2.2e9; // finite, but no heading: it once hung the display
    client.queueData(bad);
    client.queueData(record("A", 0, 3));
    EXPECT_EQ(client.droppedRecords(), 3u);
    const QList<FlightData> queued = client.takeQueued();
    ASSERT_EQ(queued.size(), 2);
    EXPECT_DOUBLE_EQ(queued[0].lon, 1.0);
    EXPECT_DOUBLE_EQ(queued[1].lon, 3.0);
    // Taking the records also empties the queue.
    EXPECT_TRUE(client.takeQueued().isEmpty());
}

TEST_F(FlyClientTest, OnlyDatagramsOfExactlyOneRecordAreTaken)
{
    quint16 port = 0;
    {
        // Binding to port 0 makes the system pick a free port. The probe must be closed, here by
        // the end of its block, before the client can bind the same number.
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        port = probe.localPort();
    }
    writeIni({}, port);
    // Held by pointer so that the test can destroy the client at a chosen moment and time it.
    auto client = std::make_unique<FlyClient>(nullptr, root.get(), setup({}));
    ASSERT_GE(client->socketHandle(), 0);
    EXPECT_FALSE(client->isLogging());

    QUdpSocket sender;
    const FlightData data = record("S", 0, 42);
    // The datagram is the record's memory as it stands. Three wrong sizes are sent around the
    // right one: 87 bytes, one byte too many and 200 too many.
    QByteArray bytes(reinterpret_cast<const char*>(&data), sizeof(data));
    sender.writeDatagram(bytes.left(87), QHostAddress::LocalHost, port);
    sender.writeDatagram(bytes + "x", QHostAddress::LocalHost, port);
    sender.writeDatagram(bytes, QHostAddress::LocalHost, port);
    sender.writeDatagram(bytes + QByteArray(200, 'y'), QHostAddress::LocalHost, port);

    QList<FlightData> queued;
    // The condition stays false on purpose: the full 500 ms pass, so a wrongly accepted datagram
    // that arrives late is caught as well.
    quorvia_test::waitUntil(
        [&] {
            queued += client->takeQueued();
            return false;
        },
        500);
    ASSERT_EQ(queued.size(), 1);
    EXPECT_DOUBLE_EQ(queued[0].lon, 42.0);
    EXPECT_EQ(FlyClient::senderId(queued[0]), "S");

    // The worker is stopped and joined at once when the client goes.
    QElapsedTimer timer;
    timer.start();
    client.reset();
    EXPECT_LT(timer.elapsed(), 1000);
}

// The first line is not queued; its time is where the pacing starts. The second is due 1100 - 1000
// = 100 ms later and the last another 50 ms after that, while the line with too few fields is
// skipped.
TEST_F(FlyClientTest, ReplayQueuesTheLogAtItsPaceAndWritesNoLog)
{
    writeIni({});
    const QString csv = tmp.filePath("flight.csv");
    ASSERT_NO_FATAL_FAILURE(quorvia_test::writeFile(csv, "1,0,1.0,2.0,3.0,4.0,5.0,6.0,1000\n"
                                                         "0,1,10.5,20.0,30.0,40.0,5.0,6.0,1100\n"
                                                         "short,line\n"
                                                         "1,0,11.5,21.0,31.0,41.0,5.0,6.0,1150\n"));
    // Started before the client is built, so the whole wait of the replay falls inside the
    // measured time.
    QElapsedTimer timer;
    timer.start();
    // Asks for logging and replay at once; replay wins, so no log folder appears.
    FlyClient client(nullptr, root.get(), setup({"--csv", "--csvpath=" + csv}));
    EXPECT_TRUE(client.isReplay());
    EXPECT_FALSE(client.isLogging());
    EXPECT_LT(client.socketHandle(), 0);
    QList<FlightData> queued;
    quorvia_test::waitUntil(
        [&] {
            queued += client.takeQueued();
            return queued.size() >= 2;
        },
        3000);
    ASSERT_EQ(queued.size(), 2);
    EXPECT_GE(timer.elapsed(), 100); // waited the 100 ms between the two lines
    EXPECT_DOUBLE_EQ(queued[0].lon, 10.5);
    EXPECT_EQ(queued[0].index, 1);
    // The first column of the log becomes the sender id as text, so all lines with the same flag
    // belong to one aircraft.
    EXPECT_EQ(FlyClient::senderId(queued[0]), "0");
    EXPECT_DOUBLE_EQ(queued[1].lon, 11.5);
    // The worker ends by itself when the log is used up, without the client being destroyed.
    EXPECT_TRUE(client.worker()->wait(2000));
    EXPECT_FALSE(QDir(tmp.filePath("flyLog")).exists());
}

TEST_F(FlyClientTest, CompanionProgramsStartFromThePath)
{
    writeIni({});
    const QString bin = tmp.filePath("bin");
    QDir().mkpath(bin);
    for (const char* name : {"JSBSim", "Posecaster"}) {
        const QString path = bin + "/" + name;
        QFile fake(path);
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        // The script writes to a ".part" name and renames it when done, so once the awaited file
        // exists it is complete. Writing it directly could let the test read an empty file.
        fake.write(QByteArray("#!/bin/sh\necho \"$PWD $@\" > \"") + tmp.filePath(name).toUtf8() + ".part\"\nmv \"" +
                   tmp.filePath(name).toUtf8() + ".part\" \"" + tmp.filePath(name).toUtf8() + "\"\n");
        fake.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // Must be set before the client is built, because programs are looked up in the PATH of this
    // process.
    qputenv("PATH", bin.toUtf8() + ":" + oldPath);
    {
        FlyClient client(nullptr, root.get(), setup({"--jsbsim", "--udpserver"}));
        EXPECT_TRUE(quorvia_test::waitUntil(
            [&] { return QFile::exists(tmp.filePath("JSBSim")) && QFile::exists(tmp.filePath("Posecaster")); }, 5000));
    }
    // Restored before the fatal assertions below, which leave the test early and would otherwise
    // keep the changed PATH for later tests.
    qputenv("PATH", oldPath);
    QFile jsbsim(tmp.filePath("JSBSim"));
    ASSERT_TRUE(jsbsim.open(QIODevice::ReadOnly));
    EXPECT_EQ(jsbsim.readAll().trimmed(),
              QDir::currentPath().toUtf8() + " --script=scripts/F16_Halvane.xml --realtime");
}
