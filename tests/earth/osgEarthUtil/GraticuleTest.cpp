// Graticule layers on a map node: their lines come and go with the layer,
// and their labels name the lines and cells around the view.
#include "../osgEarth/TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarth/TerrainEngineNode>
#include <osgEarthUtil/GARSGraticule>
#include <osgEarthUtil/GeodeticGraticule>
#include <osgEarthUtil/MGRSGraticule>
#include <osgEarthUtil/UTMGraticule>

#include <gtest/gtest.h>

#include <algorithm>

using namespace osgEarth;
using namespace osgEarth::Util;

namespace {

// The whole text has to match, so a label "10.5°E" does not count as "10°E".
bool hasLabel(const std::vector<GraticuleLayer::Label>& labels, const std::string& text)
{
    return std::any_of(labels.begin(), labels.end(), [&](const auto& l) { return l.text == text; });
}

// Looks through each path from a root down to the node, as a node may hang under several parents;
// one path through the ancestor is enough. A path ends with the node itself, so a node counts as
// under itself. The node must not be null.
bool isUnder(const osg::Node* node, const osg::Node* ancestor)
{
    for (const osg::NodePath& path : node->getParentalNodePaths())
        if (std::find(path.begin(), path.end(), ancestor) != path.end())
            return true;
    return false;
}

} // namespace

TEST(Graticules, EachKindAttachesItsLinesWhileShown)
{
    for (const char* key : {"geodetic_graticule", "utm_graticule", "mgrs_graticule", "gars_graticule"}) {
        SCOPED_TRACE(key);
        // A new map and engine for each kind, so the effect counted below can only be this
        // layer's.
        osg::ref_ptr<Map> map = terrain_test::makeMap(true);
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        TerrainEngineNode* engine = mapNode->getTerrainEngine();
        Config conf(key);
        conf.add("name", key);
        osg::ref_ptr<Layer> layer = Layer::create(ConfigOptions(conf));
        GraticuleLayer* graticule = dynamic_cast<GraticuleLayer*>(layer.get());
        // A failure here leaves the whole test, so the kinds after it are not tried.
        ASSERT_NE(graticule, nullptr);
        map->addLayer(layer.get());
        EXPECT_EQ(engine->getNumEffects(), 1u);
        EXPECT_EQ(graticule->getMapNode(), mapNode.get());
        EXPECT_TRUE(isUnder(graticule->getNode(), mapNode.get()));

        graticule->setVisible(false);
        // Showing and hiding are checked after an update pass, adding and removing straight after
        // the call.
        terrain_test::update(mapNode.get());
        EXPECT_EQ(engine->getNumEffects(), 0u) << "hidden";
        EXPECT_FALSE(isUnder(graticule->getNode(), mapNode.get()));
        graticule->setVisible(true);
        terrain_test::update(mapNode.get());
        EXPECT_EQ(engine->getNumEffects(), 1u) << "shown again";

        map->removeLayer(layer.get());
        EXPECT_EQ(engine->getNumEffects(), 0u) << "removed";
        // The layer's ref_ptr still holds the graticule after its removal from the map, so the raw
        // pointer stays valid here.
        EXPECT_FALSE(isUnder(graticule->getNode(), mapNode.get()));
    }
}

TEST(Graticules, LabelsAroundTheView)
{
    Config geo("geodetic_graticule");
    geo.add("resolutions", "1 0.5");
    osg::ref_ptr<GeodeticGraticule> geodetic = new GeodeticGraticule(GeodeticGraticuleOptions(ConfigOptions(geo)));
    // From 300 km half degrees stand far enough apart.
    const auto near = geodetic->createLabels(10.2, 45.2, 300000.0);
    // The degree sign is written as its two UTF-8 bytes. The literal is split before the E because
    // E is a hex digit and would otherwise be read as part of the \xB0 escape.
    EXPECT_TRUE(hasLabel(near, "10\xC2\xB0"
                               "E"));
    EXPECT_TRUE(hasLabel(near, "10.5\xC2\xB0"
                               "E"));
    EXPECT_TRUE(hasLabel(near, "45.5\xC2\xB0"
                               "N"));
    // From far away only whole degrees.
    const auto far = geodetic->createLabels(10.2, 45.2, 3000000.0);
    EXPECT_FALSE(hasLabel(far, "10.5\xC2\xB0"
                               "E"));
    EXPECT_TRUE(hasLabel(far, "11\xC2\xB0"
                              "E"));

    osg::ref_ptr<UTMGraticule> utm = new UTMGraticule();
    const auto zones = utm->createLabels(10.0, 45.0, 1000000.0);
    // Zones are 6 degrees wide from 180 W: (10 + 180) / 6 = 31.7, so the 32nd, which ends at 12 E
    // where 33 begins.
    EXPECT_TRUE(hasLabel(zones, "32T"));
    EXPECT_TRUE(hasLabel(zones, "33T"));
    EXPECT_TRUE(utm->createLabels(10.0, 45.0, 9.0e6).empty()) << "too far for zone labels";
    // By the 6-degree rule 5 E is in zone 31, but in band V zone 32 reaches west to 3 E.
    EXPECT_TRUE(hasLabel(utm->createLabels(5.0, 60.0, 1000000.0), "32V"));
    EXPECT_FALSE(hasLabel(utm->createLabels(20.0, 78.0, 1000000.0), "34X")) << "no zone 34 on Svalbard";
    // In band X zone 33 runs from 9 to 21 E and so takes in 20 E.
    EXPECT_TRUE(hasLabel(utm->createLabels(20.0, 78.0, 1000000.0), "33X"));

    EXPECT_EQ(GARSGraticule::cellName(0.1, 0.1), "361HN");
    EXPECT_EQ(GARSGraticule::cellName(-180.0, -90.0), "001AA");
    EXPECT_EQ(GARSGraticule::cellName(179.9, 89.9), "720QZ");
    osg::ref_ptr<GARSGraticule> gars = new GARSGraticule();
    EXPECT_TRUE(hasLabel(gars->createLabels(0.1, 0.1, 100000.0), "361HN"));
    EXPECT_TRUE(gars->createLabels(0.1, 0.1, 1.0e6).empty());
}
