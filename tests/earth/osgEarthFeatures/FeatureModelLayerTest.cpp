// Feature model layers ("feature_model", and model layers of the
// "feature_geom" driver): features from their own block or a named feature
// source layer, styled by selectors and queries, filtered through the filter
// registry, compiled off the calling thread and attached by the update
// traversal under a range node, on the globe and on a projected map.
#include "FeatureLayerFixtures.h"

#include "../osgEarth/TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>
#include <osgEarth/SpatialReference>
#include <osgEarthFeatures/FeatureModelGraph>
#include <osgEarthFeatures/FeatureModelLayer>
#include <osgEarthFeatures/FeatureSourceLayer>
#include <osgEarthFeatures/Filter>

#include <chrono>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <mutex>
#include <thread>

using namespace osgEarth;
using namespace osgEarth::Features;
using namespace feature_test;

namespace {

// Drops the features whose "kind" is "field" and notes the thread it ran
// on; registered by name below.
class DropFieldsFilter : public FeatureFilter
{
public:
    // The filter has no settings, but it takes a Config because the registry creates it from its
    // block.
    explicit DropFieldsFilter(const Config&) {}
    FilterContext push(FeatureList& features, FilterContext& context) override
    {
        {
            // The worker writes the id while the test thread may read it, so both sides hold the
            // mutex. The lock covers only this write, not the filtering.
            std::lock_guard<std::mutex> lock(mutex());
            lastThread() = std::this_thread::get_id();
        }
        // Edits the caller's list in place, so the dropped features never reach the geometry
        // compile; the context goes back unchanged.
        features.remove_if([](const osg::ref_ptr<Feature>& f) { return f->getString("kind") == "field"; });
        return context;
    }
    // Function statics, made on first use and shared by all instances of the filter. The test
    // never sees the instance that the registry creates, so this is how it gets at the result;
    // hold this mutex when using lastThread().
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::thread::id& lastThread()
    {
        static std::thread::id id;
        return id;
    }
};

// The first argument becomes the key by which a "filters" block names the filter.
OSGEARTH_REGISTER_SIMPLE_FEATUREFILTER(drop_fields_for_test, DropFieldsFilter);

// Gives each test a fresh directory with the same three shapes, and the helpers that take a layer
// from its block to an attached graph. Since every test has its own fixture object, files do not
// carry over between tests.
class FeatureModelLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so the tests can count on
        // the file being there.
        ASSERT_TRUE(_dir.isValid());
        // Two lakes and a field, about a degree across each.
        ASSERT_TRUE(writeShapefile(shp(), {{"POLYGON((10 20,11 20,11 21,10 21,10 20))", "lake"},
                                           {"POLYGON((12 20,13 20,13 21,12 21,12 20))", "field"},
                                           {"POLYGON((14 20,15 20,15 21,14 21,14 20))", "lake"}}));
    }

    std::string shp() const { return _dir.filePath("shapes.shp").toStdString(); }

    // A "feature_model" block of the shapes.
    Config layerBlock(const std::string& key = "feature_model") const
    {
        // The key picks the layer class. A "feature_model" layer needs no driver, while a plain
        // "model" layer has to name "feature_geom" to get the same graph.
        Config conf(key);
        conf.add("name", "shapes");
        if (key == "model")
            conf.add("driver", "feature_geom");
        conf.add(ogrFeatures(shp()));
        conf.add(cssStyles("default { fill: #ff0000; render-lighting: false; }"));
        return conf;
    }

    // Adds the layer to a map of the kind, with a map node, and waits for the
    // compile; the update traversal then attaches the result.
    static FeatureModelGraph* attachAndCompile(Layer* layer, Map* map, osg::ref_ptr<MapNode>& mapNode)
    {
        // The order matters: the graph is created when the map node attaches the layer, so it is
        // asked for only after that. The returned pointer is not owned; the caller keeps layer and
        // mapNode alive while using it.
        map->addLayer(layer);
        mapNode = new MapNode(map);
        FeatureModelGraph* graph = graphOf(layer);
        if (!graph)
            return nullptr;
        // Waits up to 30 seconds for the worker. Nothing is in the scene yet after that: attaching
        // takes one traversal for the style groups and one for each batch, so a layer with a
        // single batch needs two of the ten allowed below.
        EXPECT_TRUE(graph->waitUntilCompiled(30.0));
        // One batch a traversal: the style groups first, then their batches.
        for (int i = 0; i < 10 && !graph->isAttached(); ++i)
            terrain_test::update(mapNode.get());
        EXPECT_TRUE(graph->isAttached());
        return graph;
    }

    // The two layer classes are tried in turn, as each has its own getter; null for another kind
    // of layer, or when the layer has no graph.
    static FeatureModelGraph* graphOf(Layer* layer)
    {
        if (FeatureModelLayer* f = dynamic_cast<FeatureModelLayer*>(layer))
            return f->getFeatureModelGraph();
        if (ModelLayer* m = dynamic_cast<ModelLayer*>(layer))
            return m->getFeatureModelGraph();
        return nullptr;
    }

    static osg::Node* nodeOf(Layer* layer)
    {
        if (FeatureModelLayer* f = dynamic_cast<FeatureModelLayer*>(layer))
            return f->getNode();
        if (ModelLayer* m = dynamic_cast<ModelLayer*>(layer))
            return m->getNode();
        return nullptr;
    }

    QTemporaryDir _dir;
};

// Looks through every path from a root down to the node, so a node with several parents counts if
// just one path passes the ancestor. A path ends with the node itself, so a node also counts as
// being under itself.
bool isUnder(const osg::Node* node, const osg::Node* ancestor)
{
    for (const osg::NodePath& path : node->getParentalNodePaths())
        if (std::find(path.begin(), path.end(), ancestor) != path.end())
            return true;
    return false;
}

// Reads the first colour only. An array of another type, or an empty or missing one, gives -1 in
// all parts, which matches no real colour and so fails the comparison.
osg::Vec4 colourOf(const osg::Geometry* g)
{
    const osg::Vec4Array* c = dynamic_cast<const osg::Vec4Array*>(g->getColorArray());
    return c && !c->empty() ? c->front() : osg::Vec4(-1, -1, -1, -1);
}

} // namespace

TEST_F(FeatureModelLayerTest, BothLayerKindsBuildTheirNodeUnderTheMapNode)
{
    for (const char* key : {"feature_model", "model"}) {
        SCOPED_TRACE(key);
        osg::ref_ptr<Layer> layer = Layer::create(ConfigOptions(layerBlock(key)));
        ASSERT_TRUE(layer.valid());
        osg::ref_ptr<Map> map = terrain_test::makeMap(true);
        osg::ref_ptr<MapNode> mapNode;
        FeatureModelGraph* graph = attachAndCompile(layer.get(), map.get(), mapNode);
        ASSERT_NE(graph, nullptr) << layer->getStatus().toString();
        EXPECT_TRUE(graph->getStatus().isOK()) << graph->getStatus().toString();
        // Two lakes and a field; the default style has no query and takes them all.
        EXPECT_EQ(graph->getNumFeaturesCompiled(), 3u);
        // Both the graph and the node the layer hands out must hang below the map node, whichever
        // class created them.
        EXPECT_TRUE(isUnder(graph, mapNode->getLayerNodeGroup()));
        EXPECT_TRUE(isUnder(nodeOf(layer.get()), mapNode->getLayerNodeGroup()));

        const std::vector<osg::Geometry*> geoms = geometriesUnder(graph);
        ASSERT_FALSE(geoms.empty());
        for (osg::Geometry* g : geoms)
            EXPECT_EQ(colourOf(g), osg::Vec4(1, 0, 0, 1));
        // On the globe: the geometry lies about an earth radius from the centre.
        EXPECT_NEAR(osg::Vec3d(graph->getBound().center()).length(), 6.37e6, 5e4);
    }
}

TEST_F(FeatureModelLayerTest, SelectorsStyleFeaturesByQuery)
{
    Config conf("feature_model");
    conf.add("name", "shapes");
    conf.add(ogrFeatures(shp()));
    // Two named styles, neither of them a default: a feature is drawn only through a selector
    // whose query it meets.
    Config styles = cssStyles("water { fill: #0000ff; } land { fill: #00ff00; }");
    Config water("selector");
    water.add("style", "water");
    Config q("query");
    q.add("expr", "kind = 'lake'");
    water.add(q);
    styles.add(water);
    Config land("selector");
    land.add("style", "land");
    Config q2("query");
    q2.add("expr", "kind = 'field'");
    land.add(q2);
    styles.add(land);
    conf.add(styles);

    osg::ref_ptr<FeatureModelLayer> layer = new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(conf)));
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    osg::ref_ptr<MapNode> mapNode;
    FeatureModelGraph* graph = attachAndCompile(layer.get(), map.get(), mapNode);
    ASSERT_NE(graph, nullptr) << layer->getStatus().toString();
    // Each shape meets exactly one query, two as lakes and one as a field, so the count is again 3
    // and nothing is compiled twice.
    EXPECT_EQ(graph->getNumFeaturesCompiled(), 3u);

    // One group per selector, named by its style, in selector order.
    osg::Group* result = graph->getRangeNode()->getChild(0)->asGroup();
    // The range node has one child, the result, and that child holds one group per selector.
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->getNumChildren(), 2u);
    EXPECT_EQ(result->getChild(0)->getName(), "water");
    EXPECT_EQ(result->getChild(1)->getName(), "land");
    for (osg::Geometry* g : geometriesUnder(result->getChild(0)))
        EXPECT_EQ(colourOf(g), osg::Vec4(0, 0, 1, 1));
    for (osg::Geometry* g : geometriesUnder(result->getChild(1)))
        EXPECT_EQ(colourOf(g), osg::Vec4(0, 1, 0, 1));
}

TEST_F(FeatureModelLayerTest, FiltersRegisteredByNameAreApplied)
{
    // The layer's own "filters" block, and the one of its feature source.
    for (bool onSource : {false, true}) {
        SCOPED_TRACE(onSource ? "filters of the features block" : "filters of the layer");
        Config conf = layerBlock();
        Config filters("filters");
        filters.add(Config("drop_fields_for_test"));
        // The features block is already inside conf, so it has to be changed in place for the
        // filter to become part of the source's settings.
        if (onSource)
            conf.mutable_child("features")->add(filters);
        else
            conf.add(filters);
        osg::ref_ptr<FeatureModelLayer> layer = new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(conf)));
        osg::ref_ptr<Map> map = terrain_test::makeMap(true);
        osg::ref_ptr<MapNode> mapNode;
        FeatureModelGraph* graph = attachAndCompile(layer.get(), map.get(), mapNode);
        ASSERT_NE(graph, nullptr) << layer->getStatus().toString();
        // Three shapes less the one field. The count is taken after filtering, wherever the filter
        // was declared.
        EXPECT_EQ(graph->getNumFeaturesCompiled(), 2u) << "the field is dropped";
        {
            // Taken because the worker writes the id under the same mutex.
            std::lock_guard<std::mutex> lock(DropFieldsFilter::mutex());
            EXPECT_NE(DropFieldsFilter::lastThread(), std::this_thread::get_id()) << "features are compiled off "
                                                                                     "the calling thread";
        }
        // Only the layer's own block is expected in the graph's filter chain; with the filter in
        // the features block, the feature count is the proof.
        if (!onSource) {
            ASSERT_NE(graph->getFilters(), nullptr);
            EXPECT_EQ(graph->getFilters()->size(), 1u);
        }
    }
}

TEST_F(FeatureModelLayerTest, RangeNodeAndProjectedMapCoordinates)
{
    Config conf = layerBlock();
    conf.add("min_range", "100");
    conf.add("max_range", "5000000");
    osg::ref_ptr<FeatureModelLayer> layer = new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(conf)));
    osg::ref_ptr<Map> map = terrain_test::makeMap(false);
    osg::ref_ptr<MapNode> mapNode;
    FeatureModelGraph* graph = attachAndCompile(layer.get(), map.get(), mapNode);
    ASSERT_NE(graph, nullptr) << layer->getStatus().toString();

    osg::LOD* lod = graph->getRangeNode();
    // The ranges belong to the child of the LOD, so that child must be attached before they can be
    // read.
    ASSERT_EQ(lod->getNumChildren(), 1u);
    EXPECT_FLOAT_EQ(lod->getMinRange(0), 100.0f);
    EXPECT_FLOAT_EQ(lod->getMaxRange(0), 5000000.0f);

    // The shapes span 10..15 E, 20..21 N: on the flat map in Mercator metres.
    osg::Vec3d lo, hi;
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    // The corners are projected first and averaged afterwards, because Mercator y does not grow
    // evenly with latitude. The middle in x is 12.5 E, since the outer lakes lie evenly about it.
    ASSERT_TRUE(wgs84->transform(osg::Vec3d(10, 20, 0), map->getSRS(), lo));
    ASSERT_TRUE(wgs84->transform(osg::Vec3d(15, 21, 0), map->getSRS(), hi));
    const osg::BoundingSphere bound = lod->getBound();
    EXPECT_NEAR(bound.center().x(), (lo.x() + hi.x()) / 2, 2000.0);
    EXPECT_NEAR(bound.center().y(), (lo.y() + hi.y()) / 2, 2000.0);
    // The shapes have no height and the style has no offset or clamping, so on the flat map they
    // lie at z = 0.
    EXPECT_NEAR(bound.center().z(), 0.0, 1.0);
}

TEST_F(FeatureModelLayerTest, NamedFeatureSourceLayerAndMissingSources)
{
    // A feature source layer of the map, named by the layer.
    Config src("feature_source");
    src.add("name", "shapes source");
    src.add("driver", "ogr");
    src.add("url", shp());

    struct Case
    {
        const char* what;
        bool withSourceLayer;
        std::string sourceName; // "feature_source" key; empty: own features
        std::string url;        // own features block's url
        bool ok;
    };
    // Only the first case can work. In "other name" the map does have a source layer, but it is
    // called "shapes source" while the feature layer asks for "roads", so having some source is
    // not enough.
    const Case cases[] = {
        {"named source layer", true, "shapes source", "", true},
        {"no such source layer", false, "shapes source", "", false},
        {"other name", true, "roads", "", false},
        {"missing file", false, "", "nothing-here.shp", false},
        {"no features at all", false, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config conf("feature_model");
        conf.add("name", "shapes");
        // Each empty string leaves its key out altogether, so the last case gives the layer
        // neither a named source nor features of its own.
        if (!c.sourceName.empty())
            conf.add("feature_source", c.sourceName);
        if (!c.url.empty())
            conf.add(ogrFeatures(_dir.filePath(QString::fromStdString(c.url)).toStdString()));
        osg::ref_ptr<FeatureModelLayer> layer = new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(conf)));
        osg::ref_ptr<Map> map = terrain_test::makeMap(true);
        if (c.withSourceLayer)
            map->addLayer(Layer::create(ConfigOptions(src)));
        map->addLayer(layer.get());
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        // Checked only after the map node exists, because a named source can be looked up only
        // when the layer is attached to a map.
        EXPECT_EQ(layer->getStatus().isOK(), c.ok) << layer->getStatus().toString();
        if (!c.ok) {
            // A failed layer must explain itself and leave nothing behind: no graph, and no empty
            // node below the map node.
            EXPECT_FALSE(layer->getStatus().message().empty());
            EXPECT_EQ(layer->getFeatureModelGraph(), nullptr);
            EXPECT_EQ(mapNode->getLayerNodeGroup()->getNumChildren(), 0u);
            continue;
        }
        FeatureModelGraph* graph = layer->getFeatureModelGraph();
        ASSERT_NE(graph, nullptr);
        // The graph is not attached here, since no traversal runs; the count is already known when
        // the compile ends.
        ASSERT_TRUE(graph->waitUntilCompiled(30.0));
        EXPECT_EQ(graph->getNumFeaturesCompiled(), 3u);
    }
}

TEST_F(FeatureModelLayerTest, SwitchedLikeOtherModelLayers)
{
    osg::ref_ptr<FeatureModelLayer> layer =
        new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(layerBlock())));
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    osg::ref_ptr<MapNode> mapNode;
    ASSERT_NE(attachAndCompile(layer.get(), map.get(), mapNode), nullptr);
    osg::Group* group = mapNode->getLayerNodeGroup();
    ASSERT_EQ(group->getNumChildren(), 1u);

    // The switch only marks the layer; the group follows at the next update traversal, which is
    // why one is run after each change.
    layer->setVisible(false);
    terrain_test::update(mapNode.get());
    EXPECT_EQ(group->getNumChildren(), 0u);
    layer->setVisible(true);
    // Visible again but disabled, with no traversal in between: the group stays empty, so being
    // visible is not enough. Both switches must be on for the node to return.
    layer->setEnabled(false);
    terrain_test::update(mapNode.get());
    EXPECT_EQ(group->getNumChildren(), 0u);
    layer->setEnabled(true);
    terrain_test::update(mapNode.get());
    ASSERT_EQ(group->getNumChildren(), 1u);
    // The same node comes back, so switching a layer does not build it anew.
    EXPECT_EQ(group->getChild(0), layer->getNode());
}

TEST_F(FeatureModelLayerTest, LayerLetGoOfDuringTheCompile)
{
    // Everything released at once, the compile perhaps still running: the
    // worker stops and nothing is left running.
    for (int i = 0; i < 5; ++i) {
        // Rounds 0, 2 and 4 use the globe, 1 and 3 the flat map.
        osg::ref_ptr<Map> map = terrain_test::makeMap(i % 2 == 0);
        osg::ref_ptr<FeatureModelLayer> layer =
            new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(layerBlock())));
        map->addLayer(layer.get());
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        // An observer does not keep the graph alive and turns invalid when it is deleted, which is
        // what the test waits for.
        osg::observer_ptr<FeatureModelGraph> graph = layer->getFeatureModelGraph();
        ASSERT_TRUE(graph.valid());
        // Map node, map and layer all have to go, as any of them can hold on to the graph. There
        // is no wait for the compile before this, so the worker may be at any stage.
        mapNode = nullptr;
        map = nullptr;
        layer = nullptr;
        // A worker that was just finishing lets go of it a moment later.
        for (int t = 0; t < 500 && graph.valid(); ++t)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(graph.valid()) << "the graph went with its layer";
    }
}

TEST_F(FeatureModelLayerTest, ResultIsAttachedOneBatchATraversal)
{
    // 2500 short lines: three batches of at most 1000 features.
    std::vector<Shape> lines;
    for (int i = 0; i < 2500; ++i) {
        const double lon = -50.0 + (i % 100), lat = -20.0 + (i / 100);
        lines.push_back({"LINESTRING(" + std::to_string(lon) + " " + std::to_string(lat) + "," +
                             std::to_string(lon + 0.5) + " " + std::to_string(lat + 0.5) + ")",
                         "road"});
    }
    // A file of its own beside the fixture's shapes, in the same temporary directory.
    const std::string path = _dir.filePath("lines.shp").toStdString();
    ASSERT_TRUE(writeShapefile(path, lines));
    Config conf("feature_model");
    conf.add("name", "lines");
    conf.add(ogrFeatures(path));
    conf.add(cssStyles("default { stroke: #ffff00; }"));
    osg::ref_ptr<FeatureModelLayer> layer = new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(conf)));
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    map->addLayer(layer.get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    FeatureModelGraph* graph = layer->getFeatureModelGraph();
    ASSERT_NE(graph, nullptr) << layer->getStatus().toString();
    ASSERT_TRUE(graph->waitUntilCompiled(60.0));
    EXPECT_EQ(graph->getNumFeaturesCompiled(), 2500u);
    // The worker keeps its result outside the scene until the update traversal takes it over, so
    // the end of the compile alone changes nothing below the range node.
    EXPECT_EQ(graph->getRangeNode()->getNumChildren(), 0u) << "nothing attached before an update traversal";

    // The style group first, then one batch per traversal.
    terrain_test::update(mapNode.get());
    ASSERT_EQ(graph->getRangeNode()->getNumChildren(), 1u);
    // From the range node to the result, and from there to the group of the one style. The group
    // is in the scene before any of its batches.
    osg::Group* styleGroup = graph->getRangeNode()->getChild(0)->asGroup()->getChild(0)->asGroup();
    ASSERT_NE(styleGroup, nullptr);
    // The first pass sees an empty group, and each traversal adds one batch: 1000, 1000 and then
    // 500 features. Four traversals are needed in all, and isAttached() turns true only with the
    // last batch.
    for (unsigned batches = 0; batches < 3; ++batches) {
        EXPECT_EQ(styleGroup->getNumChildren(), batches);
        EXPECT_FALSE(graph->isAttached());
        terrain_test::update(mapNode.get());
    }
    EXPECT_EQ(styleGroup->getNumChildren(), 3u);
    EXPECT_TRUE(graph->isAttached());
}

TEST_F(FeatureModelLayerTest, ClampedToTheMapsElevationOffTheFrameLoop)
{
    // The worker clamps with heights sampled from the map's elevation layers.
    Config conf("feature_model");
    conf.add("name", "shapes");
    conf.add(ogrFeatures(shp()));
    conf.add(cssStyles("default { fill: #ff0000; altitude-clamping: terrain; }"));
    osg::ref_ptr<FeatureModelLayer> layer = new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(conf)));
    osg::ref_ptr<Map> map = terrain_test::makeMap(false);
    // The same height everywhere, so the result does not depend on where or how finely the worker
    // samples.
    map->addElevationLayer(
        terrain_test::makeElevationLayer("plateau", map->getProfile(), [](double, double) { return 500.0f; }).get());
    osg::ref_ptr<MapNode> mapNode;
    FeatureModelGraph* graph = attachAndCompile(layer.get(), map.get(), mapNode);
    ASSERT_NE(graph, nullptr) << layer->getStatus().toString();
    // On the flat map z is the height itself, so a clamped layer has its centre at 500 and an
    // unclamped one at 0.
    EXPECT_NEAR(graph->getRangeNode()->getBound().center().z(), 500.0, 1.0);
}

TEST(FeatureModelGraph, DrawingSwitchesOfTheLayerBlock)
{
    // Keys of the layer block and the GL modes they should lead to. No keys at all stands for the
    // defaults: culling and blending on, lighting left to the parents.
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> keys;
        osg::StateAttribute::GLModeValue lighting, cullFace, blend;
    };
    // getMode() also answers INHERIT for a mode that the state set does not hold. Turning blending
    // off therefore just leaves the mode unset, while culling and lighting are switched OFF
    // outright.
    const auto INHERIT = osg::StateAttribute::INHERIT;
    const auto ON = osg::StateAttribute::ON;
    const auto OFF = osg::StateAttribute::OFF;
    const Case cases[] = {
        {{}, INHERIT, ON, ON},
        {{{"lighting", "false"}}, OFF, ON, ON},
        {{{"backface_culling", "false"}, {"alpha_blending", "false"}}, INHERIT, OFF, INHERIT},
    };
    for (const Case& c : cases) {
        Config conf("feature_model");
        for (const auto& kv : c.keys)
            conf.add(kv.first, kv.second);
        // The drawing switches come from the block alone, so the graph is built without its first
        // two arguments and only its state set is looked at.
        osg::ref_ptr<FeatureModelGraph> graph = new FeatureModelGraph(nullptr, nullptr, conf);
        const osg::StateSet* ss = graph->getStateSet();
        ASSERT_NE(ss, nullptr);
        EXPECT_EQ(ss->getMode(GL_LIGHTING), c.lighting);
        EXPECT_EQ(ss->getMode(GL_CULL_FACE), c.cullFace);
        EXPECT_EQ(ss->getMode(GL_BLEND), c.blend);
    }
}

TEST_F(FeatureModelLayerTest, ModelSourceGivesTheFeatureSourceAndItsExtent)
{
    for (const char* key : {"feature_model", "model"}) {
        SCOPED_TRACE(key);
        osg::ref_ptr<Layer> layer = Layer::create(ConfigOptions(layerBlock(key)));
        ASSERT_TRUE(layer.valid());
        // FeatureModelLayer returns the feature model source directly. ModelLayer serves any
        // driver and returns the general type, so its source has to be cast, and null would mean
        // that another driver was made.
        FeatureModelSource* source = nullptr;
        if (auto* f = dynamic_cast<FeatureModelLayer*>(layer.get()))
            source = f->getModelSource();
        else if (auto* m = dynamic_cast<ModelLayer*>(layer.get()))
            source = dynamic_cast<FeatureModelSource*>(m->getModelSource());
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->getFeatureSource(), nullptr) << "not open yet";
        // Features from the layer's own block need no map, so opening the layer is enough to get
        // the source.
        ASSERT_TRUE(layer->open().isOK()) << layer->getStatus().toString();
        ASSERT_NE(source->getFeatureSource(), nullptr);
        ASSERT_NE(source->getFeatureSource()->getFeatureProfile(), nullptr);
        // A single extent around all three shapes, 10 to 15 E and 20 to 21 N, in the degrees of
        // the file. Shapefiles store doubles, hence the tight tolerance.
        ASSERT_EQ(source->getDataExtents().size(), 1u);
        const DataExtent& e = source->getDataExtents().front();
        EXPECT_NEAR(e.west(), 10.0, 1e-9);
        EXPECT_NEAR(e.east(), 15.0, 1e-9);
        EXPECT_NEAR(e.south(), 20.0, 1e-9);
        EXPECT_NEAR(e.north(), 21.0, 1e-9);
        EXPECT_FALSE(e.maxLevel().isSet()) << "not a tiled source";
    }

    // A named source is known once the layer is attached.
    Config src("feature_source");
    src.add("name", "shapes source");
    src.add("driver", "ogr");
    src.add("url", shp());
    Config conf("feature_model");
    conf.add("name", "named");
    conf.add("feature_source", "shapes source");
    osg::ref_ptr<FeatureModelLayer> named = new FeatureModelLayer(FeatureModelLayerOptions(ConfigOptions(conf)));
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    map->addLayer(Layer::create(ConfigOptions(src)));
    map->addLayer(named.get());
    // Adding both layers to the map is not enough to connect them; the name is resolved when the
    // map node attaches the layer.
    EXPECT_EQ(named->getModelSource()->getFeatureSource(), nullptr);
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    ASSERT_NE(named->getModelSource()->getFeatureSource(), nullptr);
    EXPECT_EQ(named->getModelSource()->getDataExtents().size(), 1u);
    ASSERT_NE(named->getFeatureModelGraph(), nullptr);
    // The worker reads the shapefile in the fixture's directory, so it gets up to 30 seconds to
    // finish before that directory is removed. The result of the wait is not tested.
    named->getFeatureModelGraph()->waitUntilCompiled(30.0);
}
