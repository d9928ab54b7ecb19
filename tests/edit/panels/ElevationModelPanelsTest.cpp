// The elevation panel (3D map only) and the vector panel, whose model lists
// interleave the simple models of another panel.
#include "ElevationLayersProperty.h"
#include "ModelLayersProperty.h"
#include "PanelFixture.h"

#include <QTreeWidgetItem>
#include <osgEarth/ElevationLayer>
#include <osgEarth/ModelLayer>

using osgEarth::Config;

namespace {

// Adds, edits, moves, hides and deletes layers through two panels and checks what the maps hold
// afterwards: elevation layers in the 3D map alone, vector models in the 3D and the 2D map. The
// two subclasses only make protected members callable. An edit takes the same route in both: copy
// the layer's Config with getLayConfig, change a key, wrap it in a parent and pass it to
// updataCurentLayer with path and index. In the model tests simple models stand between the vector
// layers, so a panel index is not a map index: panel layer 1 is model 3 of the map.
class TestElevationPanel : public ElevationLayersProperty
{
public:
    TestElevationPanel() : ElevationLayersProperty(nullptr) {}
    using BaseLayersProperty::currentItem;
    using BaseLayersProperty::editLayersRowPropert;
    using BaseLayersProperty::getLayConfig;
    using BaseLayersProperty::updataCurentLayer;
};

class TestModelPanel : public ModelLayersProperty
{
public:
    using BaseLayersProperty::currentItem;
    using BaseLayersProperty::editLayersRowPropert;
    using BaseLayersProperty::getLayConfig;
    using BaseLayersProperty::getLayerCount;
    using BaseLayersProperty::updataCurentLayer;
    using ModelLayersProperty::addModelLayer;
};

// Gives null past the end, so a missing layer can be reported by a check instead of being read out
// of range.
osgEarth::ElevationLayer* elevationAt(osgEarth::Map* map, unsigned i)
{
    return i < map->getNumElevationLayers() ? map->getElevationLayerAt(i) : nullptr;
}

// updataCurentLayer is given a parent with the layer block inside it, not the bare layer.
Config wrap(const Config& layer)
{
    Config parent("map");
    parent.add(layer);
    return parent;
}

class ElevationPanel : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        makeScene({});
        panel.initProperty(1, &m_app, nullptr);
    }
    TestElevationPanel panel;
};

struct ElevationCase
{
    // Read by position: name, driver, address and map choice, then a slot whose use varies. It is
    // a workgroup for "wg", makes a cacheid for "online_maps_flag", adds a max_level for "12" with
    // feature_elevation, and adds no key when empty.
    std::vector<std::string> values;
    QStringList keys;
};

TEST_F(ElevationPanel, ValueListsGiveTheirKeysInOrder)
{
    const std::vector<ElevationCase> cases = {
        {{"g", "gdal", "a.tif", "map_3d", "wg"},
         {"name", "driver", "enabled", "cache_policy", "url", "is2d3d", "tile_size", "workgroup"}},
        {{"o", "xyz", "http://h/{z}/{x}/{y}", "map_3d", "online_maps_flag"},
         {"name", "driver", "enabled", "cacheid", "cache_policy", "url", "is2d3d"}},
        {{"m", "mbtiles", "a.mbtiles", "map_3d", ""},
         {"name", "driver", "enabled", "cache_policy", "url", "is2d3d", "filename"}},
        {{"v", "vpb", "a.ive", "map_3d", ""},
         {"name", "driver", "enabled", "cache_policy", "url", "primary_split_level", "secondary_split_level",
          "directory_structure", "is2d3d"}},
        {{"f", "feature_elevation", "a.shp", "map_3d", "12", "", "", ""},
         {"name", "driver", "enabled", "cache_policy", "attr", "offset_z", "features", "min_level", "max_level",
          "profile", "is2d3d", "max_level"}},
        {{"x", "xyz", "u", "map_3d", "", "global-mercator", "mapbox", "wg"},
         {"name", "driver", "enabled", "cache_policy", "url", "is2d3d", "profile", "elevation_encoding", "workgroup"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        panel.addElevationLayer(cases[i].values, 0);
        // Stops the test if a row added nothing, since layer i is taken below to be the one made
        // from row i.
        ASSERT_EQ(m_app._map->getNumElevationLayers(), i + 1);
        const Config conf = panel.getLayConfig(int(i));
        EXPECT_EQ(keys(conf), cases[i].keys) << cases[i].values[1];
    }
    // The cacheid repeats the layer's name.
    EXPECT_EQ(panel.getLayConfig(1).value("cacheid"), "o");
    EXPECT_EQ(panel.getLayConfig(2).value("filename"), "a.mbtiles");
    // The mbtiles driver gets its address twice, as "url" and as "filename".
    EXPECT_EQ(panel.getLayConfig(2).value("url"), "a.mbtiles");
    // The two "max_level" children: the driver's own first, then the extra.
    const Config feature = panel.getLayConfig(4);
    QStringList levels;
    // value() would give only the first of two equal keys, so the children are walked to see both
    // in order.
    for (const Config& c : feature.children()) {
        if (c.key() == "max_level") {
            levels << QString::fromStdString(c.value());
        }
    }
    EXPECT_EQ(levels, QStringList({"23", "12"}));
    EXPECT_EQ(m_app._map2d->getNumElevationLayers(), 0u);
}

TEST_F(ElevationPanel, A2dOnlyLayerIsDisabledAndItsEnabledEditRebuildsNothing)
{
    // A layer for the 2D map only is still added to the 3D map, as layer 0, but switched off.
    panel.addElevationLayer({"a", "gdal", "a.tif", "map_2d", ""}, 0);
    panel.addElevationLayer({"b", "gdal", "b.tif", "map_3d", ""}, 0);
    // Holding a reference keeps the old layer alive, so a rebuilt one cannot get the same address
    // and the pointer comparison stays meaningful.
    osg::ref_ptr<osgEarth::ElevationLayer> a = elevationAt(m_app._map.get(), 0);
    ASSERT_TRUE(a.valid());
    EXPECT_FALSE(a->getEnabled());
    Config edited = panel.getLayConfig(0);
    edited.set("enabled", "true");
    panel.updataCurentLayer(wrap(edited), "elevation+enabled", 0);
    // The same object: switching on a layer that is not meant for this map must not rebuild it.
    EXPECT_EQ(elevationAt(m_app._map.get(), 0), a.get());
    EXPECT_EQ(m_app._map2d->getNumElevationLayers(), 0u);
}

TEST_F(ElevationPanel, AnEditRebuildsTheLayerAtItsPlace)
{
    panel.addElevationLayer({"a", "gdal", "a.tif", "map_3d", ""}, 0);
    panel.addElevationLayer({"b", "gdal", "b.tif", "map_3d", ""}, 0);
    panel.addElevationLayer({"c", "gdal", "c.tif", "map_3d", ""}, 0);
    osg::ref_ptr<osgEarth::ElevationLayer> b = elevationAt(m_app._map.get(), 1);
    Config edited = panel.getLayConfig(1);
    edited.set("url", "b2.tif");
    panel.updataCurentLayer(wrap(edited), "elevation+url", 1);
    ASSERT_EQ(m_app._map->getNumElevationLayers(), 3u);
    // A changed address needs a new layer object. It takes the old one's place, so a and c keep
    // their positions around it.
    EXPECT_NE(elevationAt(m_app._map.get(), 1), b.get());
    EXPECT_EQ(panel.getLayConfig(1).value("url"), "b2.tif");
    EXPECT_EQ(elevationAt(m_app._map.get(), 0)->getName(), "a");
    EXPECT_EQ(elevationAt(m_app._map.get(), 2)->getName(), "c");
    // "enabled" switched off is kept by the rebuilt layer.
    edited.set("enabled", "false");
    panel.updataCurentLayer(wrap(edited), "elevation+enabled", 1);
    EXPECT_FALSE(elevationAt(m_app._map.get(), 1)->getEnabled());
    // A stale index changes nothing.
    panel.updataCurentLayer(wrap(edited), "elevation+url", 7);
    EXPECT_EQ(m_app._map->getNumElevationLayers(), 3u);
}

TEST_F(ElevationPanel, MovesHidesAndDeletesInThe3dMap)
{
    panel.addElevationLayer({"a", "gdal", "a.tif", "map_3d", ""}, 0);
    panel.addElevationLayer({"b", "gdal", "b.tif", "map_3d", ""}, 0);
    panel.editLayersRowPropert(0, 1);
    EXPECT_EQ(elevationAt(m_app._map.get(), 0)->getName(), "b");
    QTreeWidgetItem leaf;
    leaf.setWhatsThis(0, "elevationlayer");
    // The leaf carries its category in "what's this" and its index within the panel as text in the
    // status tip.
    leaf.setStatusTip(0, "1");
    panel.setVisibleLayer(&leaf, false);
    EXPECT_FALSE(elevationAt(m_app._map.get(), 1)->getVisible());
    EXPECT_TRUE(elevationAt(m_app._map.get(), 0)->getVisible());
    // Index -1 with no current item stands for the whole category, so both layers go.
    panel.setLayIndex(-1);
    panel.currentItem = nullptr;
    panel.deleteNode();
    EXPECT_EQ(m_app._map->getNumElevationLayers(), 0u);
}

// Model lists with simple models between the vector layers.
class ModelPanel : public PanelFixture
{
protected:
    static Config model(const std::string& name, const std::string& driver)
    {
        Config conf("model");
        conf.add("name", name);
        conf.add("driver", driver);
        return conf;
    }
    void SetUp() override
    {
        PanelFixture::SetUp();
        // Two simple models among three vector layers; v2 has no driver and still counts as a
        // vector layer.
        makeScene({model("s0", "simple"), model("v0", "feature_geom"), model("s1", "simple"),
                   model("v1", "feature_geom"), model("v2", "")});
        panel.initProperty(4, &m_app, nullptr);
    }
    static QStringList modelNames(osgEarth::Map* map)
    {
        QStringList out;
        osgEarth::ModelLayerVector layers;
        map->getModelLayers(layers);
        for (const auto& l : layers) {
            // A trailing "-" marks a hidden layer, so order and visibility can be compared in one
            // list.
            out << QString::fromStdString(l->getName()) + (l->getVisible() ? "" : "-");
        }
        return out;
    }
    TestModelPanel panel;
};

TEST_F(ModelPanel, ThePanelIndexCountsOnlyVectorLayers)
{
    EXPECT_EQ(panel.getLayerCount(), 3);
    EXPECT_EQ(panel.getLayConfig(0).value("name"), "v0");
    EXPECT_EQ(panel.getLayConfig(2).value("name"), "v2");
    panel.addModelLayer({"v3", "ogr", "a.shp", "map_3d", "wg"}, 1);
    EXPECT_EQ(panel.getLayerCount(), 4);
    const Config added = panel.getLayConfig(3);
    EXPECT_EQ(keys(added), QStringList({"name", "driver", "enabled", "features", "styles", "is2d3d", "workgroup"}));
    // The "ogr" from the value list does not become the layer's own driver, which is always
    // "feature_geom" for this list.
    EXPECT_EQ(added.value("driver"), "feature_geom");
    EXPECT_EQ(modelNames(m_app._map.get()).last(), "v3");
    osgEarth::ModelLayerVector in2d;
    m_app._map2d->getModelLayers(in2d);
    // A layer for the 3D map only is put into the 2D map too, but disabled. Both lists keep the
    // same length that way, and one index fits both.
    EXPECT_FALSE(in2d.back()->getEnabled());
    // A template of a taken name adds nothing.
    EXPECT_FALSE(panel.addModelLayer(model("v1", "feature_geom")));
    EXPECT_EQ(panel.getLayerCount(), 4);
}

TEST_F(ModelPanel, DraggingAcrossSimpleModelsMovesToTheTargetsPlaceInBothMaps)
{
    // The second index is the layer being moved, the first its target: v2 goes from map place 4 to
    // v0's place 1, and v0, s1 and v1 each move down by one.
    panel.editLayersRowPropert(0, 2);
    const QStringList expected = {"s0", "v2", "v0", "s1", "v1"};
    EXPECT_EQ(modelNames(m_app._map.get()), expected);
    EXPECT_EQ(modelNames(m_app._map2d.get()), expected);
}

TEST_F(ModelPanel, HidingAVectorLayerHidesNoSimpleModel)
{
    QTreeWidgetItem leaf;
    leaf.setWhatsThis(0, "vectorlayer");
    // Panel index 1 means v1 at map place 3. Taken as a map index it would hide v0 instead.
    leaf.setStatusTip(0, "1");
    panel.setVisibleLayer(&leaf, false);
    const QStringList expected = {"s0", "v0", "s1", "v1-", "v2"};
    EXPECT_EQ(modelNames(m_app._map.get()), expected);
    EXPECT_EQ(modelNames(m_app._map2d.get()), expected);
}

TEST_F(ModelPanel, DeletingTheCategoryKeepsTheSimpleModels)
{
    // Deletes the whole category, which must leave out the simple models although they sit in the
    // same model list.
    panel.setLayIndex(-1);
    panel.currentItem = nullptr;
    panel.deleteNode();
    EXPECT_EQ(modelNames(m_app._map.get()), QStringList({"s0", "s1"}));
    EXPECT_EQ(modelNames(m_app._map2d.get()), QStringList({"s0", "s1"}));
}

TEST_F(ModelPanel, AnEditRebuildsBothCopiesAtTheirPlace)
{
    // Keeps references to the old layers, so that they stay alive and their addresses can be
    // compared after the rebuild.
    osgEarth::ModelLayerVector before;
    m_app._map->getModelLayers(before);
    Config edited = panel.getLayConfig(1);
    // The choice of map decides which copy is switched on: after the edit v1 exists in both maps
    // but is enabled only in the 3D one.
    edited.set("is2d3d", "map_3d");
    panel.updataCurentLayer(wrap(edited), "model+is2d3d", 1);
    osgEarth::ModelLayerVector after3d, after2d;
    m_app._map->getModelLayers(after3d);
    m_app._map2d->getModelLayers(after2d);
    ASSERT_EQ(after3d.size(), 5u);
    EXPECT_NE(after3d[3].get(), before[3].get());
    // The neighbour s1 is still the same object, so only the edited layer was rebuilt.
    EXPECT_EQ(after3d[2].get(), before[2].get());
    EXPECT_EQ(after3d[3]->getName(), "v1");
    EXPECT_TRUE(after3d[3]->getEnabled());
    EXPECT_FALSE(after2d[3]->getEnabled());
    // A deleted one: its stale index changes nothing.
    panel.updataCurentLayer(wrap(edited), "model+url", 9);
    m_app._map->getModelLayers(after3d);
    EXPECT_EQ(after3d.size(), 5u);
}

} // namespace
