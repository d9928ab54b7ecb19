// Which layers of a mixed map each category code stands for.
#include "CategoryLayers.h"
#include "PanelFixture.h"

namespace {

QStringList layerNames(const osgEarth::LayerVector& layers)
{
    QStringList out;
    for (const osg::ref_ptr<osgEarth::Layer>& layer : layers) {
        out << QString::fromStdString(layer->getName());
    }
    return out;
}

using CategoryLayersTest = PanelFixture;

TEST_F(CategoryLayersTest, EachCodeGivesItsLayersInMapOrder)
{
    makeScene({layer("image", "i0"), layer("model", "s0", "simple"), layer("elevation", "e0"),
               layer("feature_model", "f0"), layer("model", "m0"), layer("feature_source", "fs0"), layer("mask", "k0"),
               layer("model", "m1", "feature_geom"), layer("image", "i1"), layer("model", "s1", "simple"),
               layer("feature_model", "f1")});
    struct Case
    {
        int code;
        QStringList names;
    };
    const Case cases[] = {
        {0, {"i0", "i1"}},
        {1, {"e0"}},
        {2, {"f0", "f1"}},
        {3, {"fs0"}},
        // A model without a driver is a vector layer; only "simple" ones are simple models.
        {4, {"m0", "m1"}},
        {7, {"s0", "s1"}},
        {9, {"k0"}},
        // Categories whose entries are no layers of the map, and codes of no category.
        {5, {}},
        {6, {}},
        {8, {}},
        {10, {}},
        {100, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(layerNames(CategoryLayers(c.code).layers(m_app._map.get())), c.names);
        EXPECT_EQ(layerNames(CategoryLayers(c.code).layers(nullptr)), QStringList());
    }
}

} // namespace
