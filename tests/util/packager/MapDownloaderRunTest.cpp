/*
 * Runs whole exports of a small world image, and of feature tiles served over loopback HTTP, and
 * compares what lands on disk with the full tile grid. Most tests go through run(), which sets up
 * the engine, starts the export thread and keeps the GUI thread handling events until that thread
 * ends; two call downloadMaps directly on the test's own thread. The checks then read the results
 * back with osgEarth, GDAL or MBTiles rather than trusting the engine's own report. Output stays
 * in a temporary folder, and the request to open the finished folder is caught instead of reaching
 * the desktop.
 */
#include "ExportProgressCallback.h"
#include "LoopbackHttpServer.h"
#include "MapDownloader.h"
#include "MapDownloaderThread.h"
#include "PackagerFixture.h"

#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/MapDocument>
#include <osgEarth/ModelLayer>
#include <osgEarth/Registry>
#include <osgEarth/XmlUtils>
#include <osgEarthUtil/MBTiles>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <set>

using PackageQt::MapDownloader;

namespace {

// Gives each test its own temporary folder, source image, dialog and callback, so a cancelled or
// finished dialog in one test has no effect on the next.
struct RunFixture : ::testing::Test
{
    RunFixture()
    {
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        progress = new ExportProgressCallback(nullptr, &dialog);
        // The source image lies in the same temporary folder as the exports, so each test exports
        // to a subfolder of its own.
        tiff = quorvia_test::makeWorldGeoTiff(dir.path());
    }

    std::string out(const char* sub) const { return (dir.path() + "/" + sub).toStdString(); }

    // Runs an export of levels 0-2 over the whole world on the export thread,
    // serving its progress calls here meanwhile.
    void run(MapDownloader& engine, osgEarth::MapNode* node, const std::string& driver, const std::string& dest,
             const std::string& earth, const std::string& ext = "png")
    {
        // The engine reads these settings when the thread runs, so they all come before start().
        engine.setDriver(driver);
        engine.setMinLevel(0);
        engine.setMaxLevel(2);
        engine.setThreadsNum(3);
        engine.setProgressCallback(progress.get());
        // One extent covering the whole globe, so that no tile of the three levels is left out.
        const osgEarth::GeoExtent world(osgEarth::SpatialReference::create("wgs84"), -180, -90, 180, 90);
        PackageQt::MapDownloaderThread thread(&engine, node, dest, {world}, earth, true, ext);
        thread.start();
        // wait(10) returns false on a timeout and true once the thread has ended. A plain wait()
        // would hang, because the export thread's progress calls block until this thread handles
        // them.
        while (!thread.wait(10))
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The z/x/y of every tile file under folder.
    static std::set<std::string> tileFiles(const std::string& folder, const QString& suffix)
    {
        std::set<std::string> names;
        const QString root = QString::fromStdString(folder);
        QDirIterator it(root, {"*." + suffix}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Reduces a path to its tile name: root + "/2/3/1.png" becomes "2/3/1.png", and
            // chopping the suffix and its dot (3 + 1 characters) leaves "2/3/1". Names without
            // exactly two slashes are not z/x/y and are dropped.
            QString rel = QDir(root).relativeFilePath(it.next());
            rel.chop(suffix.size() + 1);
            if (rel.count('/') == 2)
                names.insert(rel.toStdString());
        }
        return names;
    }

    // Members are destroyed in reverse order, so the callback reference goes before the dialog it
    // watches, and the folder is removed last, after everything that may use files in it.
    QTemporaryDir dir;
    QProgressDialog dialog;
    osg::ref_ptr<ExportProgressCallback> progress;
    // While this lives, file URLs sent to the desktop are recorded here, so a test run opens no
    // file manager.
    quorvia_test::OpenedFolders opened;
    std::string tiff;
};

// The names of all tiles of levels 0 to 2 in the global-geodetic grid, which has 2 * 2^z columns
// and 2^z rows: 2 + 8 + 32 = 42 names. As the grid is full, the set is the same whether rows count
// from the north or the south, so it fits TMS files and MBTiles keys alike.
std::set<std::string> allTiles()
{
    std::set<std::string> names;
    for (unsigned z = 0; z <= 2; ++z)
        for (unsigned x = 0; x < (2u << z); ++x)
            for (unsigned y = 0; y < (1u << z); ++y)
                names.insert(std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y));
    return names;
}

} // namespace

TEST_F(RunFixture, TmsRunWritesTilesTileMapAndADocumentThatReadsThem)
{
    osg::ref_ptr<osgEarth::MapNode> node = quorvia_test::makeGdalMapNode("world", tiff);
    MapDownloader engine;
    run(engine, node.get(), "tms", out("tms"), "copy");
    EXPECT_EQ(tileFiles(out("tms/world"), "png"), allTiles());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(out("tms/world/tms.xml"))));
    EXPECT_GE(engine.getExportTime(), 0.0);
    EXPECT_EQ(engine.getProcessingMode(), MapDownloader::MODE_MULTITHREADED);
    // A finished run opens the destination folder exactly once, and not the layer's subfolder.
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].toLocalFile().toStdString(), out("tms"));
    EXPECT_FALSE(dialog.isVisible()); // complete() closed it

    osg::ref_ptr<osgEarth::Map> copy;
    ASSERT_TRUE(osgEarth::MapDocument::read(out("tms/copy.earth"), copy).isOK());
    osgEarth::ImageLayerVector layers;
    copy->getImageLayers(layers);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->getName(), "world");
    // The layer's own config shows which driver and URL a reader of the document would use, before
    // anything is opened.
    const osgEarth::Config lc = layers[0]->getConfig();
    EXPECT_EQ(lc.value("driver"), "tms");
    // The exported store's URL wins over the source's own.
    EXPECT_EQ(QFileInfo(QString::fromStdString(lc.value("url"))).canonicalFilePath(),
              QFileInfo(QString::fromStdString(out("tms/world/tms.xml"))).canonicalFilePath());
    // Opening the layer and making one image shows that the document's URL leads to tiles that can
    // really be read. Key 2/3/1 is an inner tile of the highest exported level.
    ASSERT_TRUE(layers[0]->open().isOK());
    EXPECT_TRUE(layers[0]->createImage(osgEarth::TileKey(2, 3, 1, layers[0]->getProfile())).valid());
}

TEST_F(RunFixture, WrittenDocumentKeepsTheMapKindOnTheMapElement)
{
    // A map as the bundled document gives it: name and kind on the map
    // element, the profile in its options.
    osgEarth::Config doc("map");
    doc.set("name", "World");
    doc.set("type", "geocentric");
    osgEarth::Config options("options");
    options.set("profile", "global-geodetic");
    doc.add(options);
    osgEarth::Config image("image");
    image.set("name", "world");
    image.set("driver", "gdal");
    image.set("url", tiff);
    doc.add(image);
    osg::ref_ptr<osgEarth::Map> map;
    ASSERT_TRUE(osgEarth::MapDocument::fromConfig(doc, map).isOK());
    osg::ref_ptr<osgEarth::MapNode> node = new osgEarth::MapNode(map.get());
    MapDownloader engine;
    run(engine, node.get(), "tms", out("kind"), "kind");

    osg::ref_ptr<osgEarth::XmlDocument> xml = osgEarth::XmlDocument::load(out("kind/kind.earth"));
    ASSERT_TRUE(xml.valid());
    const osgEarth::Config root = xml->getConfig().child("map");
    EXPECT_EQ(root.value("type"), "geocentric");
    EXPECT_EQ(root.value("name"), "World");
    EXPECT_EQ(root.value("version"), "2");
    const osgEarth::Config written = root.child("options");
    // The map kind and name must not slip into the options as well: they belong on the map element
    // only, while the profile stays in the options.
    EXPECT_FALSE(written.hasValue("type"));
    EXPECT_FALSE(written.hasValue("name"));
    EXPECT_EQ(written.value("profile"), "global-geodetic");

    // Read as the 2D map reads it, the document gives a projected map.
    osgEarth::Config projected = root;
    projected.update("type", "projected");
    osg::ref_ptr<osgEarth::Map> flat;
    ASSERT_TRUE(osgEarth::MapDocument::fromConfig(projected, flat).isOK());
    EXPECT_EQ(flat->getMapOptions().coordSysType().get(), osgEarth::MapOptions::CSTYPE_PROJECTED);
}

TEST_F(RunFixture, JpegRunsSetTheQualityAndNamesStayInsideTheDestination)
{
    // Used as it stands, this name would lead from the jpeg folder up to dir/escape. The folder
    // name replaces both dots and the slash with underscores, giving "___escape".
    osg::ref_ptr<osgEarth::MapNode> node = quorvia_test::makeGdalMapNode("../escape", tiff);
    MapDownloader engine;
    // A value the run has to replace: exporting with the jpeg extension sets the options itself,
    // whatever was there before.
    engine.setDBOptions("SOMETHING");
    run(engine, node.get(), "tms", out("jpeg"), "doc", "jpeg");
    EXPECT_EQ(engine.getDBOptions(), "JPEG_QUALITY 80");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/escape"));
    EXPECT_EQ(tileFiles(out("jpeg/___escape"), "jpeg"), allTiles());
    osg::ref_ptr<osgEarth::Map> doc;
    ASSERT_TRUE(osgEarth::MapDocument::read(out("jpeg/doc.earth"), doc).isOK());
    osgEarth::ImageLayerVector layers;
    doc->getImageLayers(layers);
    ASSERT_EQ(layers.size(), 1u);
    // Only the folder name is changed; the document keeps the layer's real name.
    EXPECT_EQ(layers[0]->getName(), "../escape");
}

TEST_F(RunFixture, TilesThatCannotBeWrittenAreCounted)
{
    osg::ref_ptr<osgEarth::MapNode> node = quorvia_test::makeGdalMapNode("world", tiff);
    MapDownloader engine;
    EXPECT_EQ(engine.getNumFailedTiles(), 0u);
    // Level 1's folder taken by a file: its 8 tiles cannot be written.
    QDir().mkpath(QString::fromStdString(out("blocked/world")));
    QFile level(QString::fromStdString(out("blocked/world/1")));
    ASSERT_TRUE(level.open(QIODevice::WriteOnly));
    level.write("x");
    level.close();
    run(engine, node.get(), "tms", out("blocked"), "");
    EXPECT_EQ(engine.getNumFailedTiles(), 8u);
    // Levels 0 and 2 are still complete, 42 - 8 = 34 files: a level that fails does not stop the
    // others.
    EXPECT_EQ(tileFiles(out("blocked/world"), "png").size(), allTiles().size() - 8);
}

TEST_F(RunFixture, MbtilesRunStoresTheSameTilesAsTms)
{
    osg::ref_ptr<osgEarth::MapNode> node = quorvia_test::makeGdalMapNode("world", tiff);
    MapDownloader engine;
    run(engine, node.get(), "mbtiles", out("mb"), "");
    osgEarth::Util::MBTiles store(out("mb/world_image.db"), osgEarth::Util::MBTiles::MODE_READ);
    ASSERT_TRUE(store.isOpen()) << store.getLastError();
    std::set<std::string> keys;
    // Keys are written in the same z/x/y form as allTiles(), so the two sets can be compared
    // directly.
    for (const auto& k : store.getKeys())
        keys.insert(std::to_string(k.level) + "/" + std::to_string(k.x) + "/" + std::to_string(k.y));
    EXPECT_EQ(keys, allTiles());
    // A TMS description belongs only to exports made of loose tile files, so none may appear
    // beside the database.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out("mb/world/tms.xml"))));

    // JPEG stores too (the dialog's default extension). Closing the first
    // run's dialog cancelled it: the next run has a dialog of its own.
    QProgressDialog second;
    second.setAutoReset(false);
    // The callback has to be replaced before run(), which hands the fixture's current one to the
    // engine.
    progress = new ExportProgressCallback(nullptr, &second);
    MapDownloader jpeg;
    run(jpeg, node.get(), "mbtiles", out("mbjpg"), "", "jpg");
    osgEarth::Util::MBTiles jpgStore(out("mbjpg/world_image.db"), osgEarth::Util::MBTiles::MODE_READ);
    EXPECT_EQ(jpgStore.getKeys().size(), allTiles().size()) << jpgStore.getLastError();
}

TEST_F(RunFixture, TifRunBuildsOneMosaicPerLevelFromTheTiles)
{
    osg::ref_ptr<osgEarth::MapNode> node = quorvia_test::makeGdalMapNode("world", tiff);
    MapDownloader engine;
    run(engine, node.get(), "tif", out("tif"), "");
    for (int level = 0; level <= 2; ++level) {
        // The mosaics lie beside the level folders, so level 2 is tif/world/2.tif next to
        // tif/world/2/.
        const std::string mosaic = out("tif/world/") + std::to_string(level) + ".tif";
        GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(mosaic.c_str(), GA_ReadOnly));
        ASSERT_NE(ds, nullptr) << mosaic;
        // The grid has 2 * 2^level columns and 2^level rows of 256-pixel tiles, so the level 2
        // mosaic measures 2048 x 1024.
        EXPECT_EQ(ds->GetRasterXSize(), (2 << level) * 256);
        EXPECT_EQ(ds->GetRasterYSize(), (1 << level) * 256);
        double gt[6];
        ds->GetGeoTransform(gt);
        // GDAL's geotransform holds the top left corner in elements 0 and 3 and the pixel size in
        // 1 and 5; the height is negative because rows run south. At level 2 a tile spans 45
        // degrees, so a pixel is 45 / 256 = 0.17578125 degrees.
        EXPECT_DOUBLE_EQ(gt[0], -180);
        EXPECT_DOUBLE_EQ(gt[3], 90);
        EXPECT_DOUBLE_EQ(gt[1], 180.0 / (1 << level) / 256);
        EXPECT_DOUBLE_EQ(gt[5], -180.0 / (1 << level) / 256);
        // The south-eastern tile (x = last, TMS row 0) sits at the bottom right.
        const std::string tilePath =
            out("tif/world/") + std::to_string(level) + "/" + std::to_string((2 << level) - 1) + "/0.png";
        GDALDataset* tile = static_cast<GDALDataset*>(GDALOpen(tilePath.c_str(), GA_ReadOnly));
        ASSERT_NE(tile, nullptr);
        // The bands must match in number before band 1 of one file can be compared with band 1 of
        // the other.
        ASSERT_EQ(tile->GetRasterCount(), ds->GetRasterCount());
        unsigned char a = 0, b = 0;
        // Reads one pixel at column 100, row 200 of the tile and the same spot in the mosaic. At
        // level 2 that is column 2048 - 256 + 100 = 1892 and row 1024 - 256 + 200 = 968. A tile
        // placed in the wrong row or column would show another part of the source.
        EXPECT_EQ(CE_None, tile->GetRasterBand(1)->RasterIO(GF_Read, 100, 200, 1, 1, &a, 1, 1, GDT_Byte, 0, 0));
        EXPECT_EQ(CE_None,
                  ds->GetRasterBand(1)->RasterIO(GF_Read, ds->GetRasterXSize() - 256 + 100,
                                                 ds->GetRasterYSize() - 256 + 200, 1, 1, &b, 1, 1, GDT_Byte, 0, 0));
        EXPECT_EQ(a, b) << level;
        GDALClose(tile);
        GDALClose(ds);
    }
}

TEST_F(RunFixture, CancelledRunWritesNoDocumentButCompletes)
{
    osg::ref_ptr<osgEarth::MapNode> node = quorvia_test::makeGdalMapNode("world", tiff);
    MapDownloader engine;
    // Cancelled before the start, so the run has to notice it before the first tile is written.
    progress->cancel();
    run(engine, node.get(), "tif", out("cancel"), "doc");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out("cancel/doc.earth"))));
    EXPECT_TRUE(tileFiles(out("cancel/world"), "png").empty());
    // Even a cancelled run goes through its closing steps, and the folder is opened as after a
    // full one.
    EXPECT_EQ(opened.urls.size(), 1);
}

TEST_F(RunFixture, RunWithoutProgressCallbackExports)
{
    osg::ref_ptr<osgEarth::MapNode> node = quorvia_test::makeGdalMapNode("world", tiff);
    MapDownloader engine;
    engine.setDriver("tms");
    engine.setMinLevel(0);
    engine.setMaxLevel(0);
    // With no extents given the export covers the whole level, which at level 0 is two tiles side
    // by side. No callback is set, so the call can run on this thread without an event loop.
    engine.downloadMaps(node.get(), out("plain"), {}, "", false, "png");
    EXPECT_EQ(tileFiles(out("plain/world"), "png"), (std::set<std::string>{"0/0/0", "0/1/0"}));
}

TEST_F(RunFixture, FeatureTilesComeFromTfsAndXyzServers)
{
    // The lock guards the set of asked targets, so the handler may be called from several threads
    // at once.
    std::mutex mutex;
    std::set<std::string> asked;
    quorvia_test::LoopbackHttpServer server([&](const quorvia_test::LoopbackHttpServer::Request& r) {
        std::lock_guard<std::mutex> lock(mutex);
        asked.insert(r.target);
        quorvia_test::LoopbackHttpServer::Reply reply;
        // The body repeats the target, so each reply is different and not empty.
        reply.body = "tile " + r.target;
        // The TFS driver first reads this description to learn the levels and extent; the XYZ
        // driver has no such file and gets its profile from the config below.
        if (r.target == "/tfs/layer.xml")
            reply.body = "<Layer><FirstLevel>0</FirstLevel><MaxLevel>5</MaxLevel><Extent><SRS>EPSG:4326</SRS>"
                         "<xmin>-180</xmin><ymin>-90</ymin><xmax>180</xmax><ymax>90</ymax></Extent></Layer>";
        return reply;
    });
    ASSERT_TRUE(server.isListening());
    osg::ref_ptr<osgEarth::Map> map = new osgEarth::Map;
    for (const char* driver : {"tfs", "xyz"}) {
        osgEarth::Config c("model");
        c.set("name", std::string("roads_") + driver);
        c.set("driver", "feature_geom");
        osgEarth::Config f("features");
        f.set("driver", driver);
        // The tfs source points at its description, /tfs/layer.xml, while the xyz source takes a
        // template whose placeholders are filled in for each tile.
        f.set("url", server.url(std::string("/") + driver +
                                (std::string(driver) == "xyz" ? "/{z}/{x}/{y}.pbf" : "/layer.xml")));
        f.set("profile", "global-geodetic");
        c.add(f);
        osg::ref_ptr<osgEarth::ModelLayer> layer = new osgEarth::ModelLayer(osgEarth::ModelLayerOptions(c));
        map->addLayer(layer.get());
    }
    osg::ref_ptr<osgEarth::MapNode> node = new osgEarth::MapNode(map.get());
    MapDownloader engine;
    engine.setDriver("tfs");
    engine.setMinLevel(1);
    engine.setMaxLevel(1);
    // Kept one degree inside the quarter from 0 to 90 in both directions, so the extent touches no
    // neighbouring tile. Level 1 tiles are 90 degrees wide, which makes longitudes 0 to 90 column
    // 2 of 0 to 3.
    const osgEarth::GeoExtent northEast(osgEarth::SpatialReference::create("wgs84"), 1, 1, 89, 89);
    engine.downloadMaps(node.get(), out("features"), {northEast}, "", true, "png");
    // Level 1 of global-geodetic: the north-east quarter is column 2, osgEarth row 0, row 1 from the south.
    EXPECT_TRUE(asked.count("/tfs/1/2/1.pbf")) << *asked.begin();
    EXPECT_TRUE(asked.count("/xyz/1/2/1.pbf"));
    // The TFS tile keeps the row it was asked for, 1 from the south, so the two drivers save the
    // same place under different row numbers.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(out("features/roads_tfs/1/2/1.pbf"))));
    // The XYZ tile is saved under the key's own row.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(out("features/roads_xyz/1/2/0.pbf"))));
}
