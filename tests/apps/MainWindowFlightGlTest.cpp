// An aircraft of a flight over the bundled map is drawn where its pose
// projects on the screen.
#include "AirPlane.h"
#include "BaseFly.h"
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
#include <osgEarthUtil/EarthManipulator>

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

TEST(MainWindowFlightGl, AircraftIsDrawnAtTheProjectionOfItsPose)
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
                          << "[AirplaneList]\nnumber0=" << model << "\n";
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
    auto* manip = dynamic_cast<osgEarth::Util::EarthManipulator*>(window.view3d()->getCameraManipulator());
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
    const QImage image = window.viewWidget3d()->grabFramebuffer();
    const int x = int(onScreen.x()), y = image.height() - 1 - int(onScreen.y());
    ASSERT_TRUE(image.rect().contains(x, y)) << x << "," << y;
    EXPECT_GT(y, image.height() / 2 + 20); // south of the focal point: below the centre
    const QColor at = quorvia_test::meanColor(image, x, y, 2);
    EXPECT_GT(at.red(), 200) << at.name().toStdString();
    EXPECT_LT(at.green(), 60) << at.name().toStdString();
    EXPECT_GT(at.blue(), 200) << at.name().toStdString();
    const QColor centre = quorvia_test::meanColor(image, image.width() / 2, image.height() / 2, 2);
    EXPECT_FALSE(centre.red() > 200 && centre.green() < 60 && centre.blue() > 200) << centre.name().toStdString();

    window.stopFlight();
    BaseFly::setArguments({});
    CompanionLauncher::setInstance(nullptr);
    ProgramFolder::setPath(QString());
}
