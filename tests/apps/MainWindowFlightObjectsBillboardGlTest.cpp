// An aircraft with an information billboard over the bundled map: the panel
// appears on the 3D view beside the aircraft.
#include "AirPlane.h"
#include "BaseFly.h"
#include "Billboard.h"
#include "BillboardCallback.h"
#include "FlightScene.h"
#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include <QImage>
#include <gtest/gtest.h>

TEST(MainWindowFlightObjectsGl, AircraftBillboardIsShownBesideIt)
{
    FlightScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.openFlightScene("[Airplane]\nbillboard=1\n"));
    MainWindow& window = *scene.window;
    osg::Vec3d onScreen;
    ASSERT_NO_FATAL_FAILURE(scene.aircraftOnScreen(onScreen));
    osg::Camera* camera = window.view3d()->getCamera();
    auto* plane = scene.fly->aircraft().first();
    ASSERT_NE(plane->getBillboardCallback(), nullptr);
    quorvia::Billboard* panel = plane->getBillboardCallback()->getBillboard();
    ASSERT_NE(panel, nullptr); // built once the view's canvas was made
    EXPECT_TRUE(panel->visible());
    // The record reached the panel although it came before the panel was built.
    EXPECT_EQ(plane->getBillboardCallback()->getAnchor(),
              osg::Vec3d(FlightScene::lon, FlightScene::lat, FlightScene::alt));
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
}
