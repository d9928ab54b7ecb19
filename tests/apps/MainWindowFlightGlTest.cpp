// An aircraft of a flight over the bundled map is drawn where its pose
// projects on the screen.
#include "FlightScene.h"
#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include <QImage>
#include <gtest/gtest.h>

TEST(MainWindowFlightGl, AircraftIsDrawnAtTheProjectionOfItsPose)
{
    FlightScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.openFlightScene());
    MainWindow& window = *scene.window;
    osg::Vec3d onScreen;
    ASSERT_NO_FATAL_FAILURE(scene.aircraftOnScreen(onScreen));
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
}
