// The map node: its parts, finding it in a scene, its document and its
// extensions.
#include "TerrainFixtures.h"

#include <osgEarth/Extension>
#include <osgEarth/MapNode>
#include <osgEarth/VirtualProgram>

#include <gtest/gtest.h>

#include <osg/Group>

using namespace osgEarth;

// The same checks run for a globe and for a flat map, since the node takes its SRS, its geocentric
// flag and its number of root tiles from the map it is given. The two ASSERT_NE checks stand
// before the calls that go through the engine and the terrain, so a missing part ends the test
// instead of crashing it.
TEST(MapNode, PartsFollowTheMap)
{
    for (bool geocentric : {true, false}) {
        osg::ref_ptr<Map> map = terrain_test::makeMap(geocentric);
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        EXPECT_EQ(mapNode->getMap(), map.get());
        EXPECT_EQ(mapNode->getMapSRS(), map->getSRS());
        EXPECT_EQ(mapNode->isGeocentric(), geocentric);
        ASSERT_NE(mapNode->getTerrainEngine(), nullptr);
        ASSERT_NE(mapNode->getTerrain(), nullptr);
        EXPECT_EQ(mapNode->getTerrain()->getGraph(), mapNode->getTerrainEngine());
        EXPECT_EQ(mapNode->getLayerNodeGroup(), mapNode->getModelLayerGroup());
        EXPECT_TRUE(mapNode->containsNode(mapNode->getLayerNodeGroup()));
        // Root tiles: 2 x 1 on the geodetic profile, 1 x 1 on Mercator.
        EXPECT_EQ(mapNode->getTerrainEngine()->getNumChildren(), geocentric ? 2u : 1u);
    }
    // A node built without a map still has one, and that default map is geocentric.
    osg::ref_ptr<MapNode> bare = new MapNode();
    EXPECT_NE(bare->getMap(), nullptr);
    EXPECT_TRUE(bare->isGeocentric());
}

TEST(MapNode, TerrainOptionsComeFromTheMapOrTheNodeOptions)
{
    // Values go in as text and come out typed: "9" is read back as 9u through tileSize() and "3"
    // as 3u through maxLOD().
    Config conf("options");
    Config terrain("terrain");
    terrain.add("tile_size", "9");
    terrain.add("max_lod", "3");
    conf.add(terrain);
    osg::ref_ptr<Map> map = new Map(MapOptions(ConfigOptions(conf)));
    osg::ref_ptr<MapNode> fromMap = new MapNode(map.get());
    EXPECT_EQ(fromMap->getTerrainEngine()->getTerrainOptions().tileSize().get(), 9u);
    EXPECT_EQ(fromMap->getTerrainEngine()->getTerrainOptions().maxLOD().get(), 3u);

    // The map still asks for a tile size of 9, so reading 5 shows that the node's own options win
    // over the map's. The last check reads the value back as text from the options turned into a
    // Config again.
    MapNodeOptions options;
    TerrainOptions t;
    t.tileSize() = 5u;
    options.terrainOptions() = t;
    osg::ref_ptr<MapNode> fromOptions = new MapNode(map.get(), options);
    EXPECT_EQ(fromOptions->getTerrainEngine()->getTerrainOptions().tileSize().get(), 5u);
    EXPECT_EQ(fromOptions->getMapNodeOptions().getConfig().child("terrain").value("tile_size"), "5");
}

TEST(MapNode, FindMapNodeUpAndDown)
{
    // The scene is one chain: root, mid, mapNode, child, grandChild. The search has to climb from
    // the last two and descend from root.
    osg::ref_ptr<MapNode> mapNode = new MapNode(terrain_test::makeMap(true).get());
    osg::ref_ptr<osg::Group> root = new osg::Group();
    osg::ref_ptr<osg::Group> mid = new osg::Group();
    root->addChild(mid.get());
    mid->addChild(mapNode.get());
    osg::ref_ptr<osg::Group> child = new osg::Group();
    osg::ref_ptr<osg::Group> grandChild = new osg::Group();
    mapNode->addChild(child.get());
    child->addChild(grandChild.get());

    EXPECT_EQ(MapNode::findMapNode(grandChild.get()), mapNode.get());
    EXPECT_EQ(MapNode::findMapNode(child.get()), mapNode.get());
    EXPECT_EQ(MapNode::findMapNode(root.get()), mapNode.get());
    EXPECT_EQ(MapNode::findMapNode(mapNode.get()), mapNode.get());
    EXPECT_EQ(MapNode::findMapNode(nullptr), nullptr);

    // With no map node above or below the start, the search ends with null, just as it does for a
    // null start.
    osg::ref_ptr<osg::Group> lonely = new osg::Group();
    EXPECT_EQ(MapNode::findMapNode(lonely.get()), nullptr);

    // Below the root, a masked branch is not entered.
    mid->setNodeMask(0x2);
    // The search mask is combined bit by bit with the node's mask: 0x1 & 0x2 is 0, so mid is
    // skipped with all below it, while 0x2 & 0x2 is not 0 and lets the search through.
    EXPECT_EQ(MapNode::findMapNode(root.get(), 0x1), nullptr);
    EXPECT_EQ(MapNode::findMapNode(root.get(), 0x2), mapNode.get());

    // The top-most map node of a scene wins over a nested one.
    osg::ref_ptr<MapNode> nested = new MapNode(terrain_test::makeMap(false).get());
    // The nested node hangs at the end of the chain, so a search from root meets the outer one
    // first. The mask 0x2 is still needed here because mid keeps the mask set above.
    grandChild->addChild(nested.get());
    EXPECT_EQ(MapNode::findMapNode(root.get(), 0x2), mapNode.get());
}

TEST(MapNode, DocumentIsACopyReplacedWhole)
{
    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    Config doc("map");
    Config annotations("annotations");
    Config place("place");
    // The ampersand and the line break check that special characters survive the way through the
    // map into the node. The subtrees are then compared as whole JSON texts.
    place.add("name", "A & B");
    place.add("description", "first\nsecond");
    annotations.add(place);
    doc.add(annotations);
    map->setDocumentConfig(doc);

    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    EXPECT_EQ(mapNode->getDocumentConfig().child("annotations").toJSON(false), annotations.toJSON(false));

    // Removing the child from the local Config must not reach the document held by the node.
    Config copy = mapNode->getDocumentConfig();
    copy.remove("annotations");
    EXPECT_TRUE(mapNode->getDocumentConfig().hasChild("annotations"));

    // Setting a document does not merge it with the old one: the new one lacks annotations, so
    // they are gone afterwards.
    Config replaced("map");
    replaced.add("viewpoints", "");
    mapNode->setDocumentConfig(replaced);
    EXPECT_FALSE(mapNode->getDocumentConfig().hasChild("annotations"));
    EXPECT_TRUE(mapNode->getDocumentConfig().hasChild("viewpoints"));
    // The map keeps its own copy.
    EXPECT_TRUE(map->getDocumentConfig().hasChild("annotations"));
}

namespace {

// Counts its connect and disconnect calls in static members, so calls on an instance the map node
// creates for itself are counted too, without a pointer to it. With refuse set, connect is still
// counted but reports failure.
struct CountingExtension : public Extension
{
    static int connects, disconnects;
    bool refuse = false;
    bool connect(MapNode*) override
    {
        ++connects;
        return !refuse;
    }
    bool disconnect(MapNode*) override
    {
        ++disconnects;
        return true;
    }
};
int CountingExtension::connects = 0;
int CountingExtension::disconnects = 0;

} // namespace

TEST(MapNode, ExtensionsOnlyFromTheRegistry)
{
    // The registry outlives this test, so the name is registered first and taken out again at the
    // end. The lookup ignores case, and a name that is not registered gives null, even when it
    // looks like a library path.
    Extension::registerExtension("counting_test", [](const ConfigOptions&) { return new CountingExtension(); });
    EXPECT_TRUE(Extension::isRegistered("Counting_Test"));
    EXPECT_EQ(Extension::create("no_such_extension", ConfigOptions()), nullptr);
    EXPECT_EQ(Extension::create("/tmp/libevil.so", ConfigOptions()), nullptr);

    Config ec("counting_test");
    ec.add("speed", "3");
    osg::ref_ptr<Extension> ext = Extension::create("counting_test", ConfigOptions(ec));
    ASSERT_TRUE(ext.valid());
    EXPECT_EQ(ext->getName(), "counting_test");
    EXPECT_EQ(ext->getConfigOptions().getConfig().value("speed"), "3");

    // The counters are static and are reset before the first node exists. The inner scope then
    // destroys the map and the node before the last disconnect count is read.
    CountingExtension::connects = CountingExtension::disconnects = 0;
    {
        // The document names a registered and an unknown extension.
        osg::ref_ptr<Map> map = terrain_test::makeMap(true);
        Config doc("map");
        Config exts("extensions");
        exts.add(Config("counting_test"));
        exts.add(Config("sky_of_some_library"));
        doc.add(exts);
        map->setDocumentConfig(doc);
        // The constructor creates and connects the extensions named in the map's document, so the
        // document has to be set before this line. The unknown name is skipped, which leaves one
        // extension and one connect.
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        ASSERT_EQ(mapNode->getExtensions().size(), 1u);
        EXPECT_EQ(CountingExtension::connects, 1);

        // Adding the same extension twice keeps one entry, so the size goes from 1 to 2 and not to
        // 3. Removing it disconnects it at once.
        mapNode->addExtension(ext.get());
        mapNode->addExtension(ext.get());
        EXPECT_EQ(mapNode->getExtensions().size(), 2u);
        mapNode->removeExtension(ext.get());
        EXPECT_EQ(mapNode->getExtensions().size(), 1u);
        EXPECT_EQ(CountingExtension::disconnects, 1);

        // An extension whose connect returns false is not kept, so it gets no disconnect either.
        // The final count of 2 is made up of ext, removed above, and the document's extension,
        // released with the node.
        osg::ref_ptr<CountingExtension> refusing = new CountingExtension();
        refusing->refuse = true;
        mapNode->addExtension(refusing.get());
        EXPECT_EQ(mapNode->getExtensions().size(), 1u);
    }
    // The node disconnects what it still holds when it goes.
    EXPECT_EQ(CountingExtension::disconnects, 2);
    Extension::unregisterExtension("counting_test");
    EXPECT_EQ(Extension::create("counting_test", ConfigOptions()), nullptr);
}

namespace {

// Adds a fragment function to the program of the engine's surface state set and takes it out by
// the same name. The two counters show how often the engine called each hook.
struct ShaderEffect : public TerrainEffect
{
    int installs = 0, uninstalls = 0;
    void onInstall(TerrainEngineNode* engine) override
    {
        ++installs;
        // The last argument orders the functions within this location; the test below expects this
        // one to be called after the compositor.
        VirtualProgram::getOrCreate(engine->getSurfaceStateSet())
            ->setFunction("test_tint", "void test_tint(inout vec4 c) { c.r = 0.0; }",
                          VirtualProgram::LOCATION_FRAGMENT_COLORING, 2.0f);
    }
    void onUninstall(TerrainEngineNode* engine) override
    {
        ++uninstalls;
        VirtualProgram::get(engine->getSurfaceStateSet())->removeFunction("test_tint");
    }
};

} // namespace

TEST(MapNode, EffectsInstallShaderFunctions)
{
    osg::ref_ptr<MapNode> mapNode = new MapNode(terrain_test::makeMap(true).get());
    TerrainEngineNode* engine = mapNode->getTerrainEngine();
    // The program is fetched before the effect is added. The effect must extend this same program,
    // or the checks on vp below would not see its function.
    VirtualProgram* vp = VirtualProgram::get(engine->getSurfaceStateSet());
    ASSERT_NE(vp, nullptr);
    ASSERT_TRUE(vp->hasFunction("oe_terrain_composite"));

    osg::ref_ptr<ShaderEffect> effect = new ShaderEffect();
    // The second add of the same effect is ignored, so onInstall runs once.
    engine->addEffect(effect.get());
    engine->addEffect(effect.get());
    EXPECT_EQ(effect->installs, 1);
    EXPECT_EQ(engine->getNumEffects(), 1u);
    const std::string fs = vp->getFragmentSource();
    // The compositor runs first, the effect after it.
    const size_t composite = fs.find("oe_terrain_composite(color);");
    const size_t tint = fs.find("test_tint(color);");
    // Both finds are checked before the comparison because npos is the largest size_t: if the tint
    // call were missing, composite < tint would still hold.
    ASSERT_NE(composite, std::string::npos);
    ASSERT_NE(tint, std::string::npos);
    EXPECT_LT(composite, tint);
    // The shader attached to the program must carry the same text that getFragmentSource()
    // returns.
    EXPECT_EQ(vp->getProgram()->getShader(1)->getShaderSource(), fs);

    engine->removeEffect(effect.get());
    EXPECT_EQ(effect->uninstalls, 1);
    EXPECT_EQ(engine->getNumEffects(), 0u);
    EXPECT_FALSE(vp->hasFunction("test_tint"));
}
