// Model layers of the "simple" driver: the model file read relative to the
// document, its placement and visibility range, the node layout, paged
// models, altitudes relative to the terrain, and the map node following the
// layer list and the layers' switches.
#include "TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>
#include <osgEarthFeatures/FeatureModelSource>

#include <gtest/gtest.h>

#include <osg/ComputeBoundsVisitor>
#include <osg/Geode>
#include <osg/LOD>
#include <osg/MatrixTransform>
#include <osg/PagedLOD>
#include <osg/ShapeDrawable>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace osgEarth;

namespace {

// Gives each test its own temporary folder with a small model file in it, and helpers that build
// layer configurations as if they came from a document in that folder. GoogleTest makes a new
// fixture object per test, so files written by one test are not seen by another, and the folder
// goes away with the object.
class SimpleModelLayer : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on the
    // folder and on "box.osgt" being there.
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        // A box 2 x 4 x 6 centred on the model's origin.
        osg::ref_ptr<osg::Geode> geode = new osg::Geode();
        // Three different sides, so that a swapped axis or a scale applied to the wrong one shows
        // in the measured bounds.
        geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 2.0f, 4.0f, 6.0f)));
        geode->setName("box");
        ASSERT_TRUE(osgDB::writeNodeFile(*geode, path("box.osgt")));
    }

    // Turns a name relative to the temporary folder into a full path. It does not check that the
    // file exists, which the tests for missing files depend on.
    std::string path(const std::string& name) const
    {
        return _dir.filePath(QString::fromStdString(name)).toStdString();
    }

    // A "model" block as the document holds it, read from a document in the
    // temporary folder.
    Config block(const std::string& url, const std::vector<std::pair<std::string, std::string>>& extra = {}) const
    {
        Config conf("model");
        conf.add("name", "box model");
        conf.add("driver", "simple");
        // An empty url leaves the key out altogether instead of adding an empty value; the "no
        // url" case needs that.
        if (!url.empty())
            conf.add("url", url);
        for (const auto& kv : extra)
            conf.add(kv.first, kv.second);
        // Relative urls are resolved against the folder of this name. The document itself is never
        // written; its path alone matters. A test that adds a child block naming a relative file
        // afterwards has to set the referrer again.
        conf.setReferrer(path("doc.earth"));
        return conf;
    }

    // Creates the layer through the general factory, as a document would, and narrows it to a
    // model layer. The check is an EXPECT because ASSERT needs a function returning void, so a
    // wrong type is recorded as a failure and a null pointer is returned. The layer is not opened
    // here: a test calls open() itself or adds the layer to a map.
    static osg::ref_ptr<ModelLayer> makeLayer(const Config& conf)
    {
        osg::ref_ptr<Layer> layer = Layer::create(ConfigOptions(conf));
        osg::ref_ptr<ModelLayer> model = dynamic_cast<ModelLayer*>(layer.get());
        EXPECT_TRUE(model.valid());
        return model;
    }

    QTemporaryDir _dir;
};

// World position on the globe of a point given as longitude, latitude in degrees and altitude in
// metres, longitude first. Only fits geocentric maps; the flat map tests transform the point to
// the map's own reference system instead.
osg::Vec3d geocentric(double lon, double lat, double alt)
{
    osg::Vec3d world;
    GeoPoint(SpatialReference::create("wgs84"), lon, lat, alt, ALTMODE_ABSOLUTE).toWorld(world);
    return world;
}

// Whether the node lies anywhere in the map node's graph.
bool isUnder(const osg::Node* node, const MapNode* mapNode)
{
    // There is one path for every way up from the node to a root, so one path holding the map node
    // is enough. A detached node's paths end without meeting it.
    for (const osg::NodePath& path : node->getParentalNodePaths())
        if (std::find(path.begin(), path.end(), mapNode) != path.end())
            return true;
    return false;
}

} // namespace

TEST_F(SimpleModelLayer, PlacedAtItsPositionWithScaleAttitudeAndRange)
{
    // The url is relative, so this also covers finding the file beside the document.
    osg::ref_ptr<ModelLayer> layer = makeLayer(block("box.osgt", {{"long", "116.5"},
                                                                  {"lat", "39.9"},
                                                                  {"alt", "50"},
                                                                  {"scaleX", "3"},
                                                                  {"scaleY", "3"},
                                                                  {"scaleZ", "3"},
                                                                  {"heading", "90"},
                                                                  {"min_range", "10"},
                                                                  {"max_range", "5000"},
                                                                  {"lod_scale", "2"}}));
    // The layer is opened before a map exists, and the map node is made after the layer was added.
    // It must therefore pick up layers already in the map, where the next test covers layers that
    // arrive later.
    ASSERT_FALSE(layer->open().isError()) << layer->getStatus().toString();

    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    map->addLayer(layer.get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    ASSERT_EQ(mapNode->getModelLayerGroup()->getNumChildren(), 1u);
    EXPECT_EQ(mapNode->getModelLayerGroup()->getChild(0), layer->getNode());

    // The layer node is a group whose first child is the placed model.
    osg::Group* node = layer->getNode()->asGroup();
    ASSERT_NE(node, nullptr);
    ASSERT_GE(node->getNumChildren(), 1u);
    GeoTransform* xform = dynamic_cast<GeoTransform*>(node->getChild(0));
    ASSERT_NE(xform, nullptr);

    const osg::Vec3d expected = geocentric(116.5, 39.9, 50.0);
    // The box is symmetric about its origin, so scale and heading leave the centre of the bounds
    // at the placed point. The tolerance is a metre because bounding spheres are single precision
    // by default, and at these distances from the Earth's centre a float has steps of up to half a
    // metre.
    EXPECT_LT((osg::Vec3d(layer->getNode()->getBound().center()) - expected).length(), 1.0);

    osg::LOD* lod = dynamic_cast<osg::LOD*>(xform->getChild(0));
    ASSERT_NE(lod, nullptr);
    // Both ranges are multiplied by lod_scale: 10 x 2 = 20 and 5000 x 2 = 10000.
    EXPECT_FLOAT_EQ(lod->getMinRange(0), 20.0f);
    EXPECT_FLOAT_EQ(lod->getMaxRange(0), 10000.0f);

    // Along first children the model file's own node is reached.
    osg::MatrixTransform* local = dynamic_cast<osg::MatrixTransform*>(lod->getChild(0));
    ASSERT_NE(local, nullptr);
    ASSERT_EQ(local->getNumChildren(), 1u);
    EXPECT_EQ(local->getChild(0)->getName(), "box");

    // Heading 90 turns the box's 4 m (north) side to the east, scale 3 makes
    // it 12 m: the local box spans 12 east, 6 north, 18 up.
    osg::ComputeBoundsVisitor cbv;
    // The visit starts at the local transform, so its own scale and heading are included while the
    // placement on the globe above it is not. That keeps the bounds near zero, where a tolerance
    // of a millimetre is possible.
    local->accept(cbv);
    const osg::BoundingBox& box = cbv.getBoundingBox();
    EXPECT_NEAR(box.xMax() - box.xMin(), 12.0, 1e-3);
    EXPECT_NEAR(box.yMax() - box.yMin(), 6.0, 1e-3);
    EXPECT_NEAR(box.zMax() - box.zMin(), 18.0, 1e-3);

    // The local frame of the transform is east-north-up at the point.
    osg::Matrixd enu;
    ASSERT_TRUE(
        GeoPoint(SpatialReference::create("wgs84"), 116.5, 39.9, 50.0, ALTMODE_ABSOLUTE).createLocalToWorld(enu));
    // Compares the matrix translation, which is double precision, so the tolerance can be far
    // tighter than for the bounds above. It checks the position of the frame.
    EXPECT_LT((xform->getMatrix().getTrans() - enu.getTrans()).length(), 1e-3);
}

TEST_F(SimpleModelLayer, MapNodeFollowsAddRemoveAndMove)
{
    // Here the map node exists before any layer, so every change below reaches it through the
    // map's notifications.
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    osg::Group* group = mapNode->getModelLayerGroup();
    EXPECT_EQ(group->getNumChildren(), 0u);

    osg::ref_ptr<ModelLayer> a = makeLayer(block("box.osgt", {{"long", "10"}}));
    // One layer names the file relative to the document and the other by its full path; both must
    // open.
    osg::ref_ptr<ModelLayer> b = makeLayer(block(path("box.osgt"), {{"long", "20"}}));
    map->addLayer(a.get());
    map->addLayer(b.get());
    ASSERT_FALSE(a->getStatus().isError()) << a->getStatus().toString();
    ASSERT_FALSE(b->getStatus().isError()) << b->getStatus().toString();
    ASSERT_EQ(group->getNumChildren(), 2u);
    // The order of children follows the order of layers in the map, which is why positions are
    // compared and not just the count.
    EXPECT_EQ(group->getChild(0), a->getNode());
    EXPECT_EQ(group->getChild(1), b->getNode());

    map->moveLayer(b.get(), 0);
    ASSERT_EQ(group->getNumChildren(), 2u);
    EXPECT_EQ(group->getChild(0), b->getNode());
    EXPECT_EQ(group->getChild(1), a->getNode());

    // The layer is still held by the test's own pointer, so its node outlives the removal and can
    // be checked for being detached.
    map->removeLayer(b.get());
    ASSERT_EQ(group->getNumChildren(), 1u);
    EXPECT_EQ(group->getChild(0), a->getNode());
    EXPECT_FALSE(isUnder(b->getNode(), mapNode.get()));
    EXPECT_TRUE(isUnder(a->getNode(), mapNode.get()));

    // A disabled layer's node is not attached.
    osg::ref_ptr<ModelLayer> off = makeLayer(block("box.osgt", {{"enabled", "false"}}));
    map->addLayer(off.get());
    // Still the one child from before: the layer is in the map's list but adds nothing to the
    // group.
    EXPECT_EQ(group->getNumChildren(), 1u);
}

// On a flat map world coordinates are the map's own units, so the expected point is transformed to
// the map's reference system and compared directly, without going through the geocentric helper.
TEST_F(SimpleModelLayer, ProjectedMapPlacesInMapUnits)
{
    osg::ref_ptr<Map> map = terrain_test::makeMap(false);
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    osg::ref_ptr<ModelLayer> layer = makeLayer(block("box.osgt", {{"long", "10"}, {"lat", "20"}, {"alt", "5"}}));
    map->addLayer(layer.get());
    ASSERT_EQ(mapNode->getModelLayerGroup()->getNumChildren(), 1u);
    const GeoPoint expected =
        GeoPoint(SpatialReference::create("wgs84"), 10.0, 20.0, 5.0, ALTMODE_ABSOLUTE).transform(map->getSRS());
    ASSERT_TRUE(expected.isValid());
    EXPECT_LT((osg::Vec3d(layer->getNode()->getBound().center()) - expected.vec3d()).length(), 1.0);
}

// Each case must fail at open with a message, and adding the failed layer to a map must leave it
// with an empty node and not a null one.
TEST_F(SimpleModelLayer, BadModelFilesGiveAnError)
{
    struct Case
    {
        const char* what;
        std::string url;
        std::vector<std::pair<std::string, std::string>> extra;
    };
    // The cases fail at different steps: no file named, a file that is not there, a file that
    // exists but cannot be read as a model, and a good file whose scale would flatten it to
    // nothing along x.
    const Case cases[] = {
        {"no url", "", {}},
        {"missing file", "nothing-here.osgt", {}},
        {"not a model", "notes.txt", {}},
        {"zero scale", "box.osgt", {{"scaleX", "0"}}},
    };
    {
        // Written so that "notes.txt" exists; otherwise that case would only repeat the missing
        // file.
        QFile f(QString::fromStdString(path("notes.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a model");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        osg::ref_ptr<ModelLayer> layer = makeLayer(block(c.url, c.extra));
        EXPECT_TRUE(layer->open().isError());
        EXPECT_FALSE(layer->getStatus().message().empty());
        osg::ref_ptr<Map> map = terrain_test::makeMap(true);
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        // The map node is already listening at this point, so it has to cope with a layer that
        // failed to open.
        map->addLayer(layer.get());
        // The layer keeps its empty node.
        EXPECT_EQ(layer->getNode()->asGroup()->getNumChildren(), 0u);
    }
}

// Paging moves the reading out of open(), so the scale cannot be applied to a loaded node there.
// The test looks at what the paged node will request, then makes the same request itself, without
// a viewer or a pager thread.
TEST_F(SimpleModelLayer, PagedModelIsReadLaterUnderItsAttitude)
{
    osg::ref_ptr<ModelLayer> layer = makeLayer(block("box.osgt", {{"paged", "true"},
                                                                  {"scaleX", "2"},
                                                                  {"scaleY", "2"},
                                                                  {"scaleZ", "2"},
                                                                  {"min_range", "0"},
                                                                  {"max_range", "8000"},
                                                                  {"loading_priority_offset", "3"}}));
    ASSERT_FALSE(layer->open().isError()) << layer->getStatus().toString();
    GeoTransform* xform = dynamic_cast<GeoTransform*>(layer->getNode()->asGroup()->getChild(0));
    ASSERT_NE(xform, nullptr);
    osg::PagedLOD* plod = dynamic_cast<osg::PagedLOD*>(xform->getChild(0));
    ASSERT_NE(plod, nullptr);
    // Nothing is read at open.
    EXPECT_EQ(plod->getNumChildren(), 0u);
    // The name is stored as a full path, already resolved against the document's folder, since the
    // pager does not know the document.
    EXPECT_EQ(plod->getFileName(0), path("box.osgt"));
    EXPECT_FLOAT_EQ(plod->getMaxRange(0), 8000.0f);
    EXPECT_FLOAT_EQ(plod->getPriorityOffset(0), 3.0f);

    // What the pager reads with the node's options is the model under its
    // scale and attitude transform.
    const osgDB::Options* options = dynamic_cast<const osgDB::Options*>(plod->getDatabaseOptions());
    ASSERT_NE(options, nullptr);
    // The same file read without these options would give the plain geode. With them the result is
    // a transform holding it, so the attitude travels with the options.
    osg::ref_ptr<osg::Node> read = osgDB::readRefNodeFile(plod->getFileName(0), options);
    osg::MatrixTransform* local = dynamic_cast<osg::MatrixTransform*>(read.get());
    ASSERT_NE(local, nullptr);
    ASSERT_EQ(local->getNumChildren(), 1u);
    EXPECT_EQ(local->getChild(0)->getName(), "box");
    osg::ComputeBoundsVisitor cbv;
    local->accept(cbv);
    // The box is 6 high and scaleZ is 2, which gives 12.
    EXPECT_NEAR(cbv.getBoundingBox().zMax() - cbv.getBoundingBox().zMin(), 12.0, 1e-3);

    // A paged file that is not there fails at open, like an unpaged one.
    osg::ref_ptr<ModelLayer> missing = makeLayer(block("nothing-here.osgt", {{"paged", "true"}}));
    // The check for the file happens at open even though its content is read later, so a wrong url
    // is reported at once and not when the camera comes near.
    EXPECT_TRUE(missing->open().isError());
}

// Runs every clamping value on a globe and on a flat map over constant terrain of 100 m, with the
// model's own altitude at 50 m.
TEST_F(SimpleModelLayer, AltitudeRelativeToTheTerrain)
{
    struct Case
    {
        const char* clamping;
        double expected; // height above the ellipsoid, over 100 m of terrain
    };
    // With no style or "none" the altitude counts from the ellipsoid: 50. The relative modes add
    // the terrain: 100 + 50 = 150. The terrain modes drop the model's altitude and give 100. A
    // null pointer stands for no style block at all.
    const Case cases[] = {
        {nullptr, 50.0},         {"none", 50.0},     {"relative", 150.0},
        {"relative-gpu", 150.0}, {"terrain", 100.0}, {"terrain-drape", 100.0},
    };
    // Inside this loop the name is the flag and hides the helper function of the same name, so
    // points are built with GeoPoint directly.
    for (bool geocentric : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.clamping ? c.clamping : "no style") + (geocentric ? " globe" : " flat"));
            osg::ref_ptr<Map> map = terrain_test::makeMap(geocentric);
            // The height function ignores its arguments, so tiles of any level give the same 100 m
            // and the expected height does not depend on which of them are loaded.
            map->addElevationLayer(terrain_test::makeElevationLayer("flat", map->getProfile(), [](double, double) {
                                       return 100.0f;
                                   }).get());
            osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
            Config conf = block("box.osgt", {{"long", "10"}, {"lat", "20"}, {"alt", "50"}});
            if (c.clamping) {
                Config style("style", std::string("altitude-clamping: ") + c.clamping + ";");
                style.add("type", "text/css");
                conf.add(style);
            }
            osg::ref_ptr<ModelLayer> layer = makeLayer(conf);
            // The layer goes in before the finer tiles are paged, so the final height also shows
            // that placing it again does not add the terrain height twice.
            map->addLayer(layer.get());
            ASSERT_FALSE(layer->getStatus().isError()) << layer->getStatus().toString();

            // Finer tiles come in under the model: it is placed again.
            const GeoPoint at =
                GeoPoint(SpatialReference::create("wgs84"), 10.0, 20.0, 0.0, ALTMODE_ABSOLUTE).transform(map->getSRS());
            // The target is in the map's units, which is why the point was transformed first. The
            // update that follows lets the map node act on the new tiles before the position is
            // read.
            terrain_test::pageInTowards(mapNode->getTerrainEngine(), at.x(), at.y(), 10);
            terrain_test::update(mapNode.get());

            GeoTransform* xform = dynamic_cast<GeoTransform*>(layer->getNode()->asGroup()->getChild(0));
            ASSERT_NE(xform, nullptr);
            GeoPoint placed;
            // Converts the world position back to map coordinates, so that z is a height on both
            // kinds of map; on the globe the raw translation is measured from the Earth's centre.
            ASSERT_TRUE(placed.fromWorld(map->getSRS(), xform->getMatrix().getTrans()));
            EXPECT_NEAR(placed.z(), c.expected, 1.0);
        }
    }
}

// Changes to a layer's switches are looked at after an update of the map node. Each step below
// therefore sets a switch, runs an update and then counts the children.
TEST_F(SimpleModelLayer, SwitchingALayerAttachesAndDetachesItsNode)
{
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    osg::Group* group = mapNode->getModelLayerGroup();
    osg::ref_ptr<ModelLayer> a = makeLayer(block("box.osgt", {{"long", "10"}}));
    osg::ref_ptr<ModelLayer> later = makeLayer(block("box.osgt", {{"long", "20"}, {"enabled", "false"}}));
    map->addLayer(a.get());
    map->addLayer(later.get());
    // Two layers were added, but the second is disabled and takes no place in the group.
    ASSERT_EQ(group->getNumChildren(), 1u);
    EXPECT_FALSE(later->isOpen()) << "a disabled layer is not read";

    // Switched off and on again after it was added.
    a->setEnabled(false);
    terrain_test::update(mapNode.get());
    EXPECT_EQ(group->getNumChildren(), 0u);
    a->setEnabled(true);
    terrain_test::update(mapNode.get());
    ASSERT_EQ(group->getNumChildren(), 1u);
    // The same node comes back after the layer was switched off and on.
    EXPECT_EQ(group->getChild(0), a->getNode());

    // Hidden and shown.
    a->setVisible(false);
    terrain_test::update(mapNode.get());
    // Hiding detaches the node just as disabling does.
    EXPECT_EQ(group->getNumChildren(), 0u);
    a->setVisible(true);
    terrain_test::update(mapNode.get());
    EXPECT_EQ(group->getNumChildren(), 1u);

    // A layer added switched off opens when it is switched on, in map order.
    later->setEnabled(true);
    // This update has to open the layer as well as attach it, since it was not read when it was
    // added.
    terrain_test::update(mapNode.get());
    EXPECT_TRUE(later->isOpen());
    ASSERT_EQ(group->getNumChildren(), 2u);
    EXPECT_EQ(group->getChild(0), a->getNode());
    EXPECT_EQ(group->getChild(1), later->getNode());
    // One placed model under the node shows that the file was really loaded and not just the empty
    // node attached.
    EXPECT_EQ(later->getNode()->asGroup()->getNumChildren(), 1u);
}

TEST_F(SimpleModelLayer, ObliqueProjectStandsForItsRootTiles)
{
    // A project: its metadata file beside "Data/<tile>/<tile>.osgb"; a folder
    // without its root tile is skipped.
    QDir root(_dir.path());
    // Tile 001 is created before tile 000 on purpose of the order check below: the result must
    // follow the names. "bare" gets a metadata file but no "Data" folder.
    ASSERT_TRUE(root.mkpath("project/Data/Tile_+000_+001") && root.mkpath("project/Data/Tile_+000_+000") &&
                root.mkpath("project/Data/Empty") && root.mkpath("bare"));
    osg::ref_ptr<osg::Geode> tile = new osg::Geode();
    tile->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 10.0f)));
    ASSERT_TRUE(osgDB::writeNodeFile(*tile, path("project/Data/Tile_+000_+000/Tile_+000_+000.osgb")));
    ASSERT_TRUE(osgDB::writeNodeFile(*tile, path("project/Data/Tile_+000_+001/Tile_+000_+001.osgb")));
    for (const char* name : {"project/metadata.xml", "project/tileset.json", "bare/metadata.xml"}) {
        QFile f(QString::fromStdString(path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<ModelMetadata/>");
    }

    // Read at open: the tiles in name order under the attitude transform.
    osg::ref_ptr<ModelLayer> layer = makeLayer(block("project/metadata.xml", {{"paged", "false"}}));
    ASSERT_FALSE(layer->open().isError()) << layer->getStatus().toString();
    // The way down is the same as for a single file: layer node, geographic transform, level of
    // detail, local transform. Where a single model would hang there is a group of the root tiles.
    osg::Group* xform = layer->getNode()->asGroup()->getChild(0)->asGroup();
    osg::Group* local = xform->getChild(0)->asGroup()->getChild(0)->asGroup();
    ASSERT_NE(local, nullptr);
    osg::Group* tiles = local->getChild(0)->asGroup();
    ASSERT_NE(tiles, nullptr);
    // Two and not three, because the "Empty" folder has no tile file.
    EXPECT_EQ(tiles->getNumChildren(), 2u);

    // Paged: one file name per root tile, read later.
    osg::ref_ptr<ModelLayer> paged = makeLayer(block("project/metadata.xml", {{"paged", "true"}}));
    ASSERT_FALSE(paged->open().isError()) << paged->getStatus().toString();
    osg::PagedLOD* plod =
        dynamic_cast<osg::PagedLOD*>(paged->getNode()->asGroup()->getChild(0)->asGroup()->getChild(0));
    ASSERT_NE(plod, nullptr);
    // A PagedLOD keeps one file name for each child it may load, so both tiles belong to this one
    // node and share its placement.
    ASSERT_EQ(plod->getNumFileNames(), 2u);
    EXPECT_EQ(plod->getFileName(0), path("project/Data/Tile_+000_+000/Tile_+000_+000.osgb"));
    EXPECT_EQ(plod->getFileName(1), path("project/Data/Tile_+000_+001/Tile_+000_+001.osgb"));
    EXPECT_EQ(plod->getNumChildren(), 0u);

    // A tileset, or a project without tiles, gives an error.
    for (const char* url : {"project/tileset.json", "bare/metadata.xml"}) {
        SCOPED_TRACE(url);
        osg::ref_ptr<ModelLayer> bad = makeLayer(block(url));
        EXPECT_TRUE(bad->open().isError());
        EXPECT_EQ(bad->getNode()->asGroup()->getNumChildren(), 0u);
    }
}

TEST_F(SimpleModelLayer, GeometryListPlacesTheModelAtEveryPosition)
{
    // As merged models write it: the positions joined by commas, the first
    // layer's "long", "lat" and "alt" still beside them.
    osg::ref_ptr<ModelLayer> layer = makeLayer(block("box.osgt", {{"long", "10"},
                                                                  {"lat", "20"},
                                                                  {"alt", "5"},
                                                                  {"geometry", "10 20 5,11 21 6, 12.5 22.5"},
                                                                  {"random", "true"},
                                                                  {"min_range", "0"},
                                                                  {"max_range", "9000"}}));
    ASSERT_FALSE(layer->open().isError()) << layer->getStatus().toString();
    ASSERT_NE(layer->getModelSource(), nullptr);
    EXPECT_EQ(layer->getModelSource()->getOptions().getDriver(), "simple");
    EXPECT_FLOAT_EQ(layer->getModelSource()->getOptions().maxRange().get(), 9000.0f);
    // The extents are empty and the source is not a feature source, so code that tells the two
    // kinds of model source apart by the cast gets a null pointer here.
    EXPECT_TRUE(layer->getModelSource()->getDataExtents().empty());
    EXPECT_EQ(dynamic_cast<Features::FeatureModelSource*>(layer->getModelSource()), nullptr);

    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    map->addLayer(layer.get());
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    osg::Group* node = layer->getNode()->asGroup();
    // One geographic transform for each entry of the list, in the order they are written.
    ASSERT_EQ(node->getNumChildren(), 3u);
    const osg::Vec3d expected[] = {geocentric(10, 20, 5), geocentric(11, 21, 6), geocentric(12.5, 22.5, 0)};
    for (unsigned i = 0; i < 3; ++i) {
        GeoTransform* xform = dynamic_cast<GeoTransform*>(node->getChild(i));
        ASSERT_NE(xform, nullptr);
        // Matrix translations are doubles, so a millimetre is a fair tolerance even at the Earth's
        // radius.
        EXPECT_LT((xform->getMatrix().getTrans() - expected[i]).length(), 1e-3) << i;
        osg::LOD* lod = dynamic_cast<osg::LOD*>(xform->getChild(0));
        ASSERT_NE(lod, nullptr);
        // Each position has its own level of detail node, so the range is measured from that model
        // and not from the middle of them all.
        EXPECT_FLOAT_EQ(lod->getMaxRange(0), 9000.0f);
        osg::Group* local = lod->getChild(0)->asGroup();
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->getChild(0)->getName(), "box");
    }

    // On the flat map the same positions in map units.
    osg::ref_ptr<Map> flat = terrain_test::makeMap(false);
    osg::ref_ptr<ModelLayer> flatLayer = makeLayer(block("box.osgt", {{"geometry", "10 20 5,11 21 6"}}));
    flat->addLayer(flatLayer.get());
    osg::ref_ptr<MapNode> flatNode = new MapNode(flat.get());
    ASSERT_EQ(flatLayer->getNode()->asGroup()->getNumChildren(), 2u);
    const GeoPoint second =
        GeoPoint(SpatialReference::create("wgs84"), 11.0, 21.0, 6.0, ALTMODE_ABSOLUTE).transform(flat->getSRS());
    const auto* x1 = dynamic_cast<GeoTransform*>(flatLayer->getNode()->asGroup()->getChild(1));
    ASSERT_NE(x1, nullptr);
    EXPECT_LT((x1->getMatrix().getTrans() - second.vec3d()).length(), 1e-3);

    // Unreadable entries are left out; a list with none readable is an error.
    osg::ref_ptr<ModelLayer> partly =
        makeLayer(block("box.osgt", {{"geometry", "10 20 5,ten twenty,11 21 1 4,12 22"}}));
    ASSERT_FALSE(partly->open().isError());
    EXPECT_EQ(partly->getNode()->asGroup()->getNumChildren(), 2u);
    osg::ref_ptr<ModelLayer> none = makeLayer(block("box.osgt", {{"geometry", "nowhere"}}));
    EXPECT_TRUE(none->open().isError());
    EXPECT_EQ(none->getNode()->asGroup()->getNumChildren(), 0u);
}

// Writes an icon and checks that it hangs beside the model as a second child with a range of its
// own, and that a style without a usable icon still gives a working layer.
TEST_F(SimpleModelLayer, StyleIconShownWithinTheIconRange)
{
    osg::ref_ptr<osg::Image> image = new osg::Image();
    // Width and height differ, so that exchanging them would show in the bounds measured at the
    // end.
    image->allocateImage(8, 4, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    std::fill(image->data(), image->data() + image->getTotalSizeInBytes(), 255);
    ASSERT_TRUE(osgDB::writeImageFile(*image, path("icon.png")));

    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> extra;
        std::string css;
        bool icon;
        float minRange, maxRange;
    };
    // Without ranges the icon is visible from 0 to 1e8 m. An icon file that cannot be loaded is
    // not an error of the layer: the model is placed and the icon left out. The ranges of the
    // cases without an icon are not compared.
    const Case cases[] = {
        {"icon with ranges",
         {{"icon_min_range", "1000"}, {"icon_max_range", "50000"}},
         "icon:\"icon.png\";text-size:25;text-align:left_center;text-fill:#0f57ff;",
         true,
         1000.0f,
         50000.0f},
        {"icon without ranges", {}, "icon:\"icon.png\";", true, 0.0f, 1.0e8f},
        {"icon that does not load", {{"icon_min_range", "0"}}, "icon:\"missing.png\";", false, 0, 0},
        {"no icon", {}, "text-size:25;", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config conf = block("box.osgt", c.extra);
        Config style("style", c.css);
        style.add("type", "text/css");
        conf.add(style);
        // Set again because the style was added after block() had set it, and the icon's relative
        // name is looked up from the document's folder.
        conf.setReferrer(path("doc.earth"));
        osg::ref_ptr<ModelLayer> layer = makeLayer(conf);
        ASSERT_FALSE(layer->open().isError()) << layer->getStatus().toString();
        GeoTransform* xform = dynamic_cast<GeoTransform*>(layer->getNode()->asGroup()->getChild(0));
        ASSERT_NE(xform, nullptr);
        if (!c.icon) {
            // Just the model's own level of detail node, with no empty icon node beside it.
            EXPECT_EQ(xform->getNumChildren(), 1u);
            continue;
        }
        ASSERT_EQ(xform->getNumChildren(), 2u);
        osg::LOD* icon = dynamic_cast<osg::LOD*>(xform->getChild(1));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getName(), "icon");
        EXPECT_FLOAT_EQ(icon->getMinRange(0), c.minRange);
        EXPECT_FLOAT_EQ(icon->getMaxRange(0), c.maxRange);
        // The icon is an image of its size in pixels, facing the screen.
        osg::ComputeBoundsVisitor cbv;
        // Goes two levels below the icon's LOD before measuring, so the bounds are those of the
        // image itself, 8 x 4, without the transforms above it.
        icon->getChild(0)->asGroup()->getChild(0)->accept(cbv);
        EXPECT_NEAR(cbv.getBoundingBox().xMax() - cbv.getBoundingBox().xMin(), 8.0, 1e-3);
        EXPECT_NEAR(cbv.getBoundingBox().yMax() - cbv.getBoundingBox().yMin(), 4.0, 1e-3);
    }
}
