// TMS tile maps, TFS layer documents and the TFS packager, each read back
// through the engine's "tms" and "tfs" drivers.
#include <osgEarth/Registry>
#include <osgEarth/TileSource>
#include <osgEarthDrivers/feature_ogr/OGRFeatureOptions>
#include <osgEarthFeatures/FeatureCursor>
#include <osgEarthFeatures/FeatureSource>
#include <osgEarthUtil/TFS>
#include <osgEarthUtil/TFSPackager>
#include <osgEarthUtil/TMS>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace osgEarth;
using namespace osgEarth::Util;

namespace {

// Writes tile maps, feature layer documents and packaged features, then reads them back through
// the library's own readers, the engine's drivers, or both. The two open functions describe a
// source by driver name and URL only, so whatever else a test finds in it, such as profile or
// levels, was taken from the written document. They return a source that failed to open as well,
// so a test looks at its status before using it. Tests that write files do so in a temporary
// folder of their own, which goes away at the end of the test.
osg::ref_ptr<TileSource> openTms(const std::string& url)
{
    Config conf;
    conf.set("driver", "tms");
    conf.set("url", url);
    osg::ref_ptr<TileSource> source = TileSourceFactory::create(TileSourceOptions(ConfigOptions(conf)));
    if (source.valid())
        source->open();
    return source;
}

// If the factory makes no source, the null pointer is handed on unopened.
osg::ref_ptr<Features::FeatureSource> openFeatures(const std::string& driver, const std::string& url)
{
    Config conf;
    conf.set("driver", driver);
    conf.set("url", url);
    osg::ref_ptr<Features::FeatureSource> source =
        Features::FeatureSourceFactory::create(Features::FeatureSourceOptions(ConfigOptions(conf)));
    if (source.valid())
        source->open();
    return source;
}

// Returns void because ASSERT_TRUE leaves a function by a plain return; a failure ends this
// function, not the test that called it. The folders are made first, as QFile does not create
// them, and the file is closed on return, so the caller can read it at once.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Paths are relative to the root and sorted by the set, so a whole folder tree can be compared
// with a literal list, in whatever order the iterator visits it.
std::set<QString> filesBelow(const QString& root)
{
    std::set<QString> out;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.insert(QDir(root).relativeFilePath(it.next()));
    return out;
}

// Two points near (101, 21), a polygon over (100..116, 20..36) and a point
// at (119, 39); attributes name and rank.
QByteArray fourFeatures()
{
    // By rank the order is b, c, a, d, unlike the order in the text, so a sorted reading can be
    // told from an unsorted one.
    return R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"name":"a","rank":3},"geometry":{"type":"Point","coordinates":[101,21]}},
{"type":"Feature","properties":{"name":"b","rank":1},"geometry":{"type":"Point","coordinates":[101.5,21.5]}},
{"type":"Feature","properties":{"name":"c","rank":2},"geometry":{"type":"Polygon","coordinates":[[[100,20],[116,20],[116,36],[100,36],[100,20]]]}},
{"type":"Feature","properties":{"name":"d","rank":4},"geometry":{"type":"Point","coordinates":[119,39]}}]})";
}

} // namespace

TEST(TileMapTest, TileMapsOverNamedAndLocalProfilesReadBackThroughTheTmsDriver)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        osg::ref_ptr<const Profile> profile;
        const char* type;
    } cases[] = {
        {"geodetic", Registry::instance()->getGlobalGeodeticProfile(), "global-geodetic"},
        {"mercator", Registry::instance()->getSphericalMercatorProfile(), "global-mercator"},
        {"local", Profile::create("wgs84", 100, 20, 120, 40, "", 1, 1), "local"},
    };
    for (const Case& c : cases) {
        osg::ref_ptr<TMS::TileMap> map = TMS::TileMap::create("", c.profile.get(), "jpg", 256, 256);
        ASSERT_TRUE(map.valid());
        map->title = "default";
        map->format.mimeType = TMS::TileMap::mimeTypeForExtension("jpg");
        // 23 tile sets are the levels 0 to 22, hence the highest level of 22 expected from the
        // driver below.
        map->generateTileSets(23);
        EXPECT_EQ(map->profileType, c.type);
        EXPECT_EQ(map->tileSets.size(), 23u);
        const std::string path = dir.filePath(c.name).toStdString() + "/tms.xml";
        // The folder named after the case does not exist yet, so the writer has to create it.
        ASSERT_TRUE(TMS::TileMapReaderWriter::write(map.get(), path));

        osg::ref_ptr<TMS::TileMap> back = TMS::TileMapReaderWriter::read(path);
        ASSERT_TRUE(back.valid());
        EXPECT_EQ(back->title, "default");
        EXPECT_EQ(back->format.mimeType, "image/jpeg");
        EXPECT_EQ(back->format.extension, "jpg");
        EXPECT_EQ(back->tileSets.size(), 23u);
        // Equal to within a few units in the last place, which needs the resolution to be written
        // with nearly all its digits.
        EXPECT_DOUBLE_EQ(back->tileSets[3].unitsPerPixel, map->tileSets[3].unitsPerPixel);

        osg::ref_ptr<TileSource> source = openTms(path);
        ASSERT_TRUE(source->isOK()) << c.name << ": " << source->getStatus().toString();
        EXPECT_TRUE(source->getProfile()->isEquivalentTo(c.profile.get())) << c.name;
        ASSERT_EQ(source->getDataExtents().size(), 1u);
        EXPECT_EQ(source->getDataExtents()[0].maxLevel().get(), 22u);
    }
}

TEST(TileMapTest, MarkupInTextsAndAttributesReadsBackAsWritten)
{
    osg::ref_ptr<TMS::TileMap> map =
        TMS::TileMap::create("", Registry::instance()->getGlobalGeodeticProfile(), "png", 256, 256);
    ASSERT_TRUE(map.valid());
    // Quotes, angle brackets and the ampersand have to be escaped on writing and restored on
    // reading, both in element text and in the href attribute. The line break in the abstract has
    // to come through as well.
    map->title = "a <\"b\"> & c";
    map->abstractText = "line one\nline two";
    map->generateTileSets(2);
    map->tileSets[0].href = "say \"0\" & <go>";
    std::ostringstream out;
    TMS::TileMapReaderWriter::write(map.get(), out);
    std::istringstream in(out.str());
    osg::ref_ptr<TMS::TileMap> back = TMS::TileMapReaderWriter::read(in);
    ASSERT_TRUE(back.valid()) << out.str();
    EXPECT_EQ(back->title, map->title);
    EXPECT_EQ(back->abstractText, map->abstractText);
    ASSERT_EQ(back->tileSets.size(), 2u);
    EXPECT_EQ(back->tileSets[0].href, map->tileSets[0].href);
}

TEST(TileMapTest, MimeTypesOfTheCommonExtensions)
{
    // Upper case is treated like lower case. An extension without an entry, and an empty one, give
    // an empty text and not some default type.
    const std::pair<const char*, const char*> cases[] = {
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"JPEG", "image/jpeg"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"dds", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMS::TileMap::mimeTypeForExtension(c.first), c.second) << c.first;
}

TEST(TFSLayerTest, LayerDocumentsReadBackThroughTheReaderAndTheTfsDriver)
{
    QTemporaryDir dir;
    TFSLayer layer;
    layer.setTitle("default");
    layer.setAbstract("a & b");
    layer.setFirstLevel(2);
    layer.setMaxLevel(7);
    layer.setExtent(GeoExtent(SpatialReference::create("wgs84"), 100, 20, 120, 40));
    layer.setSRS(SpatialReference::create("wgs84"));
    const std::string path = dir.filePath("tfs.xml").toStdString();
    ASSERT_TRUE(TFSReaderWriter::write(layer, path));

    TFSLayer back;
    ASSERT_TRUE(TFSReaderWriter::read(URI(path), nullptr, back));
    EXPECT_EQ(back.getTitle(), "default");
    EXPECT_EQ(back.getAbstract(), "a & b");
    EXPECT_EQ(back.getFirstLevel(), 2u);
    EXPECT_EQ(back.getMaxLevel(), 7u);
    ASSERT_TRUE(back.getExtent().isValid());
    EXPECT_DOUBLE_EQ(back.getExtent().xMin(), 100);
    EXPECT_DOUBLE_EQ(back.getExtent().yMax(), 40);
    ASSERT_TRUE(back.getSRS());
    EXPECT_TRUE(back.getSRS()->isGeographic());

    osg::ref_ptr<Features::FeatureSource> tfs = openFeatures("tfs", path);
    ASSERT_TRUE(tfs->getStatus().isOK()) << tfs->getStatus().toString();
    // The options held only the driver and the path, so the levels 2 and 7 can only come from the
    // document.
    EXPECT_EQ(tfs->getFeatureProfile()->getFirstLevel(), 2);
    EXPECT_EQ(tfs->getFeatureProfile()->getMaxLevel(), 7);

    // Unreadable documents leave the layer as it was.
    TFSLayer untouched;
    untouched.setTitle("kept");
    EXPECT_FALSE(TFSReaderWriter::read(URI(dir.filePath("none.xml").toStdString()), nullptr, untouched));
    // The title is complete but its Layer is never closed. A reader that filled the layer while
    // still parsing would leave "x" in it.
    writeText(dir.filePath("bad.xml"), "<Layer><Title>x</Title>");
    EXPECT_FALSE(TFSReaderWriter::read(URI(dir.filePath("bad.xml").toStdString()), nullptr, untouched));
    EXPECT_EQ(untouched.getTitle(), "kept");
}

TEST(TFSPackagerTest, FeaturesSpreadOverTheLevelsAndReadBackThroughTheTfsDriver)
{
    QTemporaryDir dir;
    writeText(dir.filePath("points.geojson"), fourFeatures());
    osg::ref_ptr<Features::FeatureSource> ogr = openFeatures("ogr", dir.filePath("points.geojson").toStdString());
    ASSERT_TRUE(ogr->getStatus().isOK()) << ogr->getStatus().toString();

    // Preserve: one feature per level-0 tile at most, sorted by rank.
    TFSPackager packager;
    packager.setFirstLevel(0);
    packager.setMaxLevel(1);
    // With room for one feature, level 0 keeps b, the first by rank, and hands c, a and d down.
    // Level 1 is the last level and takes all that is left, so c and a share one tile there in
    // spite of the limit.
    packager.setMaxFeatures(1);
    Symbology::Query query;
    query.orderby() = "rank ASC";
    packager.setQuery(query);
    // One root tile of 20 by 20 degrees; the level-1 tiles meet at longitude 110 and latitude 30.
    packager.setLod0Extent(GeoExtent(SpatialReference::create("wgs84"), 100, 20, 120, 40));
    const std::string out = dir.filePath("out").toStdString();
    ASSERT_TRUE(packager.package(ogr.get(), out + "/", "default", ""));
    EXPECT_EQ(filesBelow(dir.filePath("out")),
              (std::set<QString>{"tfs.xml", "0/0/0.json", "1/0/0.json", "1/1/1.json"}));

    // The driver is given the folder here, not the path of tfs.xml as in the layer test.
    osg::ref_ptr<Features::FeatureSource> tfs = openFeatures("tfs", out);
    ASSERT_TRUE(tfs->getStatus().isOK()) << tfs->getStatus().toString();
    const Profile* profile = tfs->getFeatureProfile()->getProfile();
    // File names count rows from the south, tile keys from the north. At level 1, with two rows,
    // 1/0/0.json is therefore key (1, 0, 1), and 1/1/1.json is key (1, 1, 0).
    auto names = [&](unsigned lod, unsigned x, unsigned yFromNorth) {
        std::vector<std::string> out;
        osg::ref_ptr<Features::FeatureCursor> cursor = tfs->createFeatureCursor(TileKey(lod, x, yFromNorth, profile));
        while (cursor.valid() && cursor->hasMore())
            out.push_back(cursor->nextFeature()->getString("name"));
        return out;
    };
    EXPECT_EQ(names(0, 0, 0), (std::vector<std::string>{"b"})) << "the lowest rank stays at level 0";
    EXPECT_EQ(names(1, 0, 1), (std::vector<std::string>{"c", "a"})) << "the last level keeps the rest";
    EXPECT_EQ(names(1, 1, 0), (std::vector<std::string>{"d"}));

    // Crop: the polygon is cut into every level-1 tile it meets.
    TFSPackager crop = packager;
    // The copy brings levels, query and extent along, so the method is the only difference from
    // the run above.
    crop.setMethod(TFSPackager::METHOD_CROP);
    crop.setMaxFeatures(1);
    ASSERT_TRUE(crop.package(ogr.get(), dir.filePath("crop").toStdString(), "default", ""));
    const std::set<QString> cropped = filesBelow(dir.filePath("crop"));
    EXPECT_TRUE(cropped.count("1/1/1.json") && cropped.count("1/0/1.json") && cropped.count("1/1/0.json"))
        << "the polygon meets every quarter";
    osg::ref_ptr<Features::FeatureSource> back = openFeatures("tfs", dir.filePath("crop").toStdString());
    // This key is the north-east quarter, 110..120 by 30..40. The polygon ends at 116 and 36, so
    // its piece spans 110..116 by 30..36. It comes before d, which lies in the same quarter,
    // because its rank is 2 and that of d is 4.
    osg::ref_ptr<Features::FeatureCursor> cursor =
        back->createFeatureCursor(TileKey(1, 1, 0, back->getFeatureProfile()->getProfile()));
    ASSERT_TRUE(cursor.valid() && cursor->hasMore());
    osg::ref_ptr<Features::Feature> piece = cursor->nextFeature();
    const GeoExtent e = piece->getExtent();
    EXPECT_NEAR(e.xMin(), 110, 1e-9);
    EXPECT_NEAR(e.yMin(), 30, 1e-9);
    EXPECT_NEAR(e.xMax(), 116, 1e-9);
    EXPECT_EQ(piece->getString("name"), "c");

    // A cancelled packaging stops.
    osg::ref_ptr<ProgressCallback> progress = new ProgressCallback;
    // Cancelled before the packaging starts, so the result does not depend on timing.
    progress->cancel();
    TFSPackager stopped = packager;
    stopped.setProgressCallback(progress.get());
    EXPECT_FALSE(stopped.package(ogr.get(), dir.filePath("stopped").toStdString(), "default", ""));
}
