// An aircraft with an information billboard over the bundled map: the panel
// appears on the 3D view beside the aircraft.
#include "AirPlane.h"
#include "BaseFly.h"
#include "Billboard.h"
#include "BillboardCallback.h"
#include "CompanionLauncher.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "WorkThread.h"
#include <osgEarthQt/ViewWidget>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <osg/Geometry>
#include <osgDB/WriteFile>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>
#include "ZRManip.h"

namespace {

class NoCompanions : public CompanionLauncher
{
public:
    bool terminateStale(const QString&) override { return false; }
    QProcess* start(const QString&, const QStringList&, QIODevice::OpenMode, bool) override { return nullptr; }
    void stop(QProcess*) override {}
};

FlightData pose(const char* id, double lon, double lat, double alt)
{
    FlightData d = FlightData::zeroed();
    d.lon = lon;
    d.lat = lat;
    d.alt = alt;
    WorkThread::writeId(d, id);
    return d;
}

} // namespace

TEST(MainWindowFlightObjectsGl, AircraftBillboardIsShownBesideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.path() + "/bin");
    QDir().mkpath(dir.path() + "/data/system");
    ProgramFolder::setPath(dir.path() + "/bin");
    NoCompanions launcher;
    CompanionLauncher::setInstance(&launcher);
    BaseFly::setArguments({"quorvia"});

    // A magenta triangle 2 km across, flat in the aircraft's plane.
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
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
        QTextStream(&ini) << "[IP]\nport=0\n[SixDegreesofFreedom]\norginLon=10\norginLat=45\norginHeight=4000\n"
                          << "[Airplane]\nbillboard=1\n[AirplaneList]\nnumber0=" << model << "\n";
    }

    MainWindow window;
    window.setRendering(false);
    window.resize(1800, 900);
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    ASSERT_TRUE(window.startFlight(false));
    BaseFly* fly = window.flightMonitor();
    fly->recvData(pose("peer", 0, 0, 0)); // creates the aircraft at the origin
    ASSERT_EQ(fly->aircraft().size(), 1);
    const double lon = 10.02, lat = 45.01, alt = 3000;
    fly->recvData(pose("peer", lon, lat, alt));

    // Look down from 20 km above the aircraft, north up, the focal point north
    // of it. (A non-local aircraft keeps the view's near/far ratio, so the
    // camera stays well away from it.)
    auto* manip = dynamic_cast<ZRManip*>(window.view3d()->getCameraManipulator());
    ASSERT_NE(manip, nullptr);
    manip->setViewpoint(osgEarth::Viewpoint(lon, lat + 0.02, alt, 0, -89, 20000), 0.0);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(window.frame());
        quorvia_test::spin(10);
    }

    const osgEarth::MapNode* mapNode = window.sceneRecord()->_mapNode.get();
    osg::Vec3d world;
    ASSERT_TRUE(osgEarth::GeoPoint(mapNode->getMapSRS(), lon, lat, alt, osgEarth::ALTMODE_ABSOLUTE).toWorld(world));
    osg::Camera* camera = window.view3d()->getCamera();
    const osg::Matrixd toWindow =
        camera->getViewMatrix() * camera->getProjectionMatrix() * camera->getViewport()->computeWindowMatrix();
    const osg::Vec3d onScreen = world * toWindow;
    auto* plane = fly->aircraft().first();
    ASSERT_NE(plane->getBillboardCallback(), nullptr);
    quorvia::Billboard* panel = plane->getBillboardCallback()->getBillboard();
    ASSERT_NE(panel, nullptr); // built once the view's canvas was made
    EXPECT_TRUE(panel->visible());
    // The record reached the panel although it came before the panel was built.
    EXPECT_EQ(plane->getBillboardCallback()->getAnchor(), osg::Vec3d(lon, lat, alt));
    // Following at (0, 150): the panel's top-left is the aircraft's screen
    // point moved 150 pixels up.
    const int h = int(camera->getViewport()->height());
    EXPECT_NEAR(panel->margin().left(), int(onScreen.x()), 1.0);
    EXPECT_NEAR(panel->margin().top(), int(h - onScreen.y() - 150), 1.0);
    const QImage image = window.viewWidget3d()->grabFramebuffer();
    // The default background, green at half opacity, over the map (left of
    // the centred row text).
    const QColor in =
        quorvia_test::meanColor(image, int(panel->margin().left()) + 12, int(panel->margin().top()) + 15, 2);
    EXPECT_GT(in.green(), in.red() + 40) << in.name().toStdString();
    EXPECT_GT(in.green(), in.blue() + 40) << in.name().toStdString();

    window.stopFlight();
    BaseFly::setArguments({});
    CompanionLauncher::setInstance(nullptr);
    ProgramFolder::setPath(QString());
}
