/*
 * Builds a throwaway installation in a temporary folder and points the process-wide settings of
 * the flight code at it: program folder, companion launcher and program arguments. SetUp installs
 * these before each test and TearDown takes them back, so nothing refers to a fixture that has
 * been destroyed. In between, a test writes settings, a model or a globe as it needs them.
 * Companion starts and stops end up as lines of text in the launcher's call list, in the order
 * they were made, and no program is run.
 */
#include "FlightFixture.h"

#include "BaseFly.h"
#include "ProgramFolder.h"
#include "WorkThread.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>
#include <osg/Geode>
#include <osg/Geometry>
#include <osgDB/WriteFile>
#include <osgEarth/Map>

FlightData flightPose(double lon, double lat, double alt, double heading, double pitch, double roll)
{
    FlightData d = FlightData::zeroed();
    d.lon = lon;
    d.lat = lat;
    d.alt = alt;
    d.heading = heading;
    d.pitch = pitch;
    d.roll = roll;
    return d;
}

bool RecordingLauncher::terminateStale(const QString& name)
{
    // The name is only noted, and false is returned whatever it is.
    calls << "kill " + name;
    return false;
}

QProcess* RecordingLauncher::start(const QString& name, const QStringList& arguments, QIODevice::OpenMode, bool)
{
    calls << QStringList({"start", name}).join(' ') + (arguments.isEmpty() ? "" : " " + arguments.join(' '));
    // The process object is never started. It carries its name so that stop() can record it, and
    // it has no parent, so it lives until stop() deletes it.
    auto* p = new QProcess;
    p->setObjectName(name);
    return p;
}

void RecordingLauncher::stop(QProcess* process)
{
    // A null process is recorded as "stop -", and deleting it does nothing.
    calls << "stop " + (process ? process->objectName() : QString("-"));
    delete process;
}

QStringList RecordingLauncher::starts() const
{
    // The anchor and the trailing blank match the verb only, not an argument that contains the
    // word.
    return calls.filter(QRegularExpression("^start "));
}

QStringList RecordingLauncher::stops() const
{
    return calls.filter(QRegularExpression("^stop "));
}

void FlightFixture::SetUp()
{
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown.
    ASSERT_TRUE(m_dir.isValid());
    QDir().mkpath(programFolder());
    // Created up front because QFile makes no missing folders when writeSettings() opens the file.
    QDir().mkpath(m_dir.path() + "/data/system");
    ProgramFolder::setPath(programFolder());
    CompanionLauncher::setInstance(&launcher);
    setArguments({});
}

void FlightFixture::TearDown()
{
    // Clears a hook that a test may have set, so it cannot run in the next test with captured
    // locals that are gone.
    WorkThread::setWaitHook(nullptr);
    BaseFly::setArguments({});
    CompanionLauncher::setInstance(nullptr);
    ProgramFolder::setPath(QString());
}

void FlightFixture::writeSettings(const QStringList& entries)
{
    // Grouped by hand so the file reads as a user would write it.
    QMap<QString, QStringList> groups;
    for (const QString& e : entries) {
        // Only the first slash separates the group: "a/b=/c/d" gives group "a" and the line
        // "b=/c/d". Groups come out sorted by name, lines in the order given.
        groups[e.section('/', 0, 0)] << e.section('/', 1);
    }
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        out << "[" << it.key() << "]\n";
        for (const QString& line : it.value()) {
            out << line << "\n";
        }
    }
}

QString FlightFixture::writeModel(const QString& name)
{
    // A flat triangle 30 m from wing tip to wing tip, nose (+Y) ahead: its
    // bounding box runs from -15 to 15 along X only, so its radius is 15 m.
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    auto* v = new osg::Vec3Array;
    v->push_back(osg::Vec3(-15, 0, 0));
    v->push_back(osg::Vec3(15, 0, 0));
    v->push_back(osg::Vec3(0, 0, 0));
    g->setVertexArray(v);
    g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(g.get());
    const QString path = m_dir.path() + "/" + name;
    // ASSERT_TRUE would need a void function, so a failed write is reported and the path is still
    // returned.
    EXPECT_TRUE(osgDB::writeNodeFile(*geode, path.toStdString()));
    return path;
}

void FlightFixture::makeGlobe()
{
    mapNode = new osgEarth::MapNode(new osgEarth::Map());
    group = new osg::Group;
    mapNode->addChild(group.get());
}

void FlightFixture::setArguments(const QStringList& arguments)
{
    // The program name takes index 0, as in a real argument list, so the test's own arguments
    // begin at index 1.
    BaseFly::setArguments(QStringList({"quorvia"}) + arguments);
}
