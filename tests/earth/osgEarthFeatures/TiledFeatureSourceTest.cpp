// The tiled feature drivers "xyz" and "tfs" over generated GeoJSON tiles,
// local and through a loopback server.
#include "FeatureLayerFixtures.h"
#include "LoopbackHttpServer.h"

#include <osgEarth/Registry>
#include <osgEarthDrivers/feature_tfs/TFSFeatureSource>
#include <osgEarthDrivers/feature_xyz/XYZFeatureSource>
#include <osgEarthFeatures/FeatureSource>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Features;

namespace {

// A tile holding one point named after the tile's key.
std::string tileJson(const std::string& name, double lon, double lat)
{
    // The name goes into the JSON unescaped, so it must hold no quotes or backslashes.
    // std::to_string writes six decimals (45 becomes 45.000000), which keeps the whole degrees
    // used here exact.
    return R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":")" + name +
           R"("},"geometry":{"type":"Point","coordinates":[)" + std::to_string(lon) + "," + std::to_string(lat) +
           "]}}]}";
}

// Makes the parent folders first, since QFile does not create them. Truncate lets a test replace a
// file it wrote earlier, as is done with tfs.xml. Empty text counts as a failure, because write
// then returns 0.
bool writeFile(const QString& path, const std::string& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.data(), text.size()) > 0;
}

// The features' names in name order.
std::vector<std::string> names(FeatureCursor* cursor)
{
    // Sorting keeps the comparisons independent of the order in which a source visits its tiles.
    std::vector<std::string> out = feature_test::namesOf(cursor);
    std::sort(out.begin(), out.end());
    return out;
}

// Creates the source through the driver named in the config and opens it. A failed open is not
// reported here: it stays in the source's status, which the callers check. The result is null if
// the factory finds no driver.
osg::ref_ptr<FeatureSource> openSource(const Config& conf)
{
    osg::ref_ptr<FeatureSource> s = FeatureSourceFactory::create(FeatureSourceOptions(ConfigOptions(conf)));
    if (s.valid())
        s->open();
    return s;
}

TEST(TiledFeatureSourceTest, XYZFolderByTileAndByQuery)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Level 1 of spherical mercator: rows from the north.
    ASSERT_TRUE(writeFile(root + "/1/0/0.json", tileJson("nw", -90, 45)));
    ASSERT_TRUE(writeFile(root + "/1/1/0.json", tileJson("ne", 90, 45)));
    // With this, three of the four level 1 tiles exist. The south-east one, 1/1/1, is left out on
    // purpose to serve as the missing tile below.
    ASSERT_TRUE(writeFile(root + "/1/0/1.json", tileJson("sw", -90, -45)));
    Config conf("features");
    conf.add("driver", "xyz");
    conf.add("url", root.toStdString() + "/{z}/{x}/{y}.json");
    // Equal limits leave level 1 as the only level, so the level 0 key below lies outside the
    // range.
    conf.add("min_level", 1);
    conf.add("max_level", 1);
    osg::ref_ptr<FeatureSource> source = openSource(conf);
    ASSERT_TRUE(source.valid());
    ASSERT_TRUE(source->getStatus().isOK()) << source->getStatus().toString();
    const FeatureProfile* fp = source->getFeatureProfile();
    EXPECT_TRUE(fp->getTiled());
    EXPECT_EQ(fp->getFirstLevel(), 1);
    EXPECT_EQ(fp->getMaxLevel(), 1);
    ASSERT_TRUE(fp->getProfile()->isEquivalentTo(Registry::instance()->getSphericalMercatorProfile()));

    // A TileKey takes level, column and row, with rows counted from the north as in these file
    // names, so (1, 1, 0) reads 1/1/0.json.
    EXPECT_EQ(names(source->createFeatureCursor(TileKey(1, 1, 0, fp->getProfile()))), std::vector<std::string>{"ne"});
    EXPECT_TRUE(names(source->createFeatureCursor(TileKey(1, 1, 1, fp->getProfile()))).empty()) << "missing tile";
    EXPECT_TRUE(names(source->createFeatureCursor(TileKey(0, 0, 0, fp->getProfile()))).empty()) << "below min_level";
    // Without a key the source goes through its tiles by itself, and the absent fourth tile does
    // not stop it from returning the other three points.
    EXPECT_EQ(names(source->createFeatureCursor()), (std::vector<std::string>{"ne", "nw", "sw"}));

    FeatureList list;
    // The temporary ref_ptr owns the cursor for this one statement. The features outlive it
    // because the list holds references to them.
    osg::ref_ptr<FeatureCursor>(source->createFeatureCursor(TileKey(1, 0, 1, fp->getProfile())))->fill(list);
    ASSERT_EQ(list.size(), 1u);
    // The tiling is in mercator but the features stay in degrees: y is still the -45 written to
    // the file, not a distance in metres.
    EXPECT_TRUE(list.front()->getSRS()->isGeographic());
    EXPECT_DOUBLE_EQ((*list.front()->getGeometry())[0].y(), -45);

    Config bad = conf;
    // A template without {z}, {x} and {y} would name the same file for every tile, so opening is
    // expected to fail. The rest of the config is the one that worked above.
    bad.update("url", root.toStdString() + "/tiles.json");
    EXPECT_TRUE(openSource(bad)->getStatus().isError());
}

TEST(TiledFeatureSourceTest, TFSLayerWithRowsFromTheSouth)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // The levels and the profile checked below come from this descriptor; the config gives only
    // the driver and the folder.
    ASSERT_TRUE(writeFile(root + "/tfs.xml", R"(<Layer>
  <Title>towns</Title><Abstract></Abstract>
  <FirstLevel>1</FirstLevel><MaxLevel>3</MaxLevel>
  <Extent><SRS>EPSG:4326</SRS><XMin>-180</XMin><YMin>-90</YMin><XMax>180</XMax><YMax>90</YMax></Extent>
</Layer>)"));
    // Geodetic level 1 is 4 x 2 tiles; the north row is stored as row 1.
    ASSERT_TRUE(writeFile(root + "/1/3/1.json", tileJson("north-east", 135, 45)));
    // Each column is 360 / 4 = 90 degrees wide: column 0 spans -180 to -90 and holds -135, column
    // 3 spans 90 to 180 and holds 135.
    ASSERT_TRUE(writeFile(root + "/1/0/0.json", tileJson("south-west", -135, -45)));
    Config conf("features");
    conf.add("driver", "tfs");
    // Unlike xyz, this driver is given the folder itself and no template.
    conf.add("url", root.toStdString());
    osg::ref_ptr<FeatureSource> source = openSource(conf);
    ASSERT_TRUE(source->getStatus().isOK()) << source->getStatus().toString();
    auto* tfs = dynamic_cast<Drivers::TFSFeatureSource*>(source.get());
    ASSERT_NE(tfs, nullptr);
    EXPECT_TRUE(tfs->isTFS());
    const FeatureProfile* fp = source->getFeatureProfile();
    EXPECT_EQ(fp->getFirstLevel(), 1);
    EXPECT_EQ(fp->getMaxLevel(), 3);
    ASSERT_TRUE(fp->getProfile()->isEquivalentTo(Registry::instance()->getGlobalGeodeticProfile()));
    // Keys count rows from the north and these files from the south. With 2 rows, key row 0 is
    // file row 2 - 1 - 0 = 1, so this reads 1/3/1.json; key row 1 below becomes file row 0.
    EXPECT_EQ(names(source->createFeatureCursor(TileKey(1, 3, 0, fp->getProfile()))),
              std::vector<std::string>{"north-east"});
    EXPECT_EQ(names(source->createFeatureCursor(TileKey(1, 0, 1, fp->getProfile()))),
              std::vector<std::string>{"south-west"});
    Symbology::Query query;
    // West, south, east, north: the box lies within the north-east tile and contains (135, 45),
    // while (-135, -45) is far outside it.
    query.bounds() = Bounds(100, 10, 170, 80);
    EXPECT_EQ(names(source->createFeatureCursor(query)), std::vector<std::string>{"north-east"});

    // The descriptor is now cut off in the middle while the tiles stay in place, so the error can
    // only come from reading the descriptor.
    ASSERT_TRUE(writeFile(root + "/tfs.xml", "<Layer><Extent>"));
    EXPECT_TRUE(openSource(conf)->getStatus().isError());
    Config missing = conf;
    missing.update("url", root.toStdString() + "/nowhere");
    EXPECT_TRUE(openSource(missing)->getStatus().isError());
}

TEST(TiledFeatureSourceTest, XYZTilesFromAWebServer)
{
    // Answers a single path and gives 404 for the rest, so a wrongly expanded template shows up as
    // a tile with no features. The handler captures nothing and so shares no state with the test.
    quorvia_test::LoopbackHttpServer server([](const quorvia_test::LoopbackHttpServer::Request& request) {
        quorvia_test::LoopbackHttpServer::Reply reply;
        if (request.target == "/vt/2/1/1.json") {
            reply.headers.push_back({"Content-Type", "application/geo+json"});
            reply.body = tileJson("web", -60, 30);
        } else {
            reply.status = 404;
        }
        return reply;
    });
    Config conf("features");
    conf.add("driver", "xyz");
    // For the key (2, 1, 1) the template becomes /vt/2/1/1.json, the one path the handler knows.
    conf.add("url", server.url("/vt/{z}/{x}/{y}.json"));
    osg::ref_ptr<FeatureSource> source = openSource(conf);
    ASSERT_TRUE(source->getStatus().isOK());
    const Profile* p = source->getFeatureProfile()->getProfile();
    EXPECT_EQ(names(source->createFeatureCursor(TileKey(2, 1, 1, p))), std::vector<std::string>{"web"});
    // A 404 reads as an empty tile, just like a missing file in a local folder.
    EXPECT_TRUE(names(source->createFeatureCursor(TileKey(2, 0, 0, p))).empty()) << "404";
}

} // namespace
