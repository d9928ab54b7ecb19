// The "debug", "colorramp", "wms" and "arcgis" drivers, and the drivers that
// are accepted in documents but not served.
#include "DriverFixtures.h"
#include "LoopbackHttpServer.h"

#include <osgEarth/ImageLayer>
#include <osgEarthDrivers/arcgis/ArcGISTileSource>
#include <osgEarthDrivers/colorramp/ColorRampTileSource>
#include <osgEarthDrivers/debug/DebugTileSource>
#include <osgEarthDrivers/unsupported/UnsupportedTileSource>
#include <osgEarthDrivers/wms/WMSTileSource>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Drivers;
using namespace quorvia_test;

namespace {

// Opens drivers that draw, colour or download their tiles and checks the pixels, the request URLs
// or the error status they give. Each test fills a Config and opens it through openSource, or
// through an ImageLayer for the drivers that are not served. The web tests run against a loopback
// server that records its requests, so one tile can be checked both as an image and as the URL
// that fetched it. Variants mostly start from a copy of the working Config with one setting
// changed, so a failure points to that setting.
TEST(DebugTileSourceTest, OutlineAndLabel)
{
    Config conf("image");
    conf.add("driver", "debug");
    conf.add("color", "#ff0000");
    osg::ref_ptr<TileSource> source = openSource(conf);
    ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
    const TileKey key(3, 5, 2, source->getProfile());
    osg::ref_ptr<osg::Image> image = source->createImage(key);
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image->s(), 256);
    // Samples the bottom row and the right column, corners included, where the outline must be
    // opaque.
    for (int i : {0, 1, 128, 254, 255}) {
        const Rgba edge = pixel(image.get(), i, 0);
        EXPECT_EQ(edge.r, 255);
        EXPECT_EQ(edge.a, 255);
        EXPECT_EQ(pixel(image.get(), 255, i).a, 255);
    }
    EXPECT_EQ(pixel(image.get(), 20, 20).a, 0) << "inside is transparent";
    // Counts opaque pixels in the middle of the tile, clear of the outline. The count only has to
    // pass 100 because the exact shape of the digits depends on the font.
    int labelPixels = 0;
    for (int t = 100; t < 156; ++t)
        for (int s = 10; s < 246; ++s)
            labelPixels += pixel(image.get(), s, t).a == 255;
    EXPECT_GT(labelPixels, 100);

    auto* debug = dynamic_cast<DebugTileSource*>(source.get());
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->getLabel(key), "3/5/2");
    // Inverted rows count from the south. Level 3 has 8 rows, so row 2 becomes 8 - 1 - 2 = 5 in
    // the label.
    conf.add("inverty", true);
    osg::ref_ptr<TileSource> inverted = openSource(conf);
    EXPECT_EQ(dynamic_cast<DebugTileSource*>(inverted.get())->getLabel(TileKey(3, 5, 2, inverted->getProfile())),
              "3/5/5");

    Config bad("image");
    bad.add("driver", "debug");
    bad.add("color", "not a colour");
    EXPECT_TRUE(openSource(bad)->getStatus().isError());
}

TEST(ColorRampTileSourceTest, RampFileReading)
{
    // A tab after the first field, a line of four fields that ends the reading.
    const std::string text = "-10888 0\t1 255 255\n0 255 210 0 255\r\n15.5  214 214 64 255\n0 0 0 255\n99 1 2 3 4\n";
    const std::vector<ColorRampTileSource::Stop> stops = ColorRampTileSource::readRamp(text);
    // Three stops and not four: the last line is well formed, but it comes after the line that
    // ended the reading. The second line also shows that a carriage return is accepted.
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_DOUBLE_EQ(stops[0].height, -10888);
    EXPECT_EQ(stops[0].rgba[1], 1);
    EXPECT_EQ(stops[0].rgba[2], 255);
    EXPECT_DOUBLE_EQ(stops[2].height, 15.5);
    EXPECT_EQ(stops[2].rgba[0], 214);

    // Unsorted stops are sorted; equal heights keep file order and step.
    const auto ramp = ColorRampTileSource::readRamp("100 200 0 0 255\n0 0 0 0 255\n0 0 0 100 255\n");
    ASSERT_EQ(ramp.size(), 3u);
    struct Case
    {
        double h;
        int r, b;
    } cases[] = {{-5, 0, 0}, {0, 0, 100}, {50, 100, 50}, {100, 200, 0}, {1000, 200, 0}};
    for (const Case& c : cases) {
        unsigned char out[4];
        ColorRampTileSource::colorAt(ramp, c.h, out);
        EXPECT_EQ(out[0], c.r) << c.h;
        EXPECT_EQ(out[2], c.b) << c.h;
        EXPECT_EQ(out[3], 255) << c.h;
    }
    EXPECT_TRUE(ColorRampTileSource::readRamp("").empty());
}

TEST(ColorRampTileSourceTest, ColoursAnElevationLayer)
{
    QTemporaryDir dir;
    const std::string dem = dir.filePath("dem.tif").toStdString();
    const float noData = -9999.0f;
    // Heights 0 m in the west hemisphere, 1000 m in the east, none in the far south-east.
    ASSERT_TRUE(writeHeightTiff(
        dem, 64, 32, -180, -90, 180, 90,
        [](double lon, double lat) { return lon < 0 ? 0.0f : (lat < -45 ? -9999.0f : 1000.0f); }, &noData));
    const QString ramp = dir.filePath("ramp.clr");
    QFile f(ramp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Blue at 0 and red at 2000, so 1000 lies halfway and both channels come to 127.5, expected
    // below as 128.
    f.write("0 0 0 255 255\n2000 255 0 0 255\n");
    f.close();

    Config conf("image");
    conf.add("driver", "colorramp");
    conf.add("ramp", ramp.toStdString());
    Config elevation("elevation");
    elevation.add("driver", "gdal");
    elevation.add("url", dem);
    elevation.add("interpolation", "nearest");
    // The image takes its size from the elevation tile: 33 posts give 33 pixels, 180 / 32 = 5.625
    // degrees apart. Row 24 is therefore latitude 45, and row 2 is -78.75, inside the area without
    // heights.
    elevation.add("tile_size", 33);
    conf.add(elevation);
    osg::ref_ptr<TileSource> source = openSource(conf);
    ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
    ASSERT_EQ(dynamic_cast<ColorRampTileSource*>(source.get())->getStops().size(), 2u);

    osg::ref_ptr<osg::Image> west = source->createImage(TileKey(0, 0, 0, source->getProfile()));
    osg::ref_ptr<osg::Image> east = source->createImage(TileKey(0, 1, 0, source->getProfile()));
    ASSERT_TRUE(west.valid() && east.valid());
    EXPECT_EQ(west->s(), 33);
    const Rgba w = pixel(west.get(), 16, 16);
    EXPECT_EQ(w.r, 0);
    EXPECT_EQ(w.b, 255);
    const Rgba e = pixel(east.get(), 16, 24);
    EXPECT_EQ(e.r, 128);
    EXPECT_EQ(e.b, 128);
    EXPECT_EQ(pixel(east.get(), 16, 2).a, 0) << "no data is transparent";

    Config noRamp = conf;
    noRamp.update("ramp", dir.filePath("missing.clr").toStdString());
    EXPECT_TRUE(openSource(noRamp)->getStatus().isError());
    Config noElevation = conf;
    noElevation.remove("elevation");
    EXPECT_TRUE(openSource(noElevation)->getStatus().isError());

    // An elevation source that names no service (the program's ramps while
    // none is set) opens with nothing to colour; one that names a missing
    // file is an error.
    Config noService = conf;
    // mutable_child changes the nested entry in place, here inside a copy, so conf keeps its
    // working elevation source for the next variant.
    noService.mutable_child("elevation")->update("driver", "xyz");
    noService.mutable_child("elevation")->update("url", "");
    osg::ref_ptr<TileSource> waiting = openSource(noService);
    ASSERT_TRUE(waiting->isOK()) << waiting->getStatus().toString();
    ASSERT_NE(waiting->getProfile(), nullptr);
    // The ref_ptr takes hold of the returned raw pointer, so an image that should not have come is
    // still released.
    EXPECT_FALSE(osg::ref_ptr<osg::Image>(waiting->createImage(TileKey(0, 0, 0, waiting->getProfile()))).valid());
    Config badService = conf;
    badService.mutable_child("elevation")->update("url", dir.filePath("missing.tif").toStdString());
    EXPECT_TRUE(openSource(badService)->getStatus().isError());
}

TEST(WMSTileSourceTest, GetMapRequestsPerTile)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        LoopbackHttpServer::Reply reply;
        const QUrlQuery query(QUrl(QString::fromStdString(request.target)).query());
        // One server plays both parts, chosen by the layer name. The failing reply sets no error
        // status, so only its content type and body tell the driver that it is not an image.
        if (query.queryItemValue("LAYERS") == "broken") {
            reply.headers.push_back({"Content-Type", "application/vnd.ogc.se_xml"});
            reply.body = "<ServiceExceptionReport/>";
        } else {
            reply.headers.push_back({"Content-Type", "image/png"});
            reply.body = quorvia_test::pngOf(QColor(10, 20, 30), 256, 256).toStdString();
        }
        return reply;
    });
    ASSERT_TRUE(server.isListening());
    Config conf("image");
    conf.add("driver", "wms");
    // The address already has a query. Its map parameter must survive next to the ones the driver
    // adds, as is checked below.
    conf.add("url", server.url("/wms?map=world"));
    conf.add("layers", "roads");
    conf.add("format", "png");
    osg::ref_ptr<TileSource> source = openSource(conf);
    ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
    ASSERT_TRUE(source->getProfile()->getSRS()->isGeographic());
    osg::ref_ptr<osg::Image> image = source->createImage(TileKey(1, 1, 0, source->getProfile()));
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(pixel(image.get(), 5, 5).g, 20);

    // Exactly one request: opening the source sent none, and the tile needed a single one. This
    // has to be checked before the later variants use the same server.
    ASSERT_EQ(server.requests().size(), 1u);
    const QUrl url(QString::fromStdString(server.requests()[0].target));
    const QUrlQuery query(url.query());
    EXPECT_EQ(url.path(), "/wms");
    EXPECT_EQ(query.queryItemValue("map"), "world");
    EXPECT_EQ(query.queryItemValue("SERVICE"), "WMS");
    EXPECT_EQ(query.queryItemValue("REQUEST"), "GetMap");
    EXPECT_EQ(query.queryItemValue("VERSION"), "1.1.1");
    EXPECT_EQ(query.queryItemValue("LAYERS"), "roads");
    EXPECT_EQ(query.queryItemValue("SRS", QUrl::FullyDecoded), "EPSG:4326");
    // Key 1/1/0 covers longitudes -90 to 0 and latitudes 0 to 90, and version 1.1.1 wants west,
    // south, east, north. FullyDecoded is used because the commas may arrive percent-encoded.
    EXPECT_EQ(query.queryItemValue("BBOX", QUrl::FullyDecoded), "-90,0,0,90");
    EXPECT_EQ(query.queryItemValue("WIDTH"), "256");
    EXPECT_EQ(query.queryItemValue("FORMAT", QUrl::FullyDecoded), "image/png");
    EXPECT_EQ(query.queryItemValue("TRANSPARENT"), "TRUE");

    // Version 1.3.0: CRS, latitude first.
    Config v13 = conf;
    v13.add("wms_version", "1.3.0");
    osg::ref_ptr<TileSource> s13 = openSource(v13);
    auto* wms = dynamic_cast<WMSTileSource*>(s13.get());
    ASSERT_NE(wms, nullptr);
    // Builds the URL without sending it. For EPSG:4326, version 1.3.0 puts latitude first, so the
    // same tile reads south, west, north, east.
    const QUrlQuery q13(QUrl(QString::fromStdString(wms->getMapURL(TileKey(1, 1, 0, s13->getProfile())))).query());
    EXPECT_EQ(q13.queryItemValue("CRS", QUrl::FullyDecoded), "EPSG:4326");
    EXPECT_EQ(q13.queryItemValue("BBOX", QUrl::FullyDecoded), "0,-90,90,0");

    Config broken = conf;
    broken.update("layers", "broken");
    osg::ref_ptr<TileSource> b = openSource(broken);
    EXPECT_EQ(b->createImage(TileKey(0, 0, 0, b->getProfile())), nullptr) << "a service exception is no tile";

    Config merc = conf;
    merc.add("srs", "EPSG:3857");
    EXPECT_TRUE(openSource(merc)->getProfile()->getSRS()->isSphericalMercator());
    // A plain path is no service address, and the driver must report that when it is opened,
    // before a tile is asked for.
    Config local = conf;
    local.update("url", "/tmp/wms");
    EXPECT_TRUE(openSource(local)->getStatus().isError());
}

TEST(ArcGISTileSourceTest, RestTilesWithToken)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply reply;
        reply.headers.push_back({"Content-Type", "image/png"});
        reply.body = quorvia_test::pngOf(QColor(200, 100, 50), 256, 256).toStdString();
        return reply;
    });
    Config conf("image");
    conf.add("driver", "arcgis");
    // The trailing slash must not be doubled when the tile path is appended.
    conf.add("url", server.url("/arcgis/rest/services/World/MapServer/"));
    conf.add("token", "abc123");
    osg::ref_ptr<TileSource> source = openSource(conf);
    ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
    EXPECT_TRUE(source->getProfile()->getSRS()->isSphericalMercator());
    osg::ref_ptr<osg::Image> image = source->createImage(TileKey(2, 3, 1, source->getProfile()));
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(pixel(image.get(), 0, 0).r, 200);
    ASSERT_EQ(server.requests().size(), 1u);
    // The path is level, row, column, so the key with column 3 and row 1 gives 2/1/3, not the
    // level, x, y order of TileKey.
    EXPECT_EQ(server.requests()[0].target, "/arcgis/rest/services/World/MapServer/tile/2/1/3?token=abc123");

    Config exportConf = conf;
    // Naming layers switches from the tile path to the export operation, with the list sent as
    // show:0,2. Only the URL is built here, so the server gets no second request.
    exportConf.add("layers", "0,2");
    osg::ref_ptr<TileSource> ex = openSource(exportConf);
    const std::string url = dynamic_cast<ArcGISTileSource*>(ex.get())->getTileURL(TileKey(0, 0, 0, ex->getProfile()));
    const QUrl parsed(QString::fromStdString(url));
    EXPECT_TRUE(parsed.path().endsWith("/MapServer/export"));
    EXPECT_EQ(QUrlQuery(parsed.query()).queryItemValue("layers", QUrl::FullyDecoded), "show:0,2");
}

TEST(UnsupportedDriversTest, AcceptedButNotServed)
{
    for (const std::string& driver : UnsupportedTileSource::driverNames()) {
        Config conf("image");
        conf.add("name", "layer");
        conf.add("driver", driver);
        conf.add("url", "somewhere");
        conf.add("its_own_key", "kept");
        // Braces again keep this from being read as a function declaration.
        ImageLayerOptions options{ConfigOptions(conf)};
        osg::ref_ptr<ImageLayer> layer = new ImageLayer(options);
        const Status& s = layer->open();
        // The layer must tell a known but unserved driver from other failures by this code, and
        // name the driver in quotes. The Config has to come back whole, so that saving a document
        // does not lose the layer's settings.
        EXPECT_EQ(s.code(), Status::ServiceUnavailable) << driver;
        EXPECT_NE(s.message().find("\"" + driver + "\""), std::string::npos) << s.message();
        const Config back = layer->getConfig();
        EXPECT_EQ(back.value("driver"), driver);
        EXPECT_EQ(back.value("its_own_key"), "kept");
    }
    Config unknown("image");
    unknown.add("driver", "no_such_driver");
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(ConfigOptions(unknown)));
    EXPECT_TRUE(layer->open().isError());
    // For a name that is not on the list the factory gives null, while the layer turns the same
    // case into an error status.
    EXPECT_EQ(TileSourceFactory::create(TileSourceOptions(ConfigOptions(unknown))), nullptr);
}

} // namespace
