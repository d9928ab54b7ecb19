// The feature model, feature source and mask panels: their Configs, the two
// copies or the one shared object, rebuilds in place and mask order.
#include "FeatureModelLayersProperty.h"
#include "FeatureSourceLayersProperty.h"
#include "MaskLayersProperty.h"
#include "PanelFixture.h"

#include <QAction>
#include <QMenu>

#include <osgEarth/MaskLayer>
#include <osgEarthFeatures/FeatureModelLayer>
#include <osgEarthFeatures/FeatureSourceLayer>

using osgEarth::Config;

namespace {

// One wrapper serves the three panels. getPropertyMaps is taken from Panel so that the panel's own
// table is used, while the other names come from the common base.
template <class Panel>
class Open : public Panel
{
public:
    using BaseLayersProperty::currentItem;
    using BaseLayersProperty::getLayConfig;
    using BaseLayersProperty::getLayerCount;
    using BaseLayersProperty::menuPath;
    using BaseLayersProperty::rightButtonMenuProperty;
    using BaseLayersProperty::updataCurentLayer;
    using Panel::getPropertyMaps;
};

// updataCurentLayer is given the layer as the child of a parent Config, not bare, so the tests
// pack an edited layer this way first.
Config wrap(const Config& layer)
{
    Config parent("map");
    parent.add(layer);
    return parent;
}

class FeaturePanels : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        makeScene({});
        // The three panels share one m_app and so the same two maps. That is how a source added
        // through one panel can appear in the table of another.
        models.initProperty(2, &m_app, nullptr);
        sources.initProperty(3, &m_app, nullptr);
        masks.initProperty(9, &m_app, nullptr);
    }
    // The result holds references, so layers listed before an edit stay alive. A rebuilt layer
    // then cannot get an old address, and comparing pointers tells old from new.
    static std::vector<osg::ref_ptr<osgEarth::Features::FeatureSourceLayer>> sourcesOf(osgEarth::Map* map)
    {
        osgEarth::Features::FeatureSourceLayerVector out;
        map->getFeatureSourceLayers(out);
        return out;
    }
    static osgEarth::MaskLayerVector masksOf(osgEarth::Map* map)
    {
        osgEarth::MaskLayerVector out;
        map->getTerrainMaskLayers(out);
        return out;
    }
    Open<FeatureModelLayersProperty> models;
    Open<FeatureSourceLayersProperty> sources;
    Open<MaskLayersProperty> masks;
};

TEST_F(FeaturePanels, FeatureModelCopiesFollowTheSelector)
{
    // The values are name, url, map selector and workgroup. An empty workgroup writes no key, so
    // the first Config ends with "is2d3d" and the second with "workgroup".
    models.addFeatureModelLayer({"a", "a.shp", "map_3d", ""}, 2);
    models.addFeatureModelLayer({"b", "b.shp", "map_2d", "wg"}, 1);
    EXPECT_EQ(keys(models.getLayConfig(0)), QStringList({"name", "enabled", "features", "styles", "is2d3d"}));
    EXPECT_EQ(keys(models.getLayConfig(1)).last(), "workgroup");
    osgEarth::Features::FeatureModelLayerVector in3d, in2d;
    m_app._map->getFeatureModelLayers(in3d);
    m_app._map2d->getFeatureModelLayers(in2d);
    ASSERT_EQ(in3d.size(), 2u);
    ASSERT_EQ(in2d.size(), 2u);
    // Both maps hold a copy of both layers, and the selector switches one copy off: "map_3d" gives
    // on in 3D and off in 2D, "map_2d" the reverse.
    EXPECT_TRUE(in3d[0]->getEnabled());
    EXPECT_FALSE(in2d[0]->getEnabled());
    EXPECT_FALSE(in3d[1]->getEnabled());
    EXPECT_TRUE(in2d[1]->getEnabled());
    // "enabled" of a 3D-only layer leaves the 2D copy alone.
    osg::ref_ptr<osgEarth::Layer> old2d = in2d[0];
    Config edited = models.getLayConfig(0);
    edited.set("enabled", "false");
    models.updataCurentLayer(wrap(edited), "feature_model+enabled", 0);
    m_app._map->getFeatureModelLayers(in3d);
    m_app._map2d->getFeatureModelLayers(in2d);
    EXPECT_FALSE(in3d[0]->getEnabled());
    // The same pointer shows that the 2D copy was not even rebuilt. Checking its enabled state
    // would not show that, as it was off before.
    EXPECT_EQ(in2d[0].get(), old2d.get());
    models.setLayIndex(-1);
    models.currentItem = nullptr;
    models.deleteNode();
    EXPECT_EQ(models.getLayerCount(), 0);
    // in2d still holds the two layers of the earlier call, so the check below relies on the getter
    // emptying the vector first.
    m_app._map2d->getFeatureModelLayers(in2d);
    EXPECT_TRUE(in2d.empty());
}

TEST_F(FeaturePanels, TheFeatureSourceRowOffersUnknownFirst)
{
    // Asks for the table anew on each call, so a source added in between shows up. "missing" keeps
    // an absent row apart from a row with no options.
    auto rowOf = [this]() {
        for (const keyPropert& row : models.getPropertyMaps("feature_model", QString()).value("feature_model")) {
            if (row.name == "feature_source") {
                return row.options;
            }
        }
        return QStringList({"missing"});
    };
    EXPECT_EQ(rowOf(), QStringList({"unknown"}));
    sources.addFeatureSourceLayer({"roads", "ogr", "roads.shp", ""}, 1);
    EXPECT_EQ(rowOf(), QStringList({"unknown", "roads"}));
}

TEST_F(FeaturePanels, AFeatureSourceIsOneObjectInBothMapsAlsoAfterARebuild)
{
    sources.addFeatureSourceLayer({"a", "ogr", "a.shp", ""}, 1);
    // A second source is needed to see the order: a rebuild that put "a" back at the end would
    // place it behind "b".
    sources.addFeatureSourceLayer({"b", "ogr", "b.shp", ""}, 1);
    // There is no "is2d3d" key, because one object serves both maps and there is no copy to switch
    // off.
    EXPECT_EQ(keys(sources.getLayConfig(0)), QStringList({"name", "driver", "url"}));
    auto in3d = sourcesOf(m_app._map.get());
    ASSERT_EQ(in3d.size(), 2u);
    EXPECT_EQ(in3d[0].get(), sourcesOf(m_app._map2d.get())[0].get());
    osg::ref_ptr<osgEarth::Layer> old = in3d[0];
    Config edited = sources.getLayConfig(0);
    edited.set("url", "c.shp");
    sources.updataCurentLayer(wrap(edited), "feature_source+url", 0);
    in3d = sourcesOf(m_app._map.get());
    const auto in2d = sourcesOf(m_app._map2d.get());
    ASSERT_EQ(in3d.size(), 2u);
    EXPECT_NE(in3d[0].get(), old.get());
    // The rebuild must put the same new object into both maps. Two separate rebuilds would give
    // equal settings but different pointers.
    EXPECT_EQ(in3d[0].get(), in2d[0].get());
    EXPECT_EQ(in3d[0]->getName(), "a");
    EXPECT_EQ(in3d[1]->getName(), "b");
    // Checks the place in the map's whole layer list, where "a" must stand directly before "b".
    EXPECT_EQ(m_app._map->getIndexOfLayer(in3d[0].get()), m_app._map->getIndexOfLayer(in3d[1].get()) - 1);
    // A stale index rebuilds nothing.
    sources.updataCurentLayer(wrap(edited), "feature_source+url", 5);
    EXPECT_EQ(sourcesOf(m_app._map.get()).size(), 2u);
}

TEST_F(FeaturePanels, MasksLiveIn3dAndRebuildInOrder)
{
    // Three masks, so that the edited one in the middle has a neighbour on either side whose
    // pointer and place can be checked.
    for (const char* name : {"m0", "m1", "m2"}) {
        masks.addMaskLayer({name, "POLYGON((1 1 12.5,2 1 12.5,2 2 12.5))", ""}, 0);
    }
    EXPECT_EQ(masksOf(m_app._map2d.get()).size(), 0u);
    auto before = masksOf(m_app._map.get());
    ASSERT_EQ(before.size(), 3u);
    const Config conf = masks.getLayConfig(1);
    // The polygon text lies in the "features" child, not in the mask itself, and keeps its heights
    // of 12.5.
    EXPECT_EQ(conf.child("features").value("geometry"), "POLYGON((1 1 12.5,2 1 12.5,2 2 12.5))");
    // None of the values passed in names a map; the panel writes the selector itself.
    EXPECT_EQ(conf.value("is2d3d"), "map_3d");
    Config edited = conf;
    edited.set("name", "m1b");
    masks.updataCurentLayer(wrap(edited), "feature_mask+name", 1);
    auto after = masksOf(m_app._map.get());
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].get(), before[0].get());
    EXPECT_NE(after[1].get(), before[1].get());
    EXPECT_EQ(after[1]->getName(), "m1b");
    EXPECT_EQ(after[2].get(), before[2].get());
}

TEST_F(FeaturePanels, AMaskTheFactoryCannotMakeKeepsTheOldOne)
{
    masks.addMaskLayer({"m0", "POLYGON((1 1 0,2 1 0,2 2 0))", ""}, 0);
    masks.addMaskLayer({"m1", "POLYGON((1 1 0,2 1 0,2 2 0))", ""}, 0);
    const auto before = masksOf(m_app._map.get());
    // The layer factory goes by the key, so an unknown key yields no layer. The old mask may
    // therefore be taken out only once a new one exists.
    Config broken("no_such_layer_kind");
    broken.add("name", "x");
    masks.updataCurentLayer(wrap(broken), "no_such_layer_kind+name", 0);
    const auto after = masksOf(m_app._map.get());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].get(), before[0].get());
    EXPECT_EQ(after[1].get(), before[1].get());
    // Deleting the whole category after the failed update shows that the panel still knows both
    // masks.
    masks.setLayIndex(-1);
    masks.currentItem = nullptr;
    masks.deleteNode();
    EXPECT_TRUE(masksOf(m_app._map.get()).empty());
}

} // namespace

TEST_F(FeaturePanels, AKeyThatHoldsTheWordFeaturesIsTheLayersOwn)
{
    // "crop_features" is a key of the layer's layout, not a row of its
    // feature source: its box in the layout's menu switches it on there.
    models.addFeatureModelLayer({"a", "a.shp", "map_3d", ""}, 2);
    Config edited = models.getLayConfig(0);
    Config layout("layout");
    layout.add("tile_size", "256");
    edited.add(layout);
    // The layout has to be in the layer before the menu is asked for, as the menu works on the
    // node named by menuPath. The next line makes sure the update kept it.
    models.updataCurentLayer(wrap(edited), "feature_model+layout", 0);
    ASSERT_TRUE(models.getLayConfig(0).hasChild("layout"));
    models.setLayIndex(0);
    models.menuPath = "feature_model+layout*0@0";
    QMenu menu;
    ASSERT_TRUE(models.rightButtonMenuProperty(&menu));
    QAction* crop = nullptr;
    // The actions are searched by their whatsThis text, which holds the key, so the test does not
    // depend on the label or the position.
    for (QAction* a : menu.actions()) {
        if (a->whatsThis() == "crop_features") {
            crop = a;
        }
    }
    ASSERT_NE(crop, nullptr);
    EXPECT_FALSE(crop->isChecked());
    crop->trigger();
    // Switching the box on writes the key with the value "false". The box thus tells whether the
    // key is present, not what it is set to.
    EXPECT_EQ(models.getLayConfig(0).child("layout").value("crop_features"), "false");
    // A QMenu does not own actions that were merely added to it. actions() returns a copied list,
    // so an action can leave the menu while the list is walked.
    qDeleteAll(menu.actions());
}
