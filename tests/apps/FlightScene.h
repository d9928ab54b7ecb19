// A flight over the bundled map with one aircraft, a magenta triangle 2 km
// across, posed at (lon, lat, alt) and seen from 20 km above it, north up,
// the focal point north of it. Shared by the gl tests of the host's flight;
// a failed set-up step is a fatal failure of the calling test.
#pragma once

#include "CompanionLauncher.h"
#include "MainWindow.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <osg/Vec3d>

class BaseFly;

// Starts no companion program: the flight runs inside the test.
class NoCompanions : public CompanionLauncher
{
public:
    bool terminateStale(const QString&) override { return false; }
    QProcess* start(const QString&, const QStringList&, QIODevice::OpenMode, bool) override { return nullptr; }
    void stop(QProcess*) override {}
};

// A temporary installation for the host's flight tests: "<dir>/bin" is the
// program folder and "<dir>/data/system" its settings folder; launcher
// stands in for the companion programs. A failed step is a fatal failure of
// the calling test (call it with ASSERT_NO_FATAL_FAILURE).
void installProgramFolder(const QTemporaryDir& dir, CompanionLauncher* launcher);
// Forgets the program folder and the launcher.
void uninstallProgramFolder();
// Writes the aircraft model, a magenta triangle 2 km across, and the flight
// settings (port 0, origin 10E 45N 4000 m; extraIni goes before the aircraft
// list) into the program folder installed in dir. A failed step is a fatal
// failure of the calling test.
void writeFlightSettings(const QTemporaryDir& dir, const char* extraIni = "");

class FlightScene
{
public:
    static constexpr double lon = 10.02, lat = 45.01, alt = 3000;

    // Writes the flight settings (extraIni goes before the aircraft list),
    // opens the bundled map, starts the flight, poses the aircraft and
    // renders 20 frames looking down at it. Call it with
    // ASSERT_NO_FATAL_FAILURE.
    void openFlightScene(const char* extraIni = "");
    // Where the aircraft's position falls in the 3D view's window
    // coordinates (origin bottom-left).
    void aircraftOnScreen(osg::Vec3d& onScreen) const;

    // Stops the flight and forgets the program folder and launcher.
    ~FlightScene();

    QTemporaryDir dir;
    NoCompanions launcher;
    std::unique_ptr<MainWindow> window;
    BaseFly* fly = nullptr;
};
