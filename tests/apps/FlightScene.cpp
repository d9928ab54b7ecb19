/*
 * Sets up a temporary installation, a model and flight settings, then opens a window on the
 * bundled map and starts a flight with one aircraft. Poses are fed straight to the flight monitor,
 * so no network peer is needed. The camera is then placed above the aircraft and frames are
 * rendered; aircraftOnScreen() tells a test where to look for it. Installation and settings come
 * before the window, and the destructor takes them back.
 */
#include "FlightScene.h"

#include "BaseFly.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "WorkThread.h"
#include "ZRManip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <osg/Geometry>
#include <osgDB/WriteFile>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>

namespace {

FlightData pose(const char* id, double lon, double lat, double alt)
{
    // Starting from zero leaves every field not set here, such as the attitude, at a defined
    // value.
    FlightData d = FlightData::zeroed();
    d.lon = lon;
    d.lat = lat;
    d.alt = alt;
    WorkThread::writeId(d, id);
    return d;
}

} // namespace

void installProgramFolder(const QTemporaryDir& dir, CompanionLauncher* launcher)
{
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.path() + "/bin");
    QDir().mkpath(dir.path() + "/data/system");
    ProgramFolder::setPath(dir.path() + "/bin");
    // The launcher is passed as a bare pointer; it must stay alive until uninstallProgramFolder()
    // clears it.
    CompanionLauncher::setInstance(launcher);
}

void uninstallProgramFolder()
{
    CompanionLauncher::setInstance(nullptr);
    ProgramFolder::setPath(QString());
}

void writeFlightSettings(const QTemporaryDir& dir, const char* extraIni)
{
    // A magenta triangle 2 km across, flat in the aircraft's plane.
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    // The corners span 2000 m each way: x from -1000 to 1000 and y from -700 to 1300, with the
    // origin inside the triangle.
    auto* v = new osg::Vec3Array;
    v->push_back(osg::Vec3(-1000, -700, 0));
    v->push_back(osg::Vec3(1000, -700, 0));
    v->push_back(osg::Vec3(0, 1300, 0));
    g->setVertexArray(v);
    auto* c = new osg::Vec4Array(1);
    (*c)[0] = osg::Vec4(1, 0, 1, 1);
    g->setColorArray(c, osg::Array::BIND_OVERALL);
    g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    const QString model = dir.path() + "/plane.osgt";
    ASSERT_TRUE(osgDB::writeNodeFile(*g, model.toStdString()));
    {
        QFile ini(dir.path() + "/data/system/Quorviafly.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Text));
        // extraIni lands after the origin keys: bare keys join that section, and a new section
        // needs its own header. It must end with a line break, or the aircraft list's header would
        // be glued to its last line. The temporary stream flushes at the end of the statement,
        // before the file closes.
        QTextStream(&ini) << "[IP]\nport=0\n[SixDegreesofFreedom]\norginLon=10\norginLat=45\norginHeight=4000\n"
                          << extraIni << "[AirplaneList]\nnumber0=" << model << "\n";
    }
}

void FlightScene::openFlightScene(const char* extraIni)
{
    ASSERT_NO_FATAL_FAILURE(installProgramFolder(dir, &launcher));
    BaseFly::setArguments({"quorvia"});

    ASSERT_NO_FATAL_FAILURE(writeFlightSettings(dir, extraIni));

    window = std::make_unique<MainWindow>();
    window->setRendering(false);
    window->resize(1800, 900);
    ASSERT_TRUE(window->openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    window->show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window->viewsReady(); }, 10000));
    ASSERT_TRUE(window->startFlight(false));
    fly = window->flightMonitor();
    fly->recvData(pose("peer", 0, 0, 0)); // creates the aircraft at the origin
    // The same id is used for both poses, so the second one moves this aircraft and adds no other.
    ASSERT_EQ(fly->aircraft().size(), 1);
    fly->recvData(pose("peer", lon, lat, alt));

    // Look down from 20 km above the aircraft, north up, the focal point north
    // of it. (A non-local aircraft keeps the view's near/far ratio, so the
    // camera stays well away from it.)
    auto* manip = dynamic_cast<ZRManip*>(window->view3d()->getCameraManipulator());
    ASSERT_NE(manip, nullptr);
    // The focal point lies 0.02 degrees, about 2.2 km, north of the aircraft, which therefore
    // appears below the middle of the view. A duration of 0 makes the camera jump there at once.
    manip->setViewpoint(osgEarth::Viewpoint(lon, lat + 0.02, alt, 0, -89, 20000), 0.0);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(window->frame());
        quorvia_test::spin(10);
    }
}

void FlightScene::aircraftOnScreen(osg::Vec3d& onScreen) const
{
    const osgEarth::MapNode* mapNode = window->sceneRecord()->_mapNode.get();
    osg::Vec3d world;
    ASSERT_TRUE(osgEarth::GeoPoint(mapNode->getMapSRS(), lon, lat, alt, osgEarth::ALTMODE_ABSOLUTE).toWorld(world));
    osg::Camera* camera = window->view3d()->getCamera();
    // OSG multiplies row vectors from the left, so the matrices apply in reading order: view,
    // projection, window. Multiplying the point by the product also divides by w, giving pixels.
    const osg::Matrixd toWindow =
        camera->getViewMatrix() * camera->getProjectionMatrix() * camera->getViewport()->computeWindowMatrix();
    onScreen = world * toWindow;
}

FlightScene::~FlightScene()
{
    // There is no window when set-up failed early. Otherwise the flight stops while the launcher
    // and program folder are still installed; the members themselves go after this body, the
    // window before the launcher.
    if (window) {
        window->stopFlight();
    }
    BaseFly::setArguments({});
    uninstallProgramFolder();
}
