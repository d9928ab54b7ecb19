// Terrain settle benchmark: how soon a view of the globe engine has every
// tile it wants, against plain OpenSceneGraph paging a pyramid of ".osgb"
// tiles of the same imagery and heights (levels 0-5, geodetic, 17 x 17
// posts and 256 x 256 pixels a tile, split at 320 pixels like the engine),
// written by the benchmark ahead of time, in one run.
//
// Both start cold (a new scene) for each view: 20 000 km and 5 000 km over
// the Atlantic, and a 300-frame descent from 20 000 km to 300 km (tiles in
// the scene at frame 300). Then, with the engine, the largest frame while
// an image layer is added, and while a map of a large raster opens (the map
// node made, frames until the imagery shows).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./bin/bench_terrain_settle [work folder]
#include <osgEarth/ElevationLayer>
#include <osgEarth/GeoPoint>
#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>

#include "BenchSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gdal_priv.h>

#include <osg/MatrixTransform>
#include <osg/PagedLOD>
#include <osg/Texture2D>
#include <osgDB/DatabasePager>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace osgEarth;

namespace {

// One size for the engine and the peer: both choose their tiles by size on screen, so their tile
// counts compare only within the same view.
const int kWidth = 1280, kHeight = 720;
// Counts the levels, so lod runs from 0 to 5. With two root tiles that makes 2 x (1 + 4 + 16 + 64
// + 256 + 1024) = 2730 tiles.
const unsigned kPeerLevels = 6;

// Seconds on the steady clock. The start point is arbitrary, so only differences between two calls
// mean anything.
double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Writes a world raster in WGS84, north up, one row at a time, asking value for the colour or
// height at each pixel centre. GDALAllRegister must have run, or the GTiff driver is not found.
// Returns false when the file cannot be created or a row fails.
bool writeTiff(const std::string& path, int width, int height, GDALDataType type, int bands,
               const std::function<double(double lon, double lat, int band)>& value)
{
    char** options = CSLSetNameValue(nullptr, "TILED", "YES");
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), width, height, bands, type, options);
    CSLDestroy(options);
    if (!ds)
        return false;
    // The origin is the north-west corner of the first pixel and the row step is negative, since
    // rows run southwards. At 4096 x 2048 a pixel is 360 / 4096 = 0.088 degrees both ways.
    double gt[6] = {-180.0, 360.0 / width, 0.0, 90.0, 0.0, -180.0 / height};
    ds->SetGeoTransform(gt);
    ds->SetProjection(SpatialReference::create("wgs84")->getWKT().c_str());
    bool ok = true;
    std::vector<double> row(width);
    for (int b = 1; b <= bands && ok; ++b) {
        for (int y = 0; y < height && ok; ++y) {
            // The half pixel moves from the edge to the centre: with 2048 rows, row 0 lies at
            // 89.956 degrees, not at 90.
            const double lat = 90.0 - (y + 0.5) * 180.0 / height;
            for (int x = 0; x < width; ++x)
                row[x] = value(-180.0 + (x + 0.5) * 360.0 / width, lat, b);
            // The row is handed over as doubles and GDAL converts it to the type of the file, so
            // byte imagery and float heights share this code.
            ok = ds->GetRasterBand(b)->RasterIO(GF_Write, 0, y, width, 1, row.data(), width, 1, GDT_Float64, 0, 0) ==
                 CE_None;
        }
    }
    // Closing writes out the blocks still cached. It has to come before the raster is opened again
    // for reading.
    GDALClose(ds);
    return ok;
}

// Each band is a fraction from 0 to 1 scaled to 0-255, so it fits a byte. At longitude 0, latitude
// 0 all three bands give floor(127.5) = 127.
double colour(double lon, double lat, int band)
{
    const double v = band == 1   ? (lon + 180) / 360
                     : band == 2 ? (lat + 90) / 180
                                 : 0.5 + 0.5 * std::sin(lon * lat / 50);
    return std::floor(v * 255.0);
}

// Smooth hills between -3000 and 3000 m. The unnamed band parameter is there only to fit the
// signature writeTiff calls.
double height(double lon, double lat, int)
{
    return 3000.0 * std::sin(lon / 20.0) * std::cos(lat / 15.0);
}

// Degrees and metres to geocentric world coordinates, whose origin is the centre of the globe. The
// tile meshes and the camera positions both come from here, so the peer lies where the engine
// draws its globe.
osg::Vec3d ecef(double lon, double lat, double h)
{
    osg::Vec3d w;
    GeoPoint(SpatialReference::create("wgs84"), lon, lat, h).toWorld(w);
    return w;
}

// --- The peer: a pyramid of .osgb tiles written with plain OSG ---------------------

struct PeerWriter
{
    // Both datasets are borrowed: main opens them before the first tile() and closes them after
    // the last. The folder must exist already.
    GDALDataset* image = nullptr;
    GDALDataset* heights = nullptr;
    std::string folder;

    // Builds one tile and, by recursion, writes everything below it. The returned node holds its
    // own mesh and only the file name of its four children; the caller stores the node, in the
    // group file of the parent or in root.osgb. The files of deeper levels are therefore written
    // first.
    osg::ref_ptr<osg::Node> tile(unsigned lod, unsigned x, unsigned y)
    {
        // Level 0 tiles span 180 degrees, which gives two columns and one row; level 5 tiles span
        // 5.625 degrees. Rows count from the north.
        const double size = 180.0 / (1u << lod);
        const double west = -180.0 + x * size, north = 90.0 - y * size;
        // Heights at 17 x 17 posts and the image of the window.
        std::vector<float> posts(17 * 17);
        const int hw = heights->GetRasterXSize(), hh = heights->GetRasterYSize();
        for (int r = 0; r < 17; ++r)
            for (int c = 0; c < 17; ++c) {
                // The last post of a tile has the same position as the first post of its neighbour
                // and so reads the same pixel, which keeps the shared edges of one level closed.
                const double lon = west + c * size / 16, lat = north - r * size / 16;
                // Without the bound, longitude 180 would give column 1024 of a raster with columns
                // 0-1023; latitude -90 does the same for the rows.
                const int px = std::min(hw - 1, static_cast<int>((lon + 180) / 360 * hw));
                const int py = std::min(hh - 1, static_cast<int>((90 - lat) / 180 * hh));
                float v = 0;
                if (heights->GetRasterBand(1)->RasterIO(GF_Read, px, py, 1, 1, &v, 1, 1, GDT_Float32, 0, 0) != CE_None)
                    v = 0;
                posts[r * 17 + c] = v;
            }
        osg::ref_ptr<osg::Image> img = new osg::Image();
        img->allocateImage(256, 256, 1, GL_RGB, GL_UNSIGNED_BYTE);
        const int iw = image->GetRasterXSize(), ih = image->GetRasterYSize();
        // The pixel window of the tile, square because the raster is twice as wide as high. From
        // 4096 pixels, level 0 reads 2048 x 2048, level 3 exactly 256 x 256, and level 5 enlarges
        // 64 x 64.
        const int wx = static_cast<int>(std::lround((west + 180) / 360 * iw));
        const int wy = static_cast<int>(std::lround((90 - north) / 180 * ih));
        const int ws = static_cast<int>(std::lround(size / 360 * iw));
        GDALRasterIOExtraArg extra;
        INIT_RASTERIO_EXTRA_ARG(extra);
        // Averaging matters where the window is larger than the tile: at level 0 each texel stands
        // for 8 x 8 pixels.
        extra.eResampleAlg = GRIORA_Average;
        int bands[3] = {1, 2, 3};
        std::vector<unsigned char> rgb(256 * 256 * 3);
        // The spacings (3 bytes a pixel, 768 a row, 1 a band) interleave the bands as RGB. A
        // failed read is reported and the tile is built all the same.
        if (image->RasterIO(GF_Read, wx, wy, ws, ws, rgb.data(), 256, 256, GDT_Byte, 3, bands, 3, 256 * 3, 1, &extra) !=
            CE_None)
            std::fprintf(stderr, "peer image read failed\n");
        // Image rows run from the south.
        for (int r = 0; r < 256; ++r)
            std::copy(rgb.data() + r * 256 * 3, rgb.data() + (r + 1) * 256 * 3, img->data(0, 255 - r));
        osg::ref_ptr<osg::Vec3Array> verts = new osg::Vec3Array();
        osg::ref_ptr<osg::Vec2Array> tex = new osg::Vec2Array();
        // Vertices are stored as floats relative to this centre. At 6 400 km from the origin a
        // float moves in steps of 0.5 m; the double matrix of the transform below puts the offset
        // back.
        const osg::Vec3d centre = ecef(west + size / 2, north - size / 2, 0);
        for (int r = 16; r >= 0; --r)
            for (int c = 0; c < 17; ++c) {
                verts->push_back(ecef(west + c * size / 16, north - r * size / 16, posts[r * 17 + c]) - centre);
                // Posts are pushed from the southern row up, so vertex 0 is the south-west corner
                // with texture coordinate (0, 0), matching the image rows turned over above.
                tex->push_back(osg::Vec2(c / 16.0f, (16 - r) / 16.0f));
            }
        osg::ref_ptr<osg::DrawElementsUShort> tris = new osg::DrawElementsUShort(GL_TRIANGLES);
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                // Here r counts from the south, so b is the post north of a. Both triangles run
                // counter-clockwise seen from above. The highest index is 17 x 17 - 1 = 288, well
                // within an unsigned short.
                const unsigned short a = r * 17 + c, b = a + 17;
                for (unsigned short i : {a, static_cast<unsigned short>(a + 1), static_cast<unsigned short>(b + 1), a,
                                         static_cast<unsigned short>(b + 1), b})
                    tris->push_back(i);
            }
        osg::ref_ptr<osg::Geometry> geom = new osg::Geometry();
        geom->setUseVertexBufferObjects(true);
        geom->setVertexArray(verts.get());
        geom->setTexCoordArray(0, tex.get());
        geom->addPrimitiveSet(tris.get());
        osg::ref_ptr<osg::Texture2D> texture = new osg::Texture2D(img.get());
        texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR_MIPMAP_LINEAR);
        geom->getOrCreateStateSet()->setTextureAttributeAndModes(0, texture.get());
        geom->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
        osg::ref_ptr<osg::MatrixTransform> xf = new osg::MatrixTransform(osg::Matrixd::translate(centre));
        xf->addChild(geom.get());

        osg::ref_ptr<osg::PagedLOD> plod = new osg::PagedLOD();
        // Ranges are pixels on screen, not distances: the tile's own mesh serves up to 320 pixels,
        // the file with its children beyond that.
        plod->setRangeMode(osg::LOD::PIXEL_SIZE_ON_SCREEN);
        plod->setCenterMode(osg::LOD::USE_BOUNDING_SPHERE_CENTER);
        plod->addChild(xf.get());
        if (lod + 1 < kPeerLevels) {
            plod->setRange(0, 0.0f, 320.0f);
            const std::string name =
                "t" + std::to_string(lod) + "_" + std::to_string(x) + "_" + std::to_string(y) + ".osgb";
            // The name carries no folder; main passes the peer folder as the database path when it
            // reads the root.
            plod->setFileName(1, name);
            plod->setRange(1, 320.0f, FLT_MAX);
            osg::ref_ptr<osg::Group> children = new osg::Group();
            // q counts west to east, then north to south: for tile x = 2, y = 0, q = 3 gives x =
            // 5, y = 1.
            for (unsigned q = 0; q < 4; ++q)
                children->addChild(tile(lod + 1, x * 2 + q % 2, y * 2 + q / 2).get());
            // The four children share a file, so one pager request brings in the whole split.
            osgDB::writeNodeFile(*children, folder + "/" + name);
        } else {
            // The last level has no file to page and shows its mesh at any size.
            plod->setRange(0, 0.0f, FLT_MAX);
        }
        return plod;
    }
};

// --- Measuring ------------------------------------------------------------------------

struct TileCount : public osg::NodeVisitor
{
    // Visiting all children counts every tile loaded in the scene, including those the current
    // view does not draw.
    TileCount() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::PagedLOD& node) override
    {
        ++count;
        traverse(node);
    }
    unsigned count = 0;
};

// Idle means nothing waiting to be read, nothing being read and nothing read but not yet merged. A
// viewer without a pager counts as idle.
bool pagerIdle(osgViewer::Viewer& viewer)
{
    osgDB::DatabasePager* pager = viewer.getDatabasePager();
    return !pager || (pager->getFileRequestListSize() == 0 && pager->getDataToMergeListSize() == 0 &&
                      !pager->getRequestsInProgress());
}

// Times are in seconds; main multiplies the longest frame by 1000 for printing.
struct Settle
{
    double seconds = 0, longest = 0;
    unsigned tiles = 0, frames = 0;
};

// Frames from a cold scene until the pager has nothing left (3 idle frames in a row).
Settle settle(osgViewer::Viewer& viewer, osg::Node* scene, const osg::Vec3d& eye, TerrainEngineNode* engine)
{
    viewer.setSceneData(scene);
    viewer.getCamera()->setViewMatrixAsLookAt(eye, osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
    Settle s;
    const double start = now();
    int idle = 0;
    // After 120 s the loop gives up, and the result then shows about 120 s rather than a settled
    // view.
    while (idle < 3 && now() - start < 120.0) {
        const double t = now();
        viewer.frame();
        s.longest = std::max(s.longest, now() - t);
        ++s.frames;
        // The engine also has work the pager lists do not show, so its own counters must be zero
        // too. The peer passes null and is judged by the pager alone.
        const bool quiet = pagerIdle(viewer) &&
                           (!engine || (engine->getNumPendingReloads() == 0 && engine->getNumWaitingRoots() == 0));
        // The first three frames never count as idle, as requests arise only from drawing. The
        // earliest end is thus frame 6, and one busy frame starts the count again.
        idle = quiet && s.frames > 3 ? idle + 1 : 0;
    }
    s.seconds = now() - start;
    TileCount count;
    scene->accept(count);
    s.tiles = count.count;
    return s;
}

// 300 frames from 20 000 km down to 300 km; tiles in the scene at the end.
unsigned descend(osgViewer::Viewer& viewer, osg::Node* scene)
{
    viewer.setSceneData(scene);
    for (int i = 0; i < 300; ++i) {
        // Shrinks by the same factor each frame, about 1.4 %, from 20 000 km at i = 0 to exactly
        // 300 km at i = 299. No frame waits for the pager, so the count returned shows how far
        // loading kept up.
        const double range = 2.0e7 * std::pow(300.0e3 / 2.0e7, i / 299.0);
        viewer.getCamera()->setViewMatrixAsLookAt(ecef(-30, 20, range), ecef(-30, 20, 0), osg::Vec3d(0, 0, 1));
        viewer.frame();
    }
    TileCount count;
    scene->accept(count);
    return count.count;
}

// A new map and new layers at each call, which is what makes each engine run start cold. An empty
// heights path leaves the elevation layer out.
osg::ref_ptr<MapNode> makeMapNode(const std::string& image, const std::string& heights)
{
    osg::ref_ptr<Map> map = new Map();
    Config ic("image");
    ic.add("name", "world");
    ic.add("driver", "gdal");
    ic.add("url", image);
    map->addLayer(new ImageLayer(ImageLayerOptions(ConfigOptions(ic))));
    if (!heights.empty()) {
        Config ec("elevation");
        ec.add("name", "heights");
        ec.add("driver", "gdal");
        ec.add("url", heights);
        map->addLayer(new ElevationLayer(ElevationLayerOptions(ConfigOptions(ec))));
    }
    return new MapNode(map.get());
}

} // namespace

int main(int argc, char** argv)
{
    // Line buffering shows each result as it comes, even when the output goes to a pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir temp;
    // The temporary folder is deleted when main returns; files in a folder named on the command
    // line stay.
    std::string folder = argc > 1 ? argv[1] : temp.path().toStdString();
    QDir().mkpath(QString::fromStdString(folder + "/peer"));
    GDALAllRegister();

    const std::string image = folder + "/world.tif", heights = folder + "/heights.tif";
    // Used only for the map opened at the end: 16384 x 8192 x 3 bytes is 384 MiB of pixels.
    const std::string large = folder + "/large.tif";
    double t0 = now();
    if (!writeTiff(image, 4096, 2048, GDT_Byte, 3, colour) || !writeTiff(heights, 1024, 512, GDT_Float32, 1, height) ||
        !writeTiff(large, 16384, 8192, GDT_Byte, 3, colour)) {
        std::fprintf(stderr, "cannot write the rasters in %s\n", folder.c_str());
        return 1;
    }
    std::printf("rasters written in %.1f s\n", now() - t0);

    t0 = now();
    PeerWriter writer;
    writer.folder = folder + "/peer";
    writer.image = static_cast<GDALDataset*>(GDALOpen(image.c_str(), GA_ReadOnly));
    writer.heights = static_cast<GDALDataset*>(GDALOpen(heights.c_str(), GA_ReadOnly));
    osg::ref_ptr<osg::Group> peerRoot = new osg::Group();
    for (unsigned x = 0; x < 2; ++x)
        peerRoot->addChild(writer.tile(0, x, 0).get());
    osgDB::writeNodeFile(*peerRoot, writer.folder + "/root.osgb");
    GDALClose(writer.image);
    GDALClose(writer.heights);
    std::printf("peer pyramid (levels 0-%u) written in %.1f s\n", kPeerLevels - 1, now() - t0);
    osg::ref_ptr<osgDB::Options> peerOptions = new osgDB::Options();
    peerOptions->setDatabasePath(writer.folder);
    // Reads the root from disk at each call, giving nodes with no children paged in yet.
    auto loadPeer = [&] { return osgDB::readRefNodeFile(writer.folder + "/root.osgb", peerOptions.get()); };

    osgViewer::Viewer viewer;
    const char* surface = bench::setUpView(viewer, kWidth, kHeight);
    if (!surface)
        return 1;
    viewer.realize();
    std::printf("drawing into a %d x %d %s\n\n%-22s %10s %8s %8s %10s %7s\n", kWidth, kHeight, surface, "view",
                "settle s", "tiles", "frames", "longest ms", "ratio");
    for (double range : {2.0e7, 5.0e6}) {
        const osg::Vec3d eye = ecef(-30, 20, range);
        osg::ref_ptr<MapNode> mapNode = makeMapNode(image, heights);
        const Settle e = settle(viewer, mapNode.get(), eye, mapNode->getTerrainEngine());
        // The engine's scene is dropped before the peer is loaded, so its tiles and requests do
        // not weigh on the peer's time.
        viewer.setSceneData(nullptr);
        mapNode = nullptr;
        osg::ref_ptr<osg::Node> peer = loadPeer();
        const Settle p = settle(viewer, peer.get(), eye, nullptr);
        viewer.setSceneData(nullptr);
        const std::string name = std::to_string(static_cast<int>(range / 1000)) + " km";
        std::printf("%-22s %10.2f %8u %8u %10.1f\n", ("engine " + name).c_str(), e.seconds, e.tiles, e.frames,
                    e.longest * 1000);
        // The ratio is engine time over peer time: 2 s against 4 s prints 0.50, so below 1 the
        // engine settled sooner.
        std::printf("%-22s %10.2f %8u %8u %10.1f %7.2f\n", ("peer " + name).c_str(), p.seconds, p.tiles, p.frames,
                    p.longest * 1000, e.seconds / p.seconds);
    }
    {
        osg::ref_ptr<MapNode> mapNode = makeMapNode(image, heights);
        const unsigned e = descend(viewer, mapNode.get());
        viewer.setSceneData(nullptr);
        mapNode = nullptr;
        osg::ref_ptr<osg::Node> peer = loadPeer();
        const unsigned p = descend(viewer, peer.get());
        viewer.setSceneData(nullptr);
        std::printf("\ndescent, tiles in the scene at frame 300: engine %u, peer %u (%.0f %%)\n", e, p,
                    p ? 100.0 * e / p : 0.0);
    }
    {
        // A layer added to a settled view.
        osg::ref_ptr<MapNode> mapNode = makeMapNode(image, heights);
        // The result is dropped: this run only loads the view, so that the frames timed later come
        // from the added layer.
        settle(viewer, mapNode.get(), ecef(-30, 20, 5.0e6), mapNode->getTerrainEngine());
        Config ic("image");
        ic.add("name", "second");
        ic.add("driver", "gdal");
        ic.add("url", image);
        ic.add("opacity", 0.5);
        const double t = now();
        mapNode->getMap()->addLayer(new ImageLayer(ImageLayerOptions(ConfigOptions(ic))));
        // addLayer runs outside any frame, so its time is kept apart; the settle time printed
        // below does not include it.
        const double add = now() - t;
        const Settle s = settle(viewer, mapNode.get(), ecef(-30, 20, 5.0e6), mapNode->getTerrainEngine());
        std::printf("adding an image layer: addLayer %.1f ms, then the longest frame %.1f ms, settled in %.2f s\n",
                    add * 1000, s.longest * 1000, s.seconds);
        viewer.setSceneData(nullptr);
    }
    {
        // A map of a 16384 x 8192 raster opened in a running view.
        const double before = bench::residentMiB();
        const double t = now();
        osg::ref_ptr<MapNode> mapNode = makeMapNode(large, std::string());
        const double made = now() - t;
        viewer.setSceneData(mapNode.get());
        viewer.getCamera()->setViewMatrixAsLookAt(ecef(-30, 20, 2.0e7), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
        double longest = 0;
        // Measured from before the map node was made, so the imagery time includes that step. Ends
        // when no root tile is waiting, or after 60 s.
        while (mapNode->getTerrainEngine()->getNumWaitingRoots() > 0 && now() - t < 60.0) {
            const double f = now();
            viewer.frame();
            longest = std::max(longest, now() - f);
        }
        std::printf("opening a map of a 16384 x 8192 raster: map node made in %.1f ms, imagery after %.2f s, the "
                    "longest frame %.1f ms\n",
                    made * 1000, now() - t, longest * 1000);
        // This goes on from the scene just opened, not from a cold one. The resident figure is the
        // change since before the map was made.
        const Settle s = settle(viewer, mapNode.get(), ecef(-30, 20, 5.0e6), mapNode->getTerrainEngine());
        std::printf("  settled at 5000 km in %.2f s: resident %+.0f MiB (GDAL block cache bound %lld MiB)\n", s.seconds,
                    bench::residentMiB() - before, static_cast<long long>(GDALGetCacheMax64() >> 20));
        // Covers reading root.osgb and one frame, without waiting for the finer tiles that frame
        // asks for.
        const double p0 = now();
        osg::ref_ptr<osg::Node> peer = loadPeer();
        viewer.setSceneData(peer.get());
        viewer.frame();
        std::printf("peer: root tiles read and drawn after %.2f s\n", now() - p0);
        viewer.setSceneData(nullptr);
    }
    return 0;
}
