// Adding image layers from the add-layer value list: the layer Config per
// driver, the two copies and their selectors, and the workgroup text.
#include "PanelFixture.h"

namespace {

// The values are name, driver, source and map selector, then what the driver takes, with the
// workgroup last. keys is the exact order expected in the layer's Config, so a key written in the
// wrong place fails as well.
struct AddCase
{
    const char* label;
    std::vector<std::string> values;
    int geometryType;
    QStringList keys;
};

class ImageLayersAdd : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // Starts without layers, so the first one added has index 0 in the panel and in both maps.
        makeScene({});
        panel.initProperty(0, &m_app, nullptr);
    }
    TestImagePanel panel;
};

TEST_F(ImageLayersAdd, EachDriverWritesItsKeysInOrder)
{
    const QString common = "name,driver,enabled,cache_policy";
    // Some rows differ on purpose. Geometry type 1 adds "styles" and -1 does not; colorramp has no
    // "cache_policy"; "online_maps_flag" in the workgroup place gives a "cacheid" and no
    // "workgroup"; and a list without its fifth value gives the same keys as an empty workgroup.
    const std::vector<AddCase> cases = {
        {"gdal", {"a", "gdal", "/data/a.tif", "map_2d_3d", ""}, -1, (common + ",url,opacity,is2d3d").split(',')},
        {"osg", {"a", "osg", "a.osgb", "map_2d_3d", ""}, -1, (common + ",url,profile,is2d3d").split(',')},
        {"tilecache", {"a", "tilecache", "/c", "map_2d_3d", ""}, -1, (common + ",url,format,is2d3d").split(',')},
        {"tms", {"a", "tms", "http://t/", "map_2d_3d", ""}, -1, (common + ",url,is2d3d").split(',')},
        {"bgc", {"a", "bgc", "http://b/", "map_2d_3d", ""}, -1, (common + ",url,is2d3d").split(',')},
        {"heatmap", {"a", "heatmap", "h.csv", "map_2d_3d", ""}, -1, (common + ",url,is2d3d").split(',')},
        {"wms",
         {"a", "wms", "http://w/", "map_2d_3d", ""},
         -1,
         (common + ",url,format,layers,tile_size,srs,transparent,is2d3d").split(',')},
        {"vpb",
         {"a", "vpb", "v.ive", "map_2d_3d", ""},
         -1,
         (common + ",url,primary_split_level,secondary_split_level,directory_structure,is2d3d").split(',')},
        {"xyz",
         {"a", "xyz", "http://x/{z}/{x}/{y}.png", "map_2d_3d", ""},
         -1,
         (common + ",url,profile,is2d3d").split(',')},
        {"mbtiles", {"a", "mbtiles", "a.mbtiles", "map_2d_3d", ""}, -1, (common + ",filename,is2d3d").split(',')},
        {"google", {"a", "google", "", "map_2d_3d", ""}, -1, (common + ",is_cache,is2d3d").split(',')},
        {"tdt", {"a", "tdt", "", "map_2d_3d", ""}, -1, (common + ",is_cache,is2d3d").split(',')},
        {"debug", {"a", "debug", "", "map_2d_3d", ""}, -1, (common + ",is2d3d").split(',')},
        {"skyview", {"a", "skyview", "s.osgb", "map_2d_3d", ""}, -1, (common + ",image,is2d3d").split(',')},
        {"landuse",
         {"a", "landuse", "esa.tif", "map_2d_3d", ""},
         -1,
         (common + ",shared,visible,coverage,max_data_level,base_lod,tile_size,shared_sampler,shared_matrix,images,"
                   "is2d3d")
             .split(',')},
        {"agglite lines",
         {"a", "agglite", "l.shp", "map_2d_3d", ""},
         1,
         (common + ",features,styles,is2d3d").split(',')},
        {"agglite without geometry",
         {"a", "agglite", "l.shp", "map_2d_3d", ""},
         -1,
         (common + ",features,is2d3d").split(',')},
        {"colorramp",
         {"a", "colorramp", "ramp.clr", "map_2d_3d", "dem", "xyz", "http://api.mapbox.com/{z}", ""},
         -1,
         QString("name,driver,enabled,ramp,elevation,is2d3d").split(',')},
        {"workgroup",
         {"a", "gdal", "a.tif", "map_2d_3d", "group"},
         -1,
         (common + ",url,opacity,is2d3d,workgroup").split(',')},
        {"online map",
         {"a", "xyz", "http://x/", "map_2d_3d", "online_maps_flag"},
         -1,
         QString("name,driver,enabled,cacheid,cache_policy,url,profile,is2d3d").split(',')},
        {"short list", {"a", "gdal", "a.tif", "map_3d"}, -1, (common + ",url,opacity,is2d3d").split(',')},
    };
    int count = 0;
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases go into one panel one after another, so the layer just added is at count - 1.
        panel.addImageLayer(c.values, c.geometryType);
        ++count;
        // An assertion, because the index used on the next line is right only if exactly one layer
        // was added.
        ASSERT_EQ(names(m_app._map.get()).size(), count);
        EXPECT_EQ(keys(panel.getLayConfig(count - 1)), c.keys);
    }
    // The short list asks for "map_3d", yet the 2D map has as many layers: the selector switches a
    // copy off but does not leave it out.
    EXPECT_EQ(names(m_app._map2d.get()).size(), count);
}

TEST_F(ImageLayersAdd, DriverValuesLandInTheirKeys)
{
    // For colorramp, value 4 names the elevation layer, value 5 is its driver and value 6 its url.
    // The google driver takes no url, so "unused" lands nowhere, and a "tile_size" of 17 is
    // written instead.
    panel.addImageLayer({"ramp", "colorramp", "ramp.clr", "map_2d_3d", "dem", "google", "unused", ""}, -1);
    const osgEarth::Config ramp = panel.getLayConfig(0);
    EXPECT_EQ(ramp.value("ramp"), "ramp.clr");
    EXPECT_FALSE(ramp.hasChild("cache_policy"));
    EXPECT_EQ(keys(ramp.child("elevation")), QString("name,driver,tile_size").split(','));
    EXPECT_EQ(ramp.child("elevation").value("tile_size"), "17");

    // With xyz the same place is read as the url, which brings "url" and "profile" into the
    // elevation block. This address also adds "elevation_encoding".
    panel.addImageLayer({"ramp", "colorramp", "ramp.clr", "map_2d_3d", "dem", "xyz", "https://api.mapbox.com/t", ""},
                        -1);
    EXPECT_EQ(keys(panel.getLayConfig(1).child("elevation")),
              QString("name,driver,url,profile,elevation_encoding").split(','));

    panel.addImageLayer({"osm", "xyz", "http://x/", "map_2d_3d", ""}, -1);
    // The cache policy is a block of its own, so its setting is read from "usage" below it.
    EXPECT_EQ(panel.getLayConfig(2).child("cache_policy").value("usage"), "no_cache");
    // "profile" written as a value reads back as a block holding "srs".
    EXPECT_EQ(panel.getLayConfig(2).child("profile").value("srs"), "global-mercator");
}

TEST_F(ImageLayersAdd, ArcgisReadsItsNoDataImageOnlyWhenTheWorkgroupFollows)
{
    // The add-layer dialog's five values: the workgroup is last and is no
    // no-data image.
    panel.addImageLayer({"a", "arcgis", "http://arc/", "map_2d_3d", "group"}, -1);
    // With five values, index 4 is the workgroup. With six, index 4 is the no-data image and index
    // 5 the workgroup, so the length of the list decides how index 4 is read.
    EXPECT_EQ(panel.getLayConfig(0).value("nodata_image"), "");
    EXPECT_EQ(panel.getLayConfig(0).value("workgroup"), "group");
    panel.addImageLayer({"b", "arcgis", "http://arc/", "map_2d_3d", "nodata.png", "group"}, -1);
    EXPECT_EQ(panel.getLayConfig(1).value("nodata_image"), "nodata.png");
    EXPECT_EQ(panel.getLayConfig(1).value("workgroup"), "group");
    panel.addImageLayer({"c", "arcgis", "http://arc/", "map_2d_3d", ""}, -1);
    // hasChild is used because value() gives an empty text for a missing key too. The empty
    // no-data image is still written as a key, whereas an empty workgroup is not.
    EXPECT_TRUE(panel.getLayConfig(2).hasChild("nodata_image"));
    EXPECT_FALSE(panel.getLayConfig(2).hasChild("workgroup"));
}

TEST_F(ImageLayersAdd, ShortListsReadNothingPastTheirEnd)
{
    // Even an empty list adds a layer: three calls, three layers.
    panel.addImageLayer({}, -1);
    panel.addImageLayer({"a"}, -1);
    // The list stops after the elevation name, so the elevation driver, its url and the workgroup
    // are missing.
    panel.addImageLayer({"r", "colorramp", "ramp.clr", "map_2d_3d", "dem"}, -1);
    ASSERT_EQ(names(m_app._map.get()).size(), 3);
    // Index 4 holds the workgroup for other drivers but the elevation name for colorramp. "dem"
    // must therefore end up in the elevation block and not as a workgroup.
    EXPECT_FALSE(panel.getLayConfig(2).hasChild("workgroup"));
    EXPECT_EQ(panel.getLayConfig(2).child("elevation").value("name"), "dem");
}

TEST_F(ImageLayersAdd, TheSelectorDisablesOneCopy)
{
    panel.addImageLayer({"both", "gdal", "a.tif", "map_2d_3d", ""}, -1);
    panel.addImageLayer({"only3d", "gdal", "a.tif", "map_3d", ""}, -1);
    panel.addImageLayer({"only2d", "gdal", "a.tif", "map_2d", ""}, -1);
    struct Row
    {
        int index;
        bool in3d;
        bool in2d;
    };
    // The layers are in both maps at the same index, so one row can check the two copies.
    // "map_3d", for example, is on in the 3D map and off in the 2D map.
    for (const Row& row : {Row{0, true, true}, Row{1, true, false}, Row{2, false, true}}) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(imageAt(m_app._map.get(), row.index)->getEnabled(), row.in3d);
        EXPECT_EQ(imageAt(m_app._map2d.get(), row.index)->getEnabled(), row.in2d);
    }
}

} // namespace
