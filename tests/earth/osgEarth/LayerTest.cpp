/*
 * Checks how layers are made from Config blocks and how they give those blocks back. One block
 * full of unfamiliar and repeated keys is run through Layer::create for a table of kinds, and
 * through ImageLayer for edits, so that the comparisons cover both keeping and changing keys.
 * Further cases read blocks through the typed options, try the 2D/3D selector and look at what a
 * default-made layer writes. The tests build their own layers and share just the constant table
 * and the block builder, so their order does not matter.
 */
#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/LandCoverLayer>
#include <osgEarth/Layer>
#include <osgEarth/MaskLayer>
#include <osgEarth/ModelLayer>
#include <osgEarth/VideoLayer>
#include <osgEarthFeatures/FeatureModelLayer>
#include <osgEarthFeatures/FeatureSourceLayer>
#include <osgEarthSplat/RoadSurfaceLayer>
#include <osgEarthUtil/FractalElevationLayer>
#include <osgEarthUtil/GARSGraticule>
#include <osgEarthUtil/GeodeticGraticule>
#include <osgEarthUtil/MGRSGraticule>
#include <osgEarthUtil/UTMGraticule>

#include <gtest/gtest.h>

#include <string>

using namespace osgEarth;

namespace {

// A layer block with the keys a user may have added and the engine does not
// know: nested blocks, repeated keys, a flag and a block with text and
// children, among typed keys written in their own text form.
Config withUnknownKeys(const std::string& key)
{
    // The caller picks the block's key, so the same children can stand under any kind of layer.
    Config c(key);
    c.add("name", "layer one");
    c.add("my_setting", "42");
    // A formatter could shorten this number to "1". Keeping the given text can so be told apart
    // from reading the number and writing it anew.
    c.add("opacity", "1.0");
    Config nested("my_block");
    nested.add("a", "1");
    nested.add(Config("deeper", "x"));
    c.add(nested);
    c.add("max_level", "5");
    // The same key twice with different values: 5 is the one read as the setting, yet both must
    // still be there after a write.
    c.add("max_level", "7");
    c.add(Config("a_flag"));
    // This block has text of its own as well as a child, so neither may push out the other.
    Config code("shader", "void main() { gl_FragColor = vec4(1.0); }");
    code.add("type", "fragment");
    c.add(code);
    c.add("workgroup", "group A");
    c.add("enabled", "true");
    return c;
}

struct KindCase
{
    const char* key;
    const char* className;
};

// Keys and classes are not one to one: "heightfield" shares ElevationLayer with "elevation", and
// "feature_mask" shares MaskLayer with "mask". The 16 keys thus lead to 14 classes.
const KindCase kinds[] = {
    {"image", "ImageLayer"},
    {"elevation", "ElevationLayer"},
    {"heightfield", "ElevationLayer"},
    {"model", "ModelLayer"},
    {"mask", "MaskLayer"},
    {"feature_mask", "MaskLayer"},
    {"feature_model", "FeatureModelLayer"},
    {"feature_source", "FeatureSourceLayer"},
    {"land_cover", "LandCoverLayer"},
    {"road_surface", "RoadSurfaceLayer"},
    {"video", "VideoLayer"},
    {"fractal_elevation", "FractalElevationLayer"},
    {"geodetic_graticule", "GeodeticGraticule"},
    {"utm_graticule", "UTMGraticule"},
    {"mgrs_graticule", "MGRSGraticule"},
    {"gars_graticule", "GARSGraticule"},
};

} // namespace

TEST(LayerTest, FactoryMakesEachKindByKeyAndKeepsEveryKey)
{
    for (const KindCase& tc : kinds) {
        const Config conf = withUnknownKeys(tc.key);
        // The factory hands out a plain pointer; the ref_ptr takes the reference that keeps the
        // layer alive for this round and frees it afterwards.
        osg::ref_ptr<Layer> layer = Layer::create(ConfigOptions(conf));
        // The checks below dereference the layer, so a null result has to end the test here.
        ASSERT_TRUE(layer.valid()) << tc.key;
        EXPECT_STREQ(layer->className(), tc.className) << tc.key;
        EXPECT_EQ(layer->getName(), "layer one") << tc.key;
        // The whole block is compared at once. Both sides are printed as JSON on failure, because
        // a bare mismatch would not show which key was lost or changed.
        EXPECT_EQ(layer->getConfig(), conf) << tc.key << "\n"
                                            << layer->getConfig().toJSON(true) << "\n"
                                            << conf.toJSON(true);
        EXPECT_FALSE(layer->isOpen()) << tc.key << ": the factory does not open";
    }
}

TEST(LayerTest, FactoryGivesNullForUnknownKinds)
{
    // "imagery" and "IMAGE" are near misses of "image": the key must match in full and in case.
    // Others, such as "viewpoints" and "options", are blocks of a map document that are not
    // layers.
    for (const char* key : {"", "imagery", "IMAGE", "annotations", "viewpoints", "options", "map"}) {
        Config conf(key);
        conf.add("name", "x");
        EXPECT_EQ(Layer::create(ConfigOptions(conf)), nullptr) << key;
    }
    EXPECT_EQ(Layer::create(ConfigOptions()), nullptr);
    // In the two-argument form the first argument chooses the kind, and it also replaces the key
    // "whatever" in the layer's Config.
    osg::ref_ptr<Layer> byKey = Layer::create("model", ConfigOptions(Config("whatever")));
    ASSERT_TRUE(byKey.valid());
    EXPECT_EQ(byKey->getConfig().key(), "model");
}

TEST(LayerTest, ChangedSettingsAreWrittenInPlace)
{
    const Config conf = withUnknownKeys("image");
    osg::ref_ptr<ImageLayer> layer = new ImageLayer(ImageLayerOptions(conf));
    layer->setName("renamed");
    // 0.5 has an exact binary form, so the text expected below is "0.5" with no rounding digits.
    layer->setOpacity(0.5f);
    layer->setEnabled(false);
    layer->setVisible(false);

    const Config out = layer->getConfig();
    // withUnknownKeys adds 10 children, counting "max_level" twice. Name, opacity and enabled
    // replace values that are there and visible adds one, so 11 are expected. It is an ASSERT
    // because begin() is dereferenced next.
    ASSERT_EQ(out.children().size(), conf.children().size() + 1); // "visible" is new
    auto it = out.children().begin();
    EXPECT_EQ(it->key(), "name");
    EXPECT_EQ(it->value(), "renamed");
    EXPECT_EQ(out.value("opacity"), "0.5");
    EXPECT_EQ(out.value("enabled"), "false");
    EXPECT_EQ(out.children().back().key(), "visible");
    EXPECT_EQ(out.children("max_level").size(), 2u) << "repeated keys survive";
    EXPECT_EQ(out.child("my_block"), conf.child("my_block"));

    // A fresh layer from the written Config reads the same settings.
    osg::ref_ptr<ImageLayer> again = new ImageLayer(ImageLayerOptions(out));
    EXPECT_EQ(again->getName(), "renamed");
    EXPECT_FLOAT_EQ(again->getOpacity(), 0.5f);
    EXPECT_FALSE(again->getEnabled());
    EXPECT_FALSE(again->getVisible());
    EXPECT_EQ(again->getMaxLevel(), 5u) << "the first of repeated keys is read";
}

TEST(LayerTest, MapViewSelector)
{
    struct Case
    {
        // Null stands for a block without the key, which must behave like "map_2d_3d".
        const char* value;
        bool in2d;
        bool in3d;
    } cases[] = {{nullptr, true, true}, {"map_2d_3d", true, true}, {"map_2d", true, false}, {"map_3d", false, true}};
    for (const Case& tc : cases) {
        Config conf("feature_model");
        if (tc.value)
            conf.add("is2d3d", tc.value);
        Features::FeatureModelLayerOptions o(conf);
        EXPECT_EQ(o.is2d3d().get(), tc.value ? tc.value : LayerOptions::MAP_2D_3D);
        EXPECT_EQ(o.showsIn2d(), tc.in2d) << (tc.value ? tc.value : "none");
        EXPECT_EQ(o.showsIn3d(), tc.in3d) << (tc.value ? tc.value : "none");
        // Reading a default must leave the block as it was; otherwise opening and saving a map
        // would add keys to it.
        EXPECT_EQ(o.getConfig().hasChild("is2d3d"), tc.value != nullptr) << "no key is invented";
    }
}

TEST(LayerTest, TypedOptionsReadTheirKeys)
{
    Config img("image");
    img.add("driver", "gdal");
    img.add("url", "world.tif");
    img.add("min_level", "2");
    img.add("tile_size", "512");
    img.add("profile", "global-geodetic");
    Config gamma("gamma");
    gamma.add("rgb", "1.2 1.2 1.2");
    Config chain("color_filters");
    chain.add(gamma);
    img.add(chain);
    ImageLayerOptions io(img);
    // Driver, tile size and profile sit flat in the layer block beside min_level, and are read
    // through the nested driver options.
    EXPECT_EQ(io.driver().getDriver(), "gdal");
    EXPECT_EQ(io.driver().tileSize().get(), 512);
    ASSERT_TRUE(io.driver().profile().isSet());
    EXPECT_EQ(io.driver().profile()->namedProfile().get(), "global-geodetic");
    EXPECT_EQ(io.minLevel().get(), 2u);
    EXPECT_EQ(io.colorFilters().child("gamma").value("rgb"), "1.2 1.2 1.2");
    // Compared after all the reads above, so this also shows that typed access leaves the block
    // unchanged.
    EXPECT_EQ(io.getConfig(), img);

    Config elev("elevation");
    elev.add("nodata_policy", "MSL");
    elev.add("offset", "true");
    ElevationLayerOptions eo(elev);
    EXPECT_EQ(eo.noDataPolicy().get(), ElevationLayerOptions::NODATA_MSL);
    EXPECT_TRUE(eo.offset().get());
    EXPECT_EQ(eo.getConfig(), elev) << "an equal text in other case is left alone";

    Config mask("feature_mask");
    Config features("features");
    features.add("driver", "ogr");
    features.add("geometry", "POLYGON((1 2 0,3 4 0,5 6 0))");
    mask.add(features);
    mask.add("profile", "global-geodetic");
    mask.add("is2d3d", "map_3d");
    // Layer::create returns the base type. The cast gives null for another kind of layer, which
    // the next line catches.
    osg::ref_ptr<MaskLayer> ml = dynamic_cast<MaskLayer*>(Layer::create(ConfigOptions(mask)));
    ASSERT_TRUE(ml.valid());
    // The geometry comes from the nested "features" block, not from the mask block itself.
    EXPECT_EQ(ml->getGeometryWKT(), "POLYGON((1 2 0,3 4 0,5 6 0))");
    EXPECT_FALSE(ml->getMaskLayerOptions().showsIn2d());
    EXPECT_EQ(ml->getConfig(), mask);

    Config model("model");
    model.add("driver", "simple");
    model.add("url", "plane.osgb");
    ModelLayerOptions mo(model);
    EXPECT_EQ(mo.driver().getDriver(), "simple");
    EXPECT_EQ(mo.getKey(), "model");

    Config fm("feature_model");
    fm.add("feature_source", "roads");
    Features::FeatureModelLayerOptions fmo(fm);
    // The source is given by name as plain text; no layer called "roads" has to exist for the
    // options to be read.
    EXPECT_EQ(fmo.featureSourceLayer().get(), "roads");

    Config fs("feature_source");
    fs.add("driver", "ogr");
    fs.add("url", "roads.shp");
    Features::FeatureSourceLayerOptions fso(fs);
    // Here the driver keys stand in the layer block itself, unlike the mask above with its nested
    // "features".
    EXPECT_EQ(fso.featureSource().getDriver(), "ogr");
    EXPECT_EQ(fso.featureSource().getConfig().value("url"), "roads.shp");
}

TEST(LayerTest, UserValuesTravelWithTheLayer)
{
    osg::ref_ptr<ModelLayer> layer = new ModelLayer();
    // The type is spelled out because the value is stored by its type: a bare literal would be
    // taken as a char array, while getUserValue below asks for a std::string.
    layer->setUserValue("flatten_list", std::string("POLYGON((0 0,1 0,1 1))"));
    std::string value;
    ASSERT_TRUE(layer->getUserValue("flatten_list", value));
    EXPECT_EQ(value, "POLYGON((0 0,1 0,1 1))");
    EXPECT_FALSE(layer->getConfig().hasChild("flatten_list")) << "a user value is not an option";
}

TEST(LayerTest, DefaultOptionsHaveTheirKindsKey)
{
    // No Config is handed in, so the key has to come from each layer's own options.
    EXPECT_EQ(ImageLayer().getConfig().key(), "image");
    EXPECT_EQ(ElevationLayer().getConfig().key(), "elevation");
    EXPECT_EQ(ModelLayer().getConfig().key(), "model");
    EXPECT_EQ(MaskLayer().getConfig().key(), "mask");
    EXPECT_EQ(Features::FeatureModelLayer().getConfig().key(), "feature_model");
    EXPECT_EQ(Features::FeatureSourceLayer().getConfig().key(), "feature_source");
    EXPECT_EQ(Util::GeodeticGraticule().getConfig().key(), "geodetic_graticule");
    EXPECT_TRUE(ImageLayer().getConfig().children().empty()) << "defaults are not written out";
}
