#pragma once
// A temporary installation for the flight monitors: "<tmp>/bin" is the
// program folder, "<tmp>/data/system/Quorviafly.ini" the settings and
// "<tmp>/data/flyLog" the log folder. Companion programs go to a launcher
// that only records, and the program arguments are the test's own.
#include "CompanionLauncher.h"
#include "FlightData.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <osg/Group>
#include <osg/ref_ptr>
#include <osgEarth/MapNode>

// A zeroed record with a pose.
FlightData flightPose(double lon, double lat, double alt, double heading = 0, double pitch = 0, double roll = 0);

class RecordingLauncher : public CompanionLauncher
{
public:
    bool terminateStale(const QString& name) override;
    QProcess* start(const QString& name, const QStringList& arguments, QIODevice::OpenMode mode,
                    bool searchPath) override;
    void stop(QProcess* process) override;

    QStringList calls; // "kill NAME", "start NAME ARGS...", "stop NAME"
    QStringList starts() const;
    QStringList stops() const;
};

class FlightFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the settings file; each entry is "group/key=value".
    void writeSettings(const QStringList& entries);
    // A small box model (radius about 15 m) written as a native file.
    QString writeModel(const QString& name = "plane.osgt");
    // A globe map node with the group the aircraft go into under it.
    void makeGlobe();
    // The program arguments the monitors read, after the program's name.
    void setArguments(const QStringList& arguments);

    QString root() const { return m_dir.path(); }
    QString programFolder() const { return m_dir.path() + "/bin"; }
    QString settingsPath() const { return m_dir.path() + "/data/system/Quorviafly.ini"; }
    QString logFolder() const { return m_dir.path() + "/data/flyLog"; }

    QTemporaryDir m_dir;
    RecordingLauncher launcher;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    osg::ref_ptr<osg::Group> group;
};
