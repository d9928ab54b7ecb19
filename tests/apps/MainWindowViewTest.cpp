// The host's View page: compass and minimap shown by default and toggled,
// the sky manipulator in and out with the globe camera kept, rain and snow
// started at an intensity and stopped.
#include "MainWindowView.h"
#include "Compass.h"
#include "MainWindow.h"
#include "Minimap.h"
#include "PrecipitationEffect_zr.h"
#include "SkyManipulator.h"
#include "TestSupport.h"
#include "ZRManip.h"

#include <QAction>
#include <gtest/gtest.h>
#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/PlaceNode>

namespace {

QAction* action(MainWindow& window, const char* name)
{
    QAction* a = window.findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
}

osg::Vec2d lonLat(const osgEarth::GeoPoint& p)
{
    const osgEarth::GeoPoint g = p.transform(osgEarth::SpatialReference::create("wgs84"));
    return osg::Vec2d(g.x(), g.y());
}

bool inViewer(MainWindow& window, osgViewer::View* view)
{
    for (unsigned i = 0; i < window.compositeViewer()->getNumViews(); ++i) {
        if (window.compositeViewer()->getView(i) == view) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(MainWindowView, CompassAndMinimapShownByDefaultAndToggled)
{
    MainWindow window;
    MainWindowView* effects = window.viewEffects();
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(effects->compass(), nullptr);
    EXPECT_TRUE(window.sceneRecord()->_root->containsNode(effects->compass()));
    EXPECT_EQ(effects->compass()->getMainCamera(), window.view3d()->getCamera());
    ASSERT_NE(effects->compass()->getPlate(), nullptr);
    ASSERT_NE(effects->compass()->getNeedle(), nullptr);
    // The pictures come from the host's resources.
    const auto* plate = static_cast<const osg::Texture*>(
        effects->compass()->getPlate()->getStateSet()->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->getImage(0)->s(), 128);
    EXPECT_EQ(effects->minimapTimer().interval(), 100);
    EXPECT_TRUE(effects->minimapTimer().isActive());

    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    EXPECT_TRUE(window.sceneRecord()->_root->containsNode(effects->compass()));
    osg::ref_ptr<Minimap> mini = effects->minimap(); // held past the next document
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(inViewer(window, mini.get()));
    EXPECT_EQ(mini->getCamera()->getGraphicsContext(), window.view3d()->getCamera()->getGraphicsContext());
    // The marker stands where the globe camera looks (the document's 110, 30).
    const osg::Vec2d at = lonLat(mini->getMarker()->getPosition());
    EXPECT_NEAR(at.x(), 110.0, 1e-6);
    EXPECT_NEAR(at.y(), 30.0, 1e-6);

    QAction* compass = action(window, "actionCompass");
    QAction* minimap = action(window, "actionMinimap");
    ASSERT_TRUE(compass && minimap);
    EXPECT_TRUE(compass->isChecked());
    EXPECT_TRUE(minimap->isChecked());
    compass->trigger();
    EXPECT_EQ(effects->compass()->getNodeMask(), 0u);
    minimap->trigger();
    // A hidden minimap is not drawn, but stays on the context and in the
    // viewer: leaving them lost its tiles' textures, which keep no image to
    // upload again. It takes no input.
    EXPECT_TRUE(inViewer(window, mini.get()));
    EXPECT_FALSE(mini->getCamera()->getAllowEventFocus());
    EXPECT_EQ(mini->getCamera()->getCullMask(), 0u) << "a hidden minimap is not drawn";
    EXPECT_EQ(mini->getCamera()->getClearMask(), 0u) << "a hidden minimap clears nothing";
    EXPECT_EQ(mini->getCamera()->getGraphicsContext(), window.view3d()->getCamera()->getGraphicsContext());
    compass->trigger();
    minimap->trigger();
    EXPECT_NE(effects->compass()->getNodeMask(), 0u);
    EXPECT_TRUE(inViewer(window, mini.get()));
    EXPECT_NE(mini->getCamera()->getCullMask(), 0u);
    EXPECT_NE(mini->getCamera()->getClearMask(), 0u);
    EXPECT_TRUE(mini->getCamera()->getAllowEventFocus());

    // A new document gets a new minimap, in the viewer in place of the old one.
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    EXPECT_NE(effects->minimap(), mini.get());
    EXPECT_TRUE(inViewer(window, effects->minimap()));
    EXPECT_EQ(mini->getCamera()->getGraphicsContext(), nullptr) << "the old minimap is drawn no more";
    EXPECT_EQ(window.compositeViewer()->getNumViews(), 3u);
}

TEST(MainWindowView, SkyManipulatorInAndOutKeepsTheGlobeCamera)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    auto* globe = dynamic_cast<ZRManip*>(window.view3d()->getCameraManipulator());
    ASSERT_NE(globe, nullptr);
    globe->setViewpoint(osgEarth::Viewpoint(20, 40, 0, 15, -50, 90000), 0.0);

    QAction* sky = action(window, "actionSky");
    ASSERT_NE(sky, nullptr);
    sky->trigger();
    EXPECT_NE(dynamic_cast<SkyManipulator*>(window.view3d()->getCameraManipulator()), nullptr);
    EXPECT_TRUE(window.viewEffects()->skyManipulator());
    sky->trigger();
    ASSERT_EQ(window.view3d()->getCameraManipulator(), globe);
    const osgEarth::Viewpoint vp = globe->getViewpoint();
    const osg::Vec2d at = lonLat(vp.focalPoint().get());
    EXPECT_NEAR(at.x(), 20.0, 1e-6);
    EXPECT_NEAR(at.y(), 40.0, 1e-6);
    EXPECT_NEAR(vp.heading()->as(osgEarth::Units::DEGREES), 15.0, 1e-6);
    EXPECT_NEAR(vp.range()->as(osgEarth::Units::METERS), 90000.0, 1e-3);

    // Opening a document while looking at the sky leaves the new globe camera on.
    sky->trigger();
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    EXPECT_NE(dynamic_cast<ZRManip*>(window.view3d()->getCameraManipulator()), nullptr);
    EXPECT_FALSE(sky->isChecked());
    EXPECT_FALSE(window.viewEffects()->skyManipulator());
}

TEST(MainWindowView, RainAndSnowStartAtAnIntensityAndStop)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    MainWindowView* effects = window.viewEffects();
    PrecipitationEffect_zr* weather = effects->precipitation();
    ASSERT_NE(weather, nullptr);
    auto falling = [&] {
        return weather->getNumParents() > 0 && window.sceneRecord()->_root->containsNode(weather->getParent(0));
    };
    EXPECT_FALSE(falling());

    const struct
    {
        const char* action;
        MainWindowView::Weather kind;
        float intensity;
        float density;
    } cases[] = {
        {"actionRainHeavy", MainWindowView::Weather::Rain, 1.0f, 8.5f},
        {"actionSnow", MainWindowView::Weather::Snow, 1.0f, 8.2f}, // the intensity chosen last
        {"actionSnowLight", MainWindowView::Weather::Snow, 0.25f, 8.2f * 0.25f},
        {"actionRain", MainWindowView::Weather::Rain, 0.25f, 8.5f * 0.25f},
        {"actionRainModerate", MainWindowView::Weather::Rain, 0.5f, 4.25f},
    };
    for (const auto& c : cases) {
        QAction* a = action(window, c.action);
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(effects->weather(), c.kind) << c.action;
        EXPECT_FLOAT_EQ(effects->intensity(), c.intensity) << c.action;
        EXPECT_FLOAT_EQ(weather->getMaximumParticleDensity(), c.density) << c.action;
        EXPECT_TRUE(falling()) << c.action;
    }
    // The grid stands upright where the camera looks: its up is the local vertical.
    const osg::Matrixd frame = static_cast<osg::MatrixTransform*>(weather->getParent(0))->getMatrix();
    osg::Vec3d up = osg::Matrixd::transform3x3(osg::Vec3d(0, 0, 1), frame);
    osg::Vec3d out = frame.getTrans();
    up.normalize();
    out.normalize();
    EXPECT_GT(up * out, 0.99);

    // It stays through a document change, and stops.
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    EXPECT_TRUE(falling());
    action(window, "actionStopWeather")->trigger();
    EXPECT_EQ(effects->weather(), MainWindowView::Weather::None);
    EXPECT_FALSE(falling());
}
