// Heights of points on layer geometry, on the terrain and from elevation data.
#include "FeatureNodeStruct.h"
#include "NavigationFixture.h"

#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>
#include <osgEarth/GeoCommon>
#include <osgEarth/SpatialReference>

using namespace nav_test;

namespace {

const double kLon = 30.0, kLat = 40.0;

// A box 200 m high standing on the ellipsoid at the test point, under a group
// in the map's layer node group.
osg::Group* addBuilding(const Scene& scene)
{
    osg::Matrixd frame;
    scene.map->getSRS()->createLocalToWorld(osg::Vec3d(kLon, kLat, 0), frame);
    auto* place = new osg::MatrixTransform(frame);
    auto* geode = new osg::Geode;
    geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(0, 0, 0), 400.0f, 400.0f, 200.0f)));
    place->addChild(geode);
    auto* model = new osg::Group;
    model->addChild(place);
    scene.mapNode->getLayerNodeGroup()->addChild(model);
    return model;
}

osgEarth::GeoPoint atPoint(const Scene& scene, double z = 5000.0)
{
    return osgEarth::GeoPoint(scene.map->getSRS(), kLon, kLat, z, osgEarth::ALTMODE_ABSOLUTE);
}

} // namespace

TEST(FeatureNodeStructHeights, LayerGeometryUnlessItIsADynamicModel)
{
    Scene scene = makeScene(true);
    pageIn(scene, kLon, kLat);
    osg::Group* model = addBuilding(scene);

    EXPECT_NEAR(FeatureNodeStruct::getHeightGeoPoint(atPoint(scene), scene.mapNode.get()).z(), 100.0, 0.01);

    // The same box as a moving model is not hit: no elevation layer, so about 0.
    model->setName("dynamic model");
    const struct
    {
        unsigned mask;
    } masks[] = {{0xFFFFFFFFu}, {0u}, {0x5u}};
    for (const auto& m : masks) {
        model->setNodeMask(m.mask);
        const osgEarth::GeoPoint p = FeatureNodeStruct::getHeightGeoPoint(atPoint(scene), scene.mapNode.get());
        EXPECT_NEAR(p.z(), 0.0, 0.01) << m.mask;
        EXPECT_DOUBLE_EQ(p.x(), kLon);
        EXPECT_DOUBLE_EQ(p.y(), kLat);
        // Each moving model gets its own mask back: a hidden one stays hidden.
        EXPECT_EQ(model->getNodeMask(), m.mask);
    }
}

TEST(FeatureNodeStructHeights, WorldPositionsAndElevationData)
{
    Scene scene = makeScene(true, [](double, double) { return 321.0f; });
    pageIn(scene, kLon, kLat);

    const osg::Vec3d world = worldOf(scene, kLon, kLat, 9000.0);
    const osgEarth::GeoPoint p = FeatureNodeStruct::getHeightGeoPoint(world, scene.mapNode.get());
    EXPECT_NEAR(p.x(), kLon, 1e-9);
    EXPECT_NEAR(p.y(), kLat, 1e-9);
    EXPECT_NEAR(p.z(), 321.0, 0.1);
    // Degrees given as a world position do not address that place.
    const osgEarth::GeoPoint wrong =
        FeatureNodeStruct::getHeightGeoPoint(osg::Vec3d(kLon, kLat, 0.0), scene.mapNode.get());
    EXPECT_GT(std::fabs(wrong.y() - kLat), 1.0);

    EXPECT_NEAR(FeatureNodeStruct::getQueryGeoPoint(atPoint(scene), scene.map.get(), 0.0).z(), 321.0, 1e-3);
    const osgEarth::GeoPoint q = FeatureNodeStruct::getQueryGeoPoint(world, scene.map.get(), 0.0);
    EXPECT_NEAR(q.x(), kLon, 1e-9);
    EXPECT_NEAR(q.z(), 321.0, 1e-3);

    // Without elevation data the query's no-data value comes through.
    Scene flat = makeScene(true);
    EXPECT_EQ(FeatureNodeStruct::getQueryGeoPoint(atPoint(flat), flat.map.get(), 0.0).z(),
              double(osgEarth::NO_DATA_VALUE));
}
