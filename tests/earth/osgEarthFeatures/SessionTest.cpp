/*
 * Checks where a Session gets its spatial reference, its geocentric flag and its terrain resolver:
 * from a map node that it only observes or, when it has no map, from a reference handed to it
 * through setMapSRS.
 */
#include <osgEarthFeatures/Session>

#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Features;

TEST(Session, MapNodeGivesReferenceKindAndHeights)
{
    for (bool globe : {true, false}) {
        SCOPED_TRACE(globe ? "globe" : "flat map");
        MapOptions options;
        options.coordSysType() = globe ? MapOptions::CSTYPE_GEOCENTRIC : MapOptions::CSTYPE_PROJECTED;
        osg::ref_ptr<MapNode> mapNode = new MapNode(new Map(options));
        osg::ref_ptr<Session> session = new Session(mapNode.get());
        EXPECT_EQ(session->getMap(), mapNode->getMap());
        EXPECT_EQ(session->getMapSRS(), mapNode->getMapSRS());
        EXPECT_EQ(session->isGeocentric(), globe);
        ASSERT_NE(mapNode->getTerrain(), nullptr);
        // The cast turns the terrain into its TerrainResolver base, so both sides are compared as
        // pointers of the same type.
        EXPECT_EQ(session->getTerrainResolver(), static_cast<const TerrainResolver*>(mapNode->getTerrain()));

        // The session observes the map node: it does not keep it alive.
        mapNode = nullptr;
        EXPECT_EQ(session->getMapNode(), nullptr);
        EXPECT_EQ(session->getTerrainResolver(), nullptr);
    }
}

TEST(Session, GivenReferenceWithoutAMap)
{
    osg::ref_ptr<Session> session = new Session();
    EXPECT_EQ(session->getMapSRS(), nullptr);
    // The second argument is true in both calls, so the change in isGeocentric below comes from
    // the kind of reference alone.
    session->setMapSRS(SpatialReference::create("spherical-mercator"), true);
    // A projected reference is never drawn as a globe.
    EXPECT_FALSE(session->isGeocentric());
    session->setMapSRS(SpatialReference::create("wgs84"), true);
    EXPECT_TRUE(session->isGeocentric());
}
