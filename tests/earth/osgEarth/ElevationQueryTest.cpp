// Heights of points from a map's elevation layers over generated grids.
#include "DriverFixtures.h"
#include "LoopbackHttpServer.h"

#include <osgEarth/ElevationLayer>
#include <osgEarth/ElevationQuery>
#include <osgEarth/Map>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace osgEarth;
using namespace quorvia_test;

namespace {

// A cone of 1000 m at (10, 20) falling 100 m per degree, on a 0.2 degree grid.
float cone(double lon, double lat)
{
    // Distance is plain planar distance in degrees, not along the globe. (5, 20) is 5 degrees from
    // the peak and gives 500; beyond 10 degrees the clamp gives 0, which the grid's corners reach
    // at about 14 degrees.
    return static_cast<float>(std::max(0.0, 1000.0 - 100.0 * std::hypot(lon - 10.0, lat - 20.0)));
}

// The path doubles as the layer name, so two layers built from one file share a name. With offset
// set, the layer's heights add to the layer chosen beneath it instead of replacing it.
osg::ref_ptr<ElevationLayer> gdalLayer(const std::string& path, bool offset = false)
{
    Config conf("elevation");
    conf.add("name", path);
    conf.add("driver", "gdal");
    conf.add("url", path);
    conf.add("interpolation", "bilinear");
    conf.add("tile_size", 33);
    if (offset)
        conf.add("offset", true);
    return new ElevationLayer(ElevationLayerOptions(ConfigOptions(conf)));
}

class ElevationQueryTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running. The map starts with no layers, so
    // each test adds the ones it needs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        conePath = dir.filePath("cone.tif").toStdString();
        ASSERT_TRUE(writeHeightTiff(conePath, 100, 100, 0, 10, 20, 30, cone));
        map = new Map();
    }
    // Members are destroyed in reverse order, so the map reference is dropped before the temporary
    // directory deletes the files its layers were built from.
    QTemporaryDir dir;
    std::string conePath;
    osg::ref_ptr<Map> map;
};

TEST_F(ElevationQueryTest, ConeHeightsWithinTheGridResolution)
{
    map->addLayer(gdalLayer(conePath).get());
    ElevationQuery query(map.get());
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    struct Case
    {
        // The points cover the peak, the slopes and the flat rim: (1, 11) lies about 12.7 degrees
        // out and expects 0, while (15.5, 28) lies about 9.7 degrees out and expects roughly 29.
        double lon, lat;
    } cases[] = {{10, 20}, {5, 20}, {12, 22}, {10.3, 19.1}, {1, 11}, {15.5, 28}};
    for (const Case& c : cases) {
        double actual = 0.0;
        // The second argument is the wanted resolution in degrees, and actual receives the one
        // delivered. As actual starts at zero, the check above zero proves that it was written.
        const float h = query.getElevation(GeoPoint(wgs84, c.lon, c.lat, 0.0), 0.05, &actual);
        EXPECT_GT(actual, 0.0);
        EXPECT_LE(actual, 0.05);
        // One grid cell (0.2 degrees) of slope, 20 m.
        EXPECT_NEAR(h, cone(c.lon, c.lat), 20.0) << c.lon << "," << c.lat;
    }
    // A coarse request is served from a shallower level with wider posts.
    double coarse = 0.0;
    // The tolerance widens to 100 m, one degree of slope, because wider posts cut the cone's shape
    // more roughly.
    const float hc = query.getElevation(GeoPoint(wgs84, 5, 20, 0.0), 2.0, &coarse);
    EXPECT_GT(coarse, 0.05);
    EXPECT_LE(coarse, 2.0);
    EXPECT_NEAR(hc, 500.0, 100.0);

    // A point off the grid and a default-built point both yield the sentinel, so callers must
    // compare with it before using a height.
    EXPECT_EQ(query.getElevation(GeoPoint(wgs84, 50, 50, 0.0)), NO_DATA_VALUE) << "outside the grid";
    EXPECT_EQ(query.getElevation(GeoPoint()), NO_DATA_VALUE);

    // The same point in another reference.
    const GeoPoint merc = GeoPoint(wgs84, 5, 20, 0.0).transform(SpatialReference::create("spherical-mercator"));
    EXPECT_NEAR(query.getElevation(merc, 0.05), 500.0, 20.0);

    // Heights are written into z in place. One point without data makes the whole call return
    // false, yet the good point still receives its height.
    std::vector<osg::Vec3d> points = {{10, 20, 0}, {50, 50, 0}};
    EXPECT_FALSE(query.getElevations(points, wgs84, true, 0.05));
    EXPECT_NEAR(points[0].z(), 1000.0, 25.0);
}

TEST_F(ElevationQueryTest, PlaneIsExactBetweenPosts)
{
    const std::string plane = dir.filePath("plane.tif").toStdString();
    // Bilinear interpolation reproduces a plane between posts, so 0.05 m is enough tolerance where
    // one 0.2 degree cell rises 1 m from corner to corner. At (1.13, 0.9) the expected height is
    // 2.26 + 2.7 = 4.96.
    ASSERT_TRUE(writeHeightTiff(plane, 50, 50, 0, 0, 10, 10,
                                [](double lon, double lat) { return static_cast<float>(2 * lon + 3 * lat); }));
    map->addLayer(gdalLayer(plane).get());
    ElevationQuery query(map.get());
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    for (double lon : {1.13, 4.5, 8.77})
        for (double lat : {0.9, 5.05, 7.3})
            EXPECT_NEAR(query.getElevation(GeoPoint(wgs84, lon, lat, 0.0), 0.01), 2 * lon + 3 * lat, 0.05)
                << lon << "," << lat;
}

TEST_F(ElevationQueryTest, TopLayerWinsOffsetsAddDisabledLayersAreSkipped)
{
    const std::string flat = dir.filePath("flat.tif").toStdString();
    ASSERT_TRUE(writeHeightTiff(flat, 20, 20, 0, 10, 20, 30, [](double, double) { return 7.0f; }));
    const std::string west = dir.filePath("west.tif").toStdString();
    // This grid covers only longitudes 0 to 10, half of the flat one, so a point at longitude 15
    // has to fall through to the base layer.
    ASSERT_TRUE(writeHeightTiff(west, 10, 20, 0, 10, 10, 30, [](double, double) { return 300.0f; }));

    // Order matters: a layer added later lies on top. At longitude 5 the 300 of the west layer
    // hides the base 7 and the offset layer adds 7, giving 307 rather than 314; at longitude 15 it
    // is 7 + 7 = 14.
    map->addLayer(gdalLayer(flat).get());
    osg::ref_ptr<ElevationLayer> top = gdalLayer(west);
    map->addLayer(top.get());
    osg::ref_ptr<ElevationLayer> offset = gdalLayer(flat, true);
    map->addLayer(offset.get());
    ElevationQuery query(map.get());
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    EXPECT_NEAR(query.getElevation(GeoPoint(wgs84, 5, 20, 0.0), 0.1), 307.0, 0.01) << "west layer plus the offset";
    EXPECT_NEAR(query.getElevation(GeoPoint(wgs84, 15, 20, 0.0), 0.1), 14.0, 0.01) << "base layer plus the offset";

    offset->setEnabled(false);
    // A new query is built after the layer is disabled, so the result cannot depend on anything
    // the first one kept.
    ElevationQuery fresh(map.get());
    EXPECT_NEAR(fresh.getElevation(GeoPoint(wgs84, 15, 20, 0.0), 0.1), 7.0, 0.01);
}

TEST_F(ElevationQueryTest, MapWithoutElevationGivesNoData)
{
    ElevationQuery query(map.get());
    EXPECT_EQ(query.getElevation(GeoPoint(SpatialReference::create("wgs84"), 10, 20, 0.0)), NO_DATA_VALUE);
    Config broken("elevation");
    broken.add("driver", "gdal");
    broken.add("url", dir.filePath("missing.tif").toStdString());
    map->addLayer(new ElevationLayer(ElevationLayerOptions(ConfigOptions(broken))));
    // The query built while the map was empty is used again after a layer with no readable file
    // was added. Both situations must end in the sentinel.
    EXPECT_EQ(query.getElevation(GeoPoint(SpatialReference::create("wgs84"), 10, 20, 0.0)), NO_DATA_VALUE);
}

} // namespace

TEST_F(ElevationQueryTest, ATileTheLayerCannotGiveIsAskedForOncePerQuery)
{
    // An elevation service that has no tile at all: each request costs a
    // round trip (a slow or unreachable one costs its time-out).
    quorvia_test::LoopbackHttpServer server([](const quorvia_test::LoopbackHttpServer::Request&) {
        quorvia_test::LoopbackHttpServer::Reply reply;
        reply.status = 404;
        return reply;
    });
    ASSERT_TRUE(server.isListening());
    Config conf("elevation");
    conf.add("name", "remote");
    conf.add("driver", "xyz");
    conf.add("url", server.url("/{z}/{x}/{y}.png"));
    conf.add("elevation_encoding", "terrarium");
    // In the usual web tile scheme level 6 has 64 columns of 5.625 degrees each, so the 0.001
    // degree shift used below stays inside one tile.
    conf.add("max_level", 6);
    map->addLayer(new ElevationLayer(ElevationLayerOptions(ConfigOptions(conf))));
    ElevationQuery query(map.get());
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    EXPECT_EQ(query.getElevation(GeoPoint(wgs84, 10, 20, 0.0)), NO_DATA_VALUE);
    const int first = server.requestCount();
    // Without this check, a query that never reached the server would pass the final comparison as
    // 0 == 0. The exact count is left open, since one height may take several tile requests.
    ASSERT_GT(first, 0);
    // The same point, and its neighbour under the same tiles, ask again for nothing.
    EXPECT_EQ(query.getElevation(GeoPoint(wgs84, 10, 20, 0.0)), NO_DATA_VALUE);
    EXPECT_EQ(query.getElevation(GeoPoint(wgs84, 10.001, 20.001, 0.0)), NO_DATA_VALUE);
    EXPECT_EQ(server.requestCount(), first);
}
