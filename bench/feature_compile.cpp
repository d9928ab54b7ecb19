// Feature compile benchmark: generated shapefiles of 10 000 lines and 2 000
// polygons, loaded as two feature model layers on the globe, compiled off the
// frame loop and drawn in a 1280 x 720 view. Prints the compile times and the
// frame times while the compile runs and after it, showing that frames keep
// running during the compile. Then lines compiled in batches of 1000 (1k,
// 10k and 100k of them) are drawn as compiled and merged, and the median
// frame times compared.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./bin/bench_feature_compile
#include <osgEarth/GeoPoint>
#include <osgEarth/Layer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarthFeatures/FeatureModelGraph>
#include <osgEarthFeatures/FeatureModelLayer>
#include <osgEarthFeatures/GeometryCompiler>
#include <osgEarthSymbology/LineSymbol>

#include <QTemporaryDir>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <osgViewer/Viewer>

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace osgEarth;
using namespace osgEarth::Features;
using namespace osgEarth::Symbology;

namespace {

const int kLines = 10000, kPolygons = 2000;
// The measuring loop ends once this many frames have been drawn with every layer attached.
const int kFramesAfter = 300;
const int kWarmUpFrames = 60;
// Counted from the moment the layers are added, and checked only on frames that began before
// everything was attached.
const double kMaxCompileSeconds = 300.0;
const int kWidth = 1280, kHeight = 720;

// Writes a WGS84 shapefile of count features made by make (one geometry each).
bool writeShapefile(const std::string& path, OGRwkbGeometryType type, int count,
                    const std::function<OGRGeometry*(int)>& make)
{
    // The lookup yields null unless the GDAL drivers are registered, so main registers them before
    // it writes anything.
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    if (!driver)
        return false;
    // Raster size and band count are zero because the dataset holds only vector layers.
    GDALDataset* ds = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    OGRLayer* layer = ds->CreateLayer("features", &srs, type, nullptr);
    OGRFieldDefn id("id", OFTInteger);
    bool ok = layer && layer->CreateField(&id) == OGRERR_NONE;
    // The first failure ends the loop through ok but still reaches GDALClose, so the dataset is
    // released on either outcome.
    for (int i = 0; i < count && ok; ++i) {
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField("id", i);
        // The feature takes ownership of the geometry, so make must return a fresh heap object for
        // each call; DestroyFeature frees both.
        f->SetGeometryDirectly(make(i));
        ok = layer->CreateFeature(f) == OGRERR_NONE;
        OGRFeature::DestroyFeature(f);
    }
    // Closing writes out what is still buffered. The layers open these files by path later, so
    // they must be closed by then.
    GDALClose(ds);
    return ok;
}

// Percentiles are actual samples, not interpolated: for 300 frames the p95 index is ceil(285) - 1
// = 284, the 285th shortest. The empty case returns early because max_element would give an end
// iterator that must not be dereferenced.
void printFrames(const char* what, const std::vector<double>& ms)
{
    if (ms.empty()) {
        std::printf("%-22s no frames\n", what);
        return;
    }
    std::printf("%-22s %4d frames, median %.2f ms, p95 %.2f ms, longest %.2f ms\n", what, int(ms.size()),
                bench::percentile(ms, 0.5), bench::percentile(ms, 0.95), *std::max_element(ms.begin(), ms.end()));
}

// The camera circling slowly 4000 km above the features' region.
osg::Matrixd viewAt(int frame, const SpatialReference* srs)
{
    // The position depends on the frame number and not on time, so slow frames do not change the
    // path. Longitude stays within 15..25 and latitude within 32..38, and one circle takes about
    // 628 frames (2 pi / 0.01).
    const double lon = 20.0 + 5.0 * std::sin(frame * 0.01);
    const double lat = 35.0 + 3.0 * std::cos(frame * 0.01);
    osg::Matrixd l2w;
    GeoPoint(srs, lon, lat, 0.0, ALTMODE_ABSOLUTE).createLocalToWorld(l2w);
    // In the local frame z points away from the ground, so this is a point straight above the
    // centre. OSG multiplies row vectors from the left.
    const osg::Vec3d eye = osg::Vec3d(0, 0, 4.0e6) * l2w;
    const osg::Vec3d center = osg::Vec3d(0, 0, 0) * l2w;
    // Only the rotation is applied, since this is a direction. North serves as up because the
    // camera looks straight down, and a vertical up would be parallel to the line of sight and
    // leave lookAt undefined.
    const osg::Vec3d up = osg::Matrixd::transform3x3(osg::Vec3d(0, 1, 0), l2w);
    return osg::Matrixd::lookAt(eye, center, up);
}

} // namespace

int main()
{
    GDALAllRegister();
    // Declared before the map, layers and viewer, so it is destroyed after them and the shapefiles
    // exist for as long as anything may read them.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::string linesPath = (dir.path() + "/lines.shp").toStdString();
    const std::string polygonsPath = (dir.path() + "/polygons.shp").toStdString();

    // Lines of 8 points wandering over 0..40 E, 20..50 N; squares of about
    // 0.2 degrees with a square hole.
    std::mt19937 rng(42);
    // One generator with a constant seed feeds the lines, the polygons and the later batches in
    // turn, so a change in how many numbers one of them draws shifts all the data after it.
    std::uniform_real_distribution<double> lonDist(0.0, 40.0), latDist(20.0, 50.0), step(-0.1, 0.1);
    const auto line = [&](int) -> OGRGeometry* {
        OGRLineString* ls = new OGRLineString();
        double lon = lonDist(rng), lat = latDist(rng);
        // The point is added before the step, so 8 points span 7 steps and a line strays at most
        // 0.7 degrees from its start in either axis.
        for (int k = 0; k < 8; ++k) {
            ls->addPoint(lon, lat);
            lon += step(rng);
            lat += step(rng);
        }
        return ls;
    };
    const auto polygon = [&](int) -> OGRGeometry* {
        const double lon = lonDist(rng), lat = latDist(rng), r = 0.1, h = 0.03;
        OGRPolygon* p = new OGRPolygon();
        OGRLinearRing outer, hole;
        typedef std::initializer_list<std::pair<double, double>> Corners;
        // The outer ring runs counter-clockwise and the hole clockwise; both repeat their first
        // corner to close.
        for (const auto& c : Corners{{-r, -r}, {r, -r}, {r, r}, {-r, r}, {-r, -r}})
            outer.addPoint(lon + c.first, lat + c.second);
        for (const auto& c : Corners{{-h, -h}, {-h, h}, {h, h}, {h, -h}, {-h, -h}})
            hole.addPoint(lon + c.first, lat + c.second);
        // addRing copies the ring, which is why the rings can live on the stack while the polygon
        // itself is handed over.
        p->addRing(&outer);
        p->addRing(&hole);
        return p;
    };
    if (!writeShapefile(linesPath, wkbLineString, kLines, line) ||
        !writeShapefile(polygonsPath, wkbPolygon, kPolygons, polygon)) {
        std::fprintf(stderr, "cannot write the generated shapefiles in %s\n", dir.path().toLocal8Bit().constData());
        return 1;
    }

    osg::ref_ptr<Map> map = new Map();
    std::vector<osg::ref_ptr<FeatureModelLayer>> layers;
    const std::pair<std::string, std::string> blocks[] = {
        {linesPath, "default { stroke: #ffff00; stroke-width: 2px; render-lighting: false; }"},
        {polygonsPath, "default { fill: #ff0000; render-lighting: false; altitude-offset: 500; }"},
    };
    for (const auto& b : blocks) {
        Config conf("feature_model");
        // The name is the file path, and the report below searches it for "lines" to label the
        // layer.
        conf.add("name", b.first);
        Config features("features");
        features.add("driver", "ogr");
        features.add("url", b.first);
        conf.add(features);
        Config style("style", b.second);
        style.add("type", "text/css");
        Config styles("styles");
        styles.add(style);
        conf.add(styles);
        layers.push_back(new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(conf))));
    }

    osgViewer::Viewer viewer;
    const char* surface = bench::setUpView(viewer, kWidth, kHeight);
    if (!surface)
        return 1;
    osg::Camera* camera = viewer.getCamera();

    // The map has no layers yet, so the warm-up frames time the bare globe as a baseline for the
    // later figures.
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    viewer.setSceneData(mapNode.get());
    viewer.realize();
    const SpatialReference* srs = map->getSRS();
    int frame = 0;
    std::vector<double> warmUp;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        camera->setViewMatrix(viewAt(frame++, srs));
        const auto t0 = std::chrono::steady_clock::now();
        viewer.frame();
        warmUp.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }

    // Adding the layers opens their sources here; the map node attaches them
    // at once and their compile starts on the workers.
    const auto start = std::chrono::steady_clock::now();
    // Sources are opened inside addLayer, so the status is already meaningful right after it and a
    // bad file ends the run here.
    for (const auto& layer : layers) {
        map->addLayer(layer.get());
        if (layer->getStatus().isError()) {
            std::fprintf(stderr, "cannot open %s: %s\n", layer->getName().c_str(),
                         layer->getStatus().toString().c_str());
            return 1;
        }
    }
    const double addMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    // A layer that has no graph yet counts as not passing, so the loop can ask from its first
    // frame on.
    const auto all = [&](bool (FeatureModelGraph::*test)() const) {
        for (const auto& l : layers)
            if (!l->getFeatureModelGraph() || !(l->getFeatureModelGraph()->*test)())
                return false;
        return true;
    };
    // Frames while a worker compiles, while the results are attached (one
    // batch a frame), and after.
    std::vector<double> compiling, attaching, after;
    double compiledAt = 0.0, attachedAt = 0.0;
    while (!viewer.done()) {
        // The state is read before the frame is drawn, so a frame is filed under the phase it
        // began in: the one that attaches the last batch still counts as attaching.
        const bool wasCompiled = all(&FeatureModelGraph::isCompiled);
        const bool wasAttached = all(&FeatureModelGraph::isAttached);
        camera->setViewMatrix(viewAt(frame++, srs));
        const auto t0 = std::chrono::steady_clock::now();
        viewer.frame();
        const auto t1 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        const double elapsed = std::chrono::duration<double>(t1 - start).count();
        if (wasAttached) {
            after.push_back(ms);
            if (int(after.size()) >= kFramesAfter)
                break;
            continue;
        }
        (wasCompiled ? attaching : compiling).push_back(ms);
        // Zero means not yet seen, so only the first frame that ends with everything compiled sets
        // the time.
        if (!compiledAt && all(&FeatureModelGraph::isCompiled))
            compiledAt = elapsed;
        if (all(&FeatureModelGraph::isAttached))
            attachedAt = elapsed;
        if (elapsed > kMaxCompileSeconds) {
            std::fprintf(stderr, "the compile did not finish in %.0f s\n", kMaxCompileSeconds);
            return 1;
        }
    }

    std::printf("feature compile: %d lines + %d polygons (with holes), %dx%d (%s), globe\n", kLines, kPolygons, kWidth,
                kHeight, surface);
    for (const auto& l : layers) {
        const FeatureModelGraph* g = l->getFeatureModelGraph();
        std::printf("compiled %-9s %6u features in %.2f s (worker thread)\n",
                    l->getName().find("lines") != std::string::npos ? "lines:" : "polygons:",
                    g->getNumFeaturesCompiled(), g->getCompileSeconds());
    }
    std::printf("adding the layers      %.1f ms (opening the shapefiles, on the frame loop's thread)\n", addMs);
    std::printf("compiled after         %.2f s, all attached after %.2f s\n", compiledAt, attachedAt);
    printFrames("frames before (terrain)", warmUp);
    printFrames("frames while compiling", compiling);
    printFrames("frames while attaching", attaching);
    printFrames("frames after", after);

    // Batches as compiled against batches merged (what the graph attaches):
    // lines compiled 1000 at a time, drawn on the same globe.
    std::printf("\n%-9s %16s %16s %7s\n", "lines", "unmerged median", "merged median", "ratio");
    Style lineStyle;
    lineStyle.getOrCreate<LineSymbol>()->stroke() = Stroke(Color::Yellow);
    lineStyle.getOrCreate<LineSymbol>()->stroke()->width() = 2.0f;
    // The two feature layers stay in the map, so both medians are whole-frame times that include
    // them and the terrain.
    for (int count : {1000, 10000, 100000}) {
        FeatureList features;
        for (int i = 0; i < count; ++i) {
            osg::ref_ptr<LineString> ls = new LineString();
            double lon = lonDist(rng), lat = latDist(rng);
            for (int k = 0; k < 8; ++k) {
                ls->push_back(osg::Vec3d(lon, lat, 0));
                lon += step(rng);
                lat += step(rng);
            }
            features.push_back(new Feature(ls.get(), srs));
        }
        // Braces are needed: with parentheses this would declare a function.
        GeometryCompiler compiler{GeometryCompilerOptions()};
        osg::ref_ptr<osg::Group> plain = new osg::Group(), merged = new osg::Group();
        FeatureList batch;
        // Compiles the collected features into one node and empties the batch. An empty batch
        // gives no node, so the final call does nothing here, where every count is a multiple of
        // 1000.
        auto flush = [&] {
            osg::ref_ptr<osg::Node> node =
                batch.empty() ? nullptr : compiler.compile(batch, lineStyle, FilterContext());
            batch.clear();
            if (!node.valid())
                return;
            plain->addChild(node.get());
            // mergeBatch changes the node it is given, so it works on a deep copy that shares no
            // geometry with the unmerged one. It merges within a batch only: 100000 lines still
            // give up to 100 children in each group.
            osg::ref_ptr<osg::Node> copy = static_cast<osg::Node*>(node->clone(osg::CopyOp::DEEP_COPY_ALL));
            FeatureModelGraph::mergeBatch(copy.get());
            merged->addChild(copy.get());
        };
        for (const auto& f : features) {
            batch.push_back(f);
            if (batch.size() >= 1000)
                flush();
        }
        flush();
        double medians[2] = {0, 0};
        // The two groups hang in the scene one after the other, never together; the ref_ptrs keep
        // each alive after its removal.
        for (int m = 0; m < 2; ++m) {
            mapNode->getLayerNodeGroup()->addChild(m == 0 ? plain.get() : merged.get());
            std::vector<double> ms;
            for (int i = 0; i < 70; ++i) {
                camera->setViewMatrix(viewAt(frame++, srs));
                const auto t0 = std::chrono::steady_clock::now();
                viewer.frame();
                // The first 10 frames after the switch are left out, as they can include one-time
                // work such as uploading the new geometry; 60 samples remain.
                if (i >= 10)
                    ms.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            medians[m] = bench::percentile(ms, 0.5);
            mapNode->getLayerNodeGroup()->removeChild(m == 0 ? plain.get() : merged.get());
        }
        // A ratio above 1 means merging helps: 6 ms unmerged against 3 ms merged prints 2.00.
        std::printf("%-9d %13.2f ms %13.2f ms %7.2f\n", count, medians[0], medians[1], medians[0] / medians[1]);
    }
    return 0;
}
