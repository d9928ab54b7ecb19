// A feature model layer on screen: a red polygon layer seen from above on
// the globe and on the flat map, while frames keep running during the
// compile.
#include "FeatureLayerFixtures.h"
#include "OffscreenViewer.h"

#include "../osgEarth/TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>
#include <osgEarthFeatures/FeatureModelGraph>
#include <osgEarthFeatures/FeatureModelLayer>
#include <osgEarthUtil/RTTPicker>

#include <gtest/gtest.h>

#include <osgDB/DatabasePager>

#include <QTemporaryDir>

using namespace osgEarth;
using namespace osgEarth::Features;

namespace {

const int W = 160, H = 120;

// Offscreen viewer with the waiting and sampling that both tests need. Compiling and paging go on
// in the background while frames are drawn, so settle() has to come before a pixel is read or a
// pick is made.
class View : public gl_test::OffscreenViewer
{
public:
    explicit View(osg::Node* scene) : OffscreenViewer(scene, W, H, 1.0, 1.0e8, true) {}

    // Frames until the graph is attached and the pager is idle; the number
    // of frames drawn before the graph was attached.
    int settle(const FeatureModelGraph* graph, int maxFrames = 600)
    {
        int framesBefore = 0;
        for (int i = 0; i < maxFrames; ++i) {
            viewer().frame();
            if (!graph->isAttached())
                ++framesBefore;
            osgDB::DatabasePager* pager = viewer().getDatabasePager();
            // At least seven frames are drawn, even if the graph is attached from the start, so
            // that a change made just before the call passes through an update. After that the
            // pager must have no requests, no running loads and nothing to merge. When maxFrames
            // runs out the loop simply ends, so callers check isAttached() themselves.
            if (i > 5 && graph->isAttached() && pager && pager->getFileRequestListSize() == 0 &&
                pager->getDataToMergeListSize() == 0 && !pager->getRequestsInProgress())
                break;
            // Leaves the background threads some time between frames; 600 frames sleep for 1.2
            // seconds or more in total.
            OpenThreads::Thread::microSleep(2000);
        }
        // One more frame, so that the image shows what the last update merged.
        viewer().frame();
        return framesBefore;
    }

    void addHandler(osgGA::GUIEventHandler* handler) { viewer().addEventHandler(handler); }

    // A pick at window pixels, answered within a few frames.
    bool pick(Util::RTTPicker* picker, float x, float y, Picker::Callback* callback)
    {
        // False means the picker did not accept the request, and the callback should not be waited
        // for.
        if (!picker->pick(&viewer(), x, y, callback))
            return false;
        // The answer comes while frames run, so four are drawn; true is returned only if no pick
        // is pending any more.
        for (int i = 0; i < 4; ++i)
            viewer().frame();
        return picker->getNumPendingPicks() == 0;
    }

    bool isRed(int x, int y) const
    {
        // Wide limits instead of an exact match leave room for blending and rounding, but white
        // terrain still fails on green and blue.
        const osg::Vec3 c = rgb(x, y);
        return c.x() > 0.8f && c.y() < 0.2f && c.z() < 0.2f;
    }
};

} // namespace

TEST(FeatureModelLayerGl, RedPolygonSeenFromAboveOnBothMaps)
{
    // Declared before the layers and the view, so it is destroyed after them and the shapefile
    // stays in place while they can still read it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string shp = dir.filePath("square.shp").toStdString();
    // A square of one degree around (10.5 E, 20.5 N).
    ASSERT_TRUE(feature_test::writeShapefile(shp, {{"POLYGON((10 20,11 20,11 21,10 21,10 20))", "lake"}}));

    for (bool geocentric : {true, false}) {
        SCOPED_TRACE(geocentric ? "globe" : "flat map");
        Config conf("feature_model");
        conf.add("name", "square");
        conf.add(feature_test::ogrFeatures(shp));
        // Lifted above the (white) terrain so that the two never fight.
        conf.add(feature_test::cssStyles("default { fill: #ff0000; render-lighting: false; altitude-offset: 2000; }"));
        osg::ref_ptr<Map> map = terrain_test::makeMap(geocentric);
        osg::ref_ptr<FeatureModelLayer> layer = new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(conf)));
        map->addLayer(layer.get());
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        // Asked for after the map node is made, because the graph exists only once the layer is
        // attached to a map; the status tells why if it is missing.
        ASSERT_NE(layer->getFeatureModelGraph(), nullptr) << layer->getStatus().toString();

        View view(mapNode.get());
        if (!view.ok)
            GTEST_SKIP() << "no OpenGL context";
        const GeoPoint centre(SpatialReference::create("wgs84"), 10.5, 20.5, 0.0, ALTMODE_ABSOLUTE);
        osg::Vec3d target;
        if (geocentric) {
            // On the globe both points become geocentric coordinates. The eye is 500 km above the
            // same longitude and latitude as the target, so the camera looks straight down, and
            // the earth's axis as up vector puts north at the top.
            ASSERT_TRUE(centre.toWorld(target));
            osg::Vec3d eye;
            ASSERT_TRUE(GeoPoint(SpatialReference::create("wgs84"), 10.5, 20.5, 5.0e5, ALTMODE_ABSOLUTE).toWorld(eye));
            view.lookAt(eye, target, osg::Vec3d(0, 0, 1));
        } else {
            // The flat map has its own projected coordinates, so the centre is transformed to the
            // map's SRS first. Height is then plain z and north is +y.
            target = centre.transform(map->getSRS()).vec3d();
            view.lookAt(target + osg::Vec3d(0, 0, 5.0e5), target, osg::Vec3d(0, 1, 0));
        }
        view.settle(layer->getFeatureModelGraph());
        ASSERT_TRUE(layer->getFeatureModelGraph()->isAttached());

        // The view is about 270 km across, the square about 105 km: red in
        // the middle, the terrain at the corners.
        EXPECT_TRUE(view.isRed(W / 2, H / 2));
        // At 270 km over 160 pixels, a pixel is about 1.7 km. Ten pixels are some 17 km, well
        // within the square's half width of about 52 km, or 31 pixels.
        EXPECT_TRUE(view.isRed(W / 2 + 10, H / 2 - 10));
        EXPECT_FALSE(view.isRed(2, 2));
        EXPECT_FALSE(view.isRed(W - 3, H - 3));

        // Hidden, the square leaves the view.
        layer->setVisible(false);
        // The layer is taken out by an update traversal, so frames must run before the pixel is
        // read again.
        view.settle(layer->getFeatureModelGraph());
        EXPECT_FALSE(view.isRed(W / 2, H / 2));
    }
}

// With "feature_indexing", a pick on a polygon leads to its own feature.
TEST(FeatureModelLayerGl, PickedPolygonsLeadToTheirFeatures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string shp = dir.filePath("two.shp").toStdString();
    // Two squares of half a degree side by side around 20.5 N.
    ASSERT_TRUE(feature_test::writeShapefile(shp, {{"POLYGON((10 20,10.5 20,10.5 21,10 21,10 20))", "west"},
                                                   {"POLYGON((10.5 20,11 20,11 21,10.5 21,10.5 20))", "east"}}));
    Config conf("feature_model");
    conf.add("name", "two");
    conf.add(feature_test::ogrFeatures(shp));
    conf.add(feature_test::cssStyles("default { fill: #ff0000; render-lighting: false; altitude-offset: 2000; }"));
    // Without this block the graph need not have a feature index, which the test asks for below.
    Config indexing("feature_indexing");
    indexing.add("enabled", "true");
    conf.add(indexing);
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    osg::ref_ptr<FeatureModelLayer> layer = new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(conf)));
    map->addLayer(layer.get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    FeatureModelGraph* graph = layer->getFeatureModelGraph();
    ASSERT_NE(graph, nullptr) << layer->getStatus().toString();
    ASSERT_NE(graph->getFeatureIndex(), nullptr);

    View view(mapNode.get());
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    const osg::ref_ptr<const SpatialReference> wgs84 = SpatialReference::create("wgs84");
    osg::Vec3d target, eye;
    ASSERT_TRUE(GeoPoint(wgs84.get(), 10.5, 20.5, 0.0, ALTMODE_ABSOLUTE).toWorld(target));
    ASSERT_TRUE(GeoPoint(wgs84.get(), 10.5, 20.5, 5.0e5, ALTMODE_ABSOLUTE).toWorld(eye));
    view.lookAt(eye, target, osg::Vec3d(0, 0, 1));
    view.settle(graph);
    ASSERT_TRUE(graph->isAttached());
    // One entry for each polygon, although both are drawn in the same style.
    EXPECT_EQ(graph->getFeatureIndex()->size(), 2);

    // Keeps what the picker reports. The id starts at 0, which is not the id of any object, so a
    // callback that never ran looks different from a hit.
    struct Hit : public Picker::Callback
    {
        ObjectID id = 0;
        int misses = 0;
        void onHit(ObjectID i) override { id = i; }
        void onMiss() override { ++misses; }
    };
    osg::ref_ptr<Util::RTTPicker> picker = new Util::RTTPicker();
    // Added to the viewer before the first pick, so that the picker takes part in the frames that
    // pick() draws.
    view.addHandler(picker.get());
    const struct
    {
        // The squares meet at 10.5 E, the middle of the window. Fifteen pixels to either side are
        // about 25 km, near the middle of a half that is some 52 km wide.
        int x;
        const char* kind;
    } cases[] = {{W / 2 - 15, "west"}, {W / 2 + 15, "east"}};
    for (const auto& c : cases) {
        osg::ref_ptr<Hit> hit = new Hit();
        ASSERT_TRUE(view.pick(picker.get(), c.x, H / 2, hit.get()));
        ASSERT_NE(hit->id, 0u) << c.kind;
        // Goes the way an application would: the global object index gives the feature index for
        // the picked id, and that gives the feature. No pointer to the graph is needed; it is only
        // compared with the result.
        osg::ref_ptr<FeatureIndex> index = Registry::instance()->getObjectIndex()->get<FeatureIndex>(hit->id);
        ASSERT_TRUE(index.valid()) << c.kind;
        EXPECT_EQ(index.get(), graph->getFeatureIndex());
        Feature* feature = index->getFeature(hit->id);
        ASSERT_NE(feature, nullptr) << c.kind;
        EXPECT_EQ(feature->getString("kind"), c.kind);
    }
    // The terrain beside them is no feature.
    osg::ref_ptr<Hit> none = new Hit();
    // Pixel (3, 3) is about 130 km west of the centre, far outside both squares, so the callback
    // must report a miss and not a stale id.
    ASSERT_TRUE(view.pick(picker.get(), 3, 3, none.get()));
    EXPECT_EQ(none->misses, 1);
}
