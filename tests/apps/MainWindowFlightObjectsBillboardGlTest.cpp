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
    // A dark panel over the map (left of the centred row text), on which the
    // light row texts read; no longer blue text on green.
    const QColor in =
        quorvia_test::meanColor(image, int(panel->margin().left()) + 12, int(panel->margin().top()) + 15, 2);
    EXPECT_LT(in.red() + in.green() + in.blue(), 150) << in.name().toStdString();
    int light = 0;
    for (int y = int(panel->margin().top()); y < int(panel->margin().top()) + 30; ++y) {
        for (int x = int(panel->margin().left()); x < int(panel->margin().left()) + 200; ++x) {
            const QColor c = image.pixelColor(x, y);
            light += c.red() > 180 && c.green() > 150;
        }
    }
    EXPECT_GT(light, 20) << "no light text on the first row";
}
