// The tile store drivers "tms", "xyz" and "mbtiles": stores written and read
// back, URL templates, web tiles from a loopback server.
#include "DriverFixtures.h"
#include "LoopbackHttpServer.h"

#include <osgEarth/Registry>
#include <osgEarthDrivers/mbtiles/MBTilesTileSource>
#include <osgEarthDrivers/tms/TMSTileSource>
#include <osgEarthDrivers/xyz/XYZTileSource>
#include <osgEarthUtil/MBTiles>

#include <gdal_priv.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace quorvia_test;

namespace {

// A tile whose colour tells its key: red = level * 40, green = x * 40, blue = y * 40.
osg::ref_ptr<osg::Image> keyImage(const TileKey& key, int size = 64)
{
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (int t = 0; t < size; ++t) {
        for (int s = 0; s < size; ++s) {
            unsigned char* p = image->data(s, t);
            // A channel holds key numbers up to 6 (6 * 40 = 240). From 7 on, 280 would wrap to 24
            // while expectKeyImage still compares with 280, so keep test keys at or below 6.
            p[0] = static_cast<unsigned char>(key.getLOD() * 40);
            p[1] = static_cast<unsigned char>(key.getTileX() * 40);
            p[2] = static_cast<unsigned char>(key.getTileY() * 40);
            // Row 0 of an osg::Image is the south edge. The two alpha values mark which half is
            // which, so a tile flipped on its way through a store shows up even though its colour
            // is uniform.
            p[3] = t < size / 2 ? 255 : 128; // the south half opaque
        }
    }
    return image;
}

// Checks an image against the colours keyImage gives the same key: one pixel near the south edge
// for colour and opaque alpha, one near the north edge for the half-transparent rows. The colours
// must match exactly, so the store under test has to use a lossless format. A null image ends only
// this function; the caller's loop goes on to the next key.
void expectKeyImage(const osg::Image* image, const TileKey& key)
{
    ASSERT_NE(image, nullptr) << key.str();
    const Rgba south = pixel(image, 5, 5);
    EXPECT_EQ(south.r, static_cast<int>(key.getLOD() * 40)) << key.str();
    EXPECT_EQ(south.g, static_cast<int>(key.getTileX() * 40)) << key.str();
    EXPECT_EQ(south.b, static_cast<int>(key.getTileY() * 40)) << key.str();
    EXPECT_EQ(south.a, 255) << key.str();
    EXPECT_EQ(pixel(image, 5, image->t() - 5).a, 128) << key.str() << ": rows upside down";
}

// Lists every key level by level, then row by row from the north. The profile decides the grid:
// levels 0 and 1 give 2 + 8 = 10 keys in global-geodetic, but 1 + 4 = 5 in spherical Mercator.
std::vector<TileKey> keysUpTo(const Profile* profile, unsigned maxLevel)
{
    std::vector<TileKey> keys;
    for (unsigned lod = 0; lod <= maxLevel; ++lod) {
        unsigned w = 0, h = 0;
        profile->getNumTiles(lod, w, h);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                keys.emplace_back(lod, x, y, profile);
    }
    return keys;
}

// Creates the store of conf in the named profile and writes every tile of
// levels 0 and 1 (keyImage); the writer stays open.
void writeLevels(Config conf, const char* profileName, osg::ref_ptr<TileSource>& writer, std::vector<TileKey>& keys)
{
    // conf is a copy, so the profile added here does not reach the caller's settings. The results
    // go out through references because ASSERT macros need a void function; callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE to stop when it fails.
    Config profile("profile");
    profile.setValue(profileName);
    conf.add(profile);
    writer = openSource(conf, TileSource::MODE_WRITE | TileSource::MODE_CREATE);
    ASSERT_TRUE(writer->isOK()) << writer->getStatus().toString();
    // The keys come from the profile the opened store reports, not from profileName, so they fit
    // the grid the driver really uses.
    keys = keysUpTo(writer->getProfile(), 1);
    for (const TileKey& key : keys)
        ASSERT_TRUE(writer->storeImage(key, keyImage(key).get())) << key.str();
}

TEST(TMSTileSourceTest, StoreWrittenThenReadBackWithRowsFromTheSouth)
{
    QTemporaryDir dir;
    const std::string store = dir.filePath("store").toStdString();
    for (const char* profileName : {"global-geodetic", "spherical-mercator"}) {
        const std::string folder = store + "/" + profileName;
        Config conf("image");
        conf.add("driver", "tms");
        conf.add("url", folder);
        conf.add("format", "png");
        conf.add("max_data_level", 1);
        osg::ref_ptr<TileSource> writer;
        std::vector<TileKey> keys;
        ASSERT_NO_FATAL_FAILURE(writeLevels(conf, profileName, writer, keys));
        ASSERT_TRUE(QFile::exists(QString::fromStdString(folder + "/tms.xml")));

        // Level 1, row 0 (north) is stored as the highest row from the south.
        unsigned w = 0, h = 0;
        writer->getProfile()->getNumTiles(1, w, h);
        // Both profiles have h = 2 rows at level 1, so the north-west tile (1, 0, 0) must lie in
        // 1/0/1.png. A round trip alone could not show this: a writer and reader that both skipped
        // the flip would still agree.
        EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/1/0/" + std::to_string(h - 1) + ".png")));

        // Read through the tile map alone: no profile in the options.
        Config readConf("image");
        readConf.add("driver", "tms");
        readConf.add("url", folder + "/tms.xml");
        osg::ref_ptr<TileSource> reader = openSource(readConf);
        ASSERT_TRUE(reader->isOK()) << reader->getStatus().toString();
        EXPECT_TRUE(reader->getProfile()->isEquivalentTo(writer->getProfile())) << profileName;
        for (const TileKey& written : keys) {
            // The written keys carry the writer's profile. The same level, column and row are
            // rebuilt on the reader's profile, which was just checked to be equivalent.
            const TileKey key(written.getLOD(), written.getTileX(), written.getTileY(), reader->getProfile());
            osg::ref_ptr<osg::Image> image = reader->createImage(key);
            expectKeyImage(image.get(), key);
        }
        EXPECT_FALSE(reader->storeImage(keys.front(), keyImage(keys.front()).get())) << "read-only";
        // Level 2 was never written, so a tile there must come back as null.
        EXPECT_EQ(reader->createImage(TileKey(2, 0, 0, reader->getProfile())), nullptr);
    }
}

TEST(TMSTileSourceTest, GoogleTypeAndBrokenTileMaps)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    Config conf("image");
    conf.add("driver", "tms");
    conf.add("url", folder);
    // With this type the row number goes into the path as it is: key (1, 3, 0) lands in 1/3/0.png,
    // where the flipped numbering of the test above would give 1/3/1.png.
    conf.add("tms_type", "google");
    osg::ref_ptr<TileSource> writer = openSource(conf, TileSource::MODE_WRITE | TileSource::MODE_CREATE);
    ASSERT_TRUE(writer->isOK());
    // Column 3 needs four columns at level 1. The settings name no profile, so the test relies on
    // the writer's default having them; spherical Mercator has only two.
    const TileKey key(1, 3, 0, writer->getProfile());
    ASSERT_TRUE(writer->storeImage(key, keyImage(key).get()));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/1/3/0.png")));

    // The three texts fail in different ways: an element never closed, well-formed XML with the
    // wrong root, and no XML at all. The tile written above stays in the folder, so it must not
    // rescue a source whose tile map is broken.
    for (const char* text : {"<TileMap><SRS>EPSG:4326</SRS>", "<Other/>", "not xml at all"}) {
        QFile f(QString::fromStdString(folder + "/tms.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // Closing flushes the text to disk before the reader opens the same path.
        f.close();
        Config readConf("image");
        readConf.add("driver", "tms");
        readConf.add("url", folder);
        osg::ref_ptr<TileSource> reader = openSource(readConf);
        EXPECT_TRUE(reader->getStatus().isError()) << text;
    }
    Config missing("image");
    missing.add("driver", "tms");
    missing.add("url", folder + "/nowhere");
    EXPECT_TRUE(openSource(missing)->getStatus().isError());
}

TEST(XYZTileSourceTest, LocalFolderWithTemplateAndInvertedRows)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const Profile* merc = Registry::instance()->getSphericalMercatorProfile();
    // Spherical Mercator has 2^level rows, so at level 1 the file number is 2 - 1 - row: north row
    // 0 becomes 1.png and row 1 becomes 0.png. Level 0 has the single file 0.png.
    for (const TileKey& key : keysUpTo(merc, 1)) {
        // QImage::save creates no folders, so the level and column folders have to exist first.
        // mkpath also accepts a path that is already there, as happens for the second row of a
        // column.
        QDir().mkpath(
            QString::fromStdString(root + "/" + std::to_string(key.getLOD()) + "/" + std::to_string(key.getTileX())));
        // Stored with rows from the south.
        const unsigned y = (1u << key.getLOD()) - 1 - key.getTileY();
        QImage image(32, 32, QImage::Format_RGB32);
        // The fill uses keyImage's colour rule with the key's own row, not the file's number.
        // Without invert_y the level 1 rows would come back swapped and the blue check would see 0
        // for 40.
        image.fill(QColor(key.getLOD() * 40, key.getTileX() * 40, key.getTileY() * 40));
        ASSERT_TRUE(
            image.save(QString::fromStdString(root + "/" + std::to_string(key.getLOD()) + "/" +
                                              std::to_string(key.getTileX()) + "/" + std::to_string(y) + ".png")));
    }
    Config conf("image");
    conf.add("driver", "xyz");
    conf.add("url", root + "/{z}/{x}/{y}.png");
    conf.add("invert_y", true);
    osg::ref_ptr<TileSource> source = openSource(conf);
    ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
    EXPECT_TRUE(source->getProfile()->isEquivalentTo(merc));
    for (const TileKey& key : keysUpTo(source->getProfile(), 1)) {
        osg::ref_ptr<osg::Image> image = source->createImage(key);
        ASSERT_TRUE(image.valid()) << key.str();
        const Rgba p = pixel(image.get(), 3, 3);
        EXPECT_EQ(p.r, static_cast<int>(key.getLOD() * 40)) << key.str();
        EXPECT_EQ(p.g, static_cast<int>(key.getTileX() * 40)) << key.str();
        EXPECT_EQ(p.b, static_cast<int>(key.getTileY() * 40)) << key.str();
    }
    EXPECT_EQ(source->createImage(TileKey(2, 0, 0, source->getProfile())), nullptr) << "missing file";

    Config bad("image");
    bad.add("driver", "xyz");
    // A template without {z}, {x} and {y} would name one file for every tile, so the source must
    // report an error.
    bad.add("url", root + "/tiles.png");
    EXPECT_TRUE(openSource(bad)->getStatus().isError());
}

TEST(XYZTileSourceTest, SubdomainsAndRowsInTheAddress)
{
    Config conf("image");
    conf.add("driver", "xyz");
    conf.add("url", "http://[abc].tiles.example/{z}/{x}/{y}.png");
    osg::ref_ptr<TileSource> source = openSource(conf);
    ASSERT_TRUE(source->isOK());
    // getTileLocation is called on the driver's own class, hence the cast. The test only builds
    // addresses and requests no tile from these hosts.
    auto* xyz = dynamic_cast<Drivers::XYZTileSource*>(source.get());
    ASSERT_NE(xyz, nullptr);
    std::set<std::string> hosts;
    for (const TileKey& key : keysUpTo(source->getProfile(), 2)) {
        const std::string url = xyz->getTileLocation(key);
        EXPECT_EQ(url.find('['), std::string::npos) << url;
        hosts.insert(url.substr(0, url.find(".tiles")));
    }
    // Comparing whole sets demands that each of the three letters is used at least once over the
    // 21 keys of levels 0 to 2, and that no other host appears.
    EXPECT_EQ(hosts, (std::set<std::string>{"http://a", "http://b", "http://c"}));
    EXPECT_EQ(xyz->getTileLocation(TileKey(2, 3, 1, source->getProfile())).substr(23), "2/3/1.png");
}

TEST(XYZTileSourceTest, WebTilesAndTerrainRgbHeights)
{
    // Terrain-RGB: height = -10000 + (R * 65536 + G * 256 + B) * 0.1; 100 m is (1, 138, 136).
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        LoopbackHttpServer::Reply reply;
        if (request.target == "/tiles/1/1/0.png") {
            reply.headers.push_back({"Content-Type", "image/png"});
            // (1, 138, 136) is 65536 + 35328 + 136 = 101000 steps of 0.1 m, which is 10100 - 10000
            // = 100 m.
            reply.body = quorvia_test::pngOf(QColor(1, 138, 136), 16, 16).toStdString();
        } else {
            reply.status = 404;
            reply.body = "no such tile";
        }
        return reply;
    });
    ASSERT_TRUE(server.isListening());
    Config conf("elevation");
    conf.add("driver", "xyz");
    conf.add("url", server.url("/tiles/{z}/{x}/{y}.png"));
    conf.add("elevation_encoding", "mapbox");
    osg::ref_ptr<TileSource> source = openSource(conf);
    ASSERT_TRUE(source->isOK());
    const TileKey key(1, 1, 0, source->getProfile());
    osg::ref_ptr<osg::Image> image = source->createImage(key);
    ASSERT_TRUE(image.valid());
    // createImage hands out the encoded colours as they are; only createHeightField turns them
    // into metres.
    EXPECT_EQ(pixel(image.get(), 2, 2).g, 138);
    osg::ref_ptr<osg::HeightField> hf = source->createHeightField(key);
    ASSERT_TRUE(hf.valid());
    // The tolerance is a tenth of one encoding step, so a height off by a single blue value (100.1
    // m) fails.
    EXPECT_NEAR(hf->getHeight(3, 3), 100.0, 0.01);
    // The 404 reply has a body too, and it must not be taken for a tile.
    EXPECT_EQ(source->createImage(TileKey(1, 0, 0, source->getProfile())), nullptr) << "404";
    EXPECT_EQ(source->createHeightField(TileKey(1, 0, 0, source->getProfile())), nullptr) << "404";
}

TEST(MBTilesTileSourceTest, StoreWrittenThenReadBack)
{
    QTemporaryDir dir;
    for (const char* profileName : {"global-geodetic", "spherical-mercator"}) {
        const std::string path = dir.filePath(QString(profileName) + ".mbtiles").toStdString();
        Config conf("image");
        conf.add("name", "world");
        conf.add("driver", "mbtiles");
        conf.add("filename", path);
        conf.add("format", "png");
        osg::ref_ptr<TileSource> writer;
        std::vector<TileKey> keys;
        ASSERT_NO_FATAL_FAILURE(writeLevels(conf, profileName, writer, keys));
        // The checks below open the file anew, so the writer must be released before them.
        writer = nullptr; // commits

        {
            // The enclosing block closes this handle before GDAL and the reader open the same
            // file.
            Util::MBTiles store(path, Util::MBTiles::MODE_READ);
            ASSERT_TRUE(store.isOpen());
            EXPECT_EQ(store.getMetaData("format"), "png");
            EXPECT_EQ(store.getMetaData("profile"), profileName);
            // No zoom levels were given in conf, so both values must follow from the tiles stored.
            EXPECT_EQ(store.getMetaData("minzoom"), "0");
            EXPECT_EQ(store.getMetaData("maxzoom"), "1");
            EXPECT_EQ(store.getKeys().size(), keys.size());
        }

        if (std::string(profileName) == "spherical-mercator") {
            // GDAL's own MBTiles driver reads the store: level 1 is 2 x 2 tiles of 64 pixels.
            GDALAllRegister();
            GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
            ASSERT_NE(ds, nullptr);
            EXPECT_EQ(ds->GetRasterXSize(), 128);
            EXPECT_EQ(ds->GetRasterYSize(), 128);
            unsigned char red = 0, blueNorth = 0, blueSouth = 0;
            ASSERT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Read, 10, 10, 1, 1, &red, 1, 1, GDT_Byte, 0, 0), CE_None);
            ASSERT_EQ(ds->GetRasterBand(3)->RasterIO(GF_Read, 10, 10, 1, 1, &blueNorth, 1, 1, GDT_Byte, 0, 0), CE_None);
            ASSERT_EQ(ds->GetRasterBand(3)->RasterIO(GF_Read, 10, 100, 1, 1, &blueSouth, 1, 1, GDT_Byte, 0, 0),
                      CE_None);
            EXPECT_EQ(red, 40);
            EXPECT_EQ(blueNorth, 0) << "row 0 of the engine is the north row";
            EXPECT_EQ(blueSouth, 40);
            GDALClose(ds);
        }

        Config readConf("image");
        readConf.add("driver", "mbtiles");
        readConf.add("filename", path);
        readConf.add("compute_levels", true);
        osg::ref_ptr<TileSource> reader = openSource(readConf);
        ASSERT_TRUE(reader->isOK()) << reader->getStatus().toString();
        EXPECT_TRUE(reader->getProfile()->isEquivalentTo(Profile::createNamed(profileName)));
        // This must be fatal, because the next line reads element 0. readConf names no levels, so
        // the top level of 1 has to come from the store.
        ASSERT_EQ(reader->getDataExtents().size(), 1u);
        EXPECT_EQ(reader->getDataExtents()[0].maxLevel().get(), 1u);
        for (const TileKey& written : keys) {
            const TileKey key(written.getLOD(), written.getTileX(), written.getTileY(), reader->getProfile());
            osg::ref_ptr<osg::Image> image = reader->createImage(key);
            expectKeyImage(image.get(), key);
        }
        EXPECT_FALSE(reader->hasData(TileKey(2, 0, 0, reader->getProfile())));
        EXPECT_FALSE(reader->storeImage(keys.front(), keyImage(keys.front()).get())) << "read-only";
    }

    // Opened without MODE_CREATE, a file that does not exist must give an error.
    Config missing("image");
    missing.add("driver", "mbtiles");
    missing.add("filename", dir.filePath("none.mbtiles").toStdString());
    EXPECT_TRUE(openSource(missing)->getStatus().isError());
}

} // namespace

TEST(TMSTileSourceTest, TileMapsAskingForTooManyTilesAreRefused)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // A units-per-pixel of 1e-300 over a whole-world box: 3.9e303 tiles.
    const char* texts[] = {
        "<TileMap><SRS>EPSG:4326</SRS><BoundingBox minx=\"-180\" miny=\"-90\" maxx=\"180\" maxy=\"90\"/>"
        "<TileFormat width=\"256\" extension=\"png\"/><TileSets profile=\"local\">"
        "<TileSet href=\"0\" units-per-pixel=\"1e-300\" order=\"0\"/></TileSets></TileMap>",
        "<TileMap><SRS>EPSG:4326</SRS><BoundingBox minx=\"-180\" miny=\"-90\" maxx=\"180\" maxy=\"90\"/>"
        "<TileFormat width=\"256\" extension=\"png\"/><TileSets profile=\"local\">"
        "<TileSet href=\"0\" units-per-pixel=\"0.0001\" order=\"0\"/></TileSets></TileMap>",
    };
    // The first text asks for some 1e300 columns, more than any integer type holds. The second has
    // tiles 256 * 0.0001 = 0.0256 degrees wide, about 14,063 columns; with square tiles that makes
    // some 99 million, which fits in 32 bits, so a check for overflow alone would let it through.
    for (const char* text : texts) {
        QFile f(QString::fromStdString(folder + "/tms.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        Config conf("image");
        conf.add("driver", "tms");
        conf.add("url", folder);
        osg::ref_ptr<TileSource> reader = openSource(conf);
        ASSERT_TRUE(reader->getStatus().isError());
        // The message is checked as well, so that a refusal for another reason, such as a parse
        // error, does not pass for the tile count limit.
        EXPECT_NE(reader->getStatus().message().find("tiles at level 0"), std::string::npos)
            << reader->getStatus().message();
    }
}
