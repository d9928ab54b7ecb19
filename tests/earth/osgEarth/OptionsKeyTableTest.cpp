// The document form of the options classes: what each writes back for a
// block it read, and what it writes from its values alone. The forms are
// kept in tests/data/earth/options-forms.xml, recorded from the writers as
// they stand, so any change to a class's keys, their order, their text or
// what is written for an unset value shows up byte for byte.
#include <osgEarth/DepthOffset>
#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/LandCoverLayer>
#include <osgEarth/MaskLayer>
#include <osgEarth/ModelLayer>
#include <osgEarth/OptionsKeyTable>
#include <osgEarth/ProfileOptions>
#include <osgEarth/TerrainOptions>
#include <osgEarth/VideoLayer>
#include <osgEarth/XmlUtils>
#include <osgEarthDrivers/arcgis/ArcGISOptions>
#include <osgEarthDrivers/colorramp/ColorRampOptions>
#include <osgEarthDrivers/debug/DebugOptions>
#include <osgEarthDrivers/feature_ogr/OGRFeatureOptions>
#include <osgEarthDrivers/feature_xyz/XYZFeatureOptions>
#include <osgEarthDrivers/gdal/GDALOptions>
#include <osgEarthDrivers/mbtiles/MBTilesOptions>
#include <osgEarthDrivers/tms/TMSOptions>
#include <osgEarthDrivers/wms/WMSOptions>
#include <osgEarthDrivers/xyz/XYZOptions>
#include <osgEarthFeatures/FeatureModelLayer>
#include <osgEarthFeatures/GeometryCompiler>
#include <osgEarthSplat/RoadSurfaceLayer>
#include <osgEarthUtil/ContourMap>
#include <osgEarthUtil/FractalElevationLayer>
#include <osgEarthUtil/GeodeticGraticule>
#include <osgEarthUtil/LODBlending>
#include <osgEarthUtil/MGRSGraticule>
#include <osgEarthUtil/UTMGraticule>
#include <osgEarthUtil/VerticalScale>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>

using namespace osgEarth;
using namespace osgEarth::Drivers;
using namespace osgEarth::Features;
using namespace osgEarth::Util;
using osgEarth::Splat::RoadSurfaceLayerOptions;

namespace {

// Turns XML text into the Config of its outermost element. The loaded document's own Config is a
// wrapper around that element, hence the step down to the first child; for "<s size='9'/>" the
// result is the block keyed s, not its parent.
Config parseBlock(const std::string& xml)
{
    std::istringstream in(xml);
    osg::ref_ptr<XmlDocument> doc = XmlDocument::load(in);
    // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns a
    // value. A block that fails to parse is reported with its text, and the caller goes on with an
    // empty Config.
    EXPECT_TRUE(doc.valid()) << xml;
    return doc.valid() && !doc->getConfig().children().empty() ? doc->getConfig().children().front() : Config();
}

// Serializes a Config through the same XmlDocument class that parseBlock loads with, so the
// recorded forms include that writer's layout as well as the keys and texts of the options class.
std::string documentText(const Config& conf)
{
    std::ostringstream out;
    osg::ref_ptr<XmlDocument> doc = new XmlDocument(conf);
    doc->store(out);
    return out.str();
}

// A layer's driver options keep a copy of the layer block; emptying it too
// leaves the layer's own keys to the layer's writer.
template <typename T>
auto emptyDriver(T& options, int) -> decltype(options.driver().getConfig(), void())
{
    // The decltype in the return type removes this overload for classes without a driver() that
    // has getConfig(). The decay is needed because driver() yields a reference, and a reference
    // type cannot be default-constructed into a fresh value.
    options.driver() = std::decay_t<decltype(options.driver())>();
}
// Fallback for options without a driver, which does nothing. Callers pass the literal 0, an int,
// so the overload above wins whenever it is viable, and this one needs a conversion to long and is
// picked otherwise.
template <typename T>
void emptyDriver(T&, long)
{
}

// An options object whose held Config is emptied after reading, so that
// getConfig writes its values alone: every key it read, in the order the
// class writes keys it does not find.
template <typename T>
struct ValuesOnly : T
{
    // Templated on the argument so that one wrapper serves classes built from ConfigOptions as
    // well as those built from TileSourceOptions. The base constructor must run first, because it
    // reads the values out of the block that is emptied in the body.
    template <typename A>
    explicit ValuesOnly(const A& options) : T(options)
    {
        // The key is carried over so the written element keeps its name, and just the contents go.
        // "this->" is required because _conf belongs to a base class that depends on T.
        this->_conf = Config(this->_conf.key());
        emptyDriver(static_cast<T&>(*this), 0);
    }
};

// The two forms of one options class: the block as read and written back,
// and the block written from the values read.
template <typename T, typename From = ConfigOptions>
std::string forms(const Config& in)
{
    // The block goes through ConfigOptions and then From, the type that T is constructed from:
    // TileSourceOptions for the tile drivers, ConfigOptions itself by default. Each form gets its
    // own object, so emptying the held Config of the second leaves the as-read form intact.
    const T read{From(ConfigOptions(in))};
    const ValuesOnly<T> values{From(ConfigOptions(in))};
    return "as read:\n" + documentText(read.getConfig()) + "from values:\n" + documentText(values.getConfig());
}

std::string depthOffsetForms(const Config& in)
{
    return "as read:\n" + documentText(DepthOffsetOptions(in).getConfig());
}

// One row of the recorded document: a label, the function that produces the forms, and the block
// to feed it.
struct FormCase
{
    // Ends up inside an XML comment that heads the case, and the failure message cuts the label
    // out by searching for the comment's end, so it must not contain "--".
    const char* what;
    // A plain function pointer lets instantiations of forms<> for unrelated classes share one
    // array, along with depthOffsetForms.
    std::string (*forms)(const Config&);
    const char* xml;
};

// Every key each class reads, most in an order other than the class's own,
// some in text forms other than the ones it writes ("0256", "TRUE", "1e2"),
// with keys it does not know among them; a key or two left out shows that
// values never given are not written.
const FormCase formCases[] = {
    {"gdal", forms<GDALOptions, TileSourceOptions>,
     R"(<gdal driver="gdal" name="dem" user_key="kept">
          <subdataset>2</subdataset><url>data/dem.tif</url><tile_size>0256</tile_size>
          <interpolation>Bilinear</interpolation><extensions>tif</extensions><black_extensions>ovr</black_extensions>
          <connection>PG:dbname=x</connection><max_data_level_override>12</max_data_level_override>
          <interp_imagery>TRUE</interp_imagery><warp_profile>global-geodetic</warp_profile>
          <nodata_value>-9999</nodata_value><min_valid_value>-500</min_valid_value><max_valid_value>9000</max_valid_value>
          <max_data_level>18</max_data_level><blacklist_filename>bl.txt</blacklist_filename>
          <l2_cache_size>32</l2_cache_size><bilinear_reprojection>false</bilinear_reprojection>
          <coverage>true</coverage><osg_option_string>opt</osg_option_string>
          <profile srs="epsg:4326" xmin="-10" ymin="-5" xmax="10" ymax="5"/><other>1</other></gdal>)"},
    {"gdal, sparse", forms<GDALOptions, TileSourceOptions>,
     R"(<gdal><interpolation>nearest</interpolation><url>a.tif</url></gdal>)"},
    {"wms", forms<WMSOptions, TileSourceOptions>,
     R"(<wms driver="wms"><transparent>0</transparent><crs>EPSG:3857</crs><srs>EPSG:4326</srs>
          <wms_version>1.3.0</wms_version><wms_format>image/jpeg</wms_format><format>jpg</format>
          <style>default</style><layers>a,b</layers><url>http://example.invalid/wms</url>
          <times>t1</times></wms>)"},
    {"tms", forms<TMSOptions, TileSourceOptions>,
     R"(<tms><format>png</format><tms_type>google</tms_type><url>tiles/tms.xml</url></tms>)"},
    {"mbtiles", forms<MBTilesOptions, TileSourceOptions>,
     R"(<mbtiles><compress>yes</compress><compute_levels>FALSE</compute_levels><format>jpg</format>
          <filename>world.mbtiles</filename></mbtiles>)"},
    {"xyz", forms<XYZOptions, TileSourceOptions>,
     R"(<xyz><elevation_encoding>mapbox</elevation_encoding><invert_y>true</invert_y><format>png</format>
          <url>http://example.invalid/{z}/{x}/{y}.png</url></xyz>)"},
    {"arcgis", forms<ArcGISOptions, TileSourceOptions>,
     R"(<arcgis><layers>show:1</layers><format>png24</format><token>t0k</token>
          <url>http://example.invalid/arcgis/rest</url></arcgis>)"},
    {"colorramp", forms<ColorRampOptions, TileSourceOptions>,
     R"(<colorramp><ramp>ramps/elev.clr</ramp><elevation driver="gdal"><url>dem.tif</url></elevation></colorramp>)"},
    {"debug", forms<DebugOptions, TileSourceOptions>,
     R"(<debug><inverty>true</inverty><color>#ff000080</color></debug>)"},
    {"ogr", forms<OGRFeatureOptions>,
     R"(<features driver="ogr"><force_rebuild_spatial_index>true</force_rebuild_spatial_index>
          <build_spatial_index>yes</build_spatial_index><geometry_url>g.wkt</geometry_url>
          <geometry>POINT(1 2)</geometry><layer>roads</layer><ogr_driver>GPKG</ogr_driver>
          <connection>PG:x</connection><url>roads.gpkg</url><fid_attribute>gid</fid_attribute>
          <geo_interpolation>rhumb_line</geo_interpolation><open_write>1</open_write>
          <filters><resample min_length="1"/></filters></features>)"},
    {"ogr, with a profile", forms<OGRFeatureOptions>,
     R"(<features driver="ogr"><url>roads.shp</url>
          <profile srs="epsg:4326" xmin="-10" ymin="-5" xmax="10" ymax="5"/></features>)"},
    {"xyz features", forms<XYZFeatureOptions>,
     R"(<features driver="xyz"><max_level>14</max_level><min_level>02</min_level><invert_y>true</invert_y>
          <format>pbf</format><url>http://example.invalid/{z}/{x}/{y}.pbf</url></features>)"},
    {"image layer", forms<ImageLayerOptions>,
     R"(<image name="base" driver="gdal" enabled="false"><url>base.tif</url>
          <texture_compression>auto</texture_compression><feather_pixels>true</feather_pixels>
          <coverage>TRUE</coverage><shared>1</shared><attenuation_range>1e2</attenuation_range>
          <max_range>5000000</max_range><min_range>10</min_range><nodata_image>nodata.png</nodata_image>
          <cache_policy usage="read_only"/><vdatum>egm96</vdatum><reprojected_tilesize>0512</reprojected_tilesize>
          <edge_buffer_ratio>0.5</edge_buffer_ratio><loading_weight>2</loading_weight>
          <max_resolution>0.25</max_resolution><min_resolution>1e-3</min_resolution><max_level>19</max_level>
          <min_level>1</min_level><opacity>0.50</opacity><visible>false</visible><cacheid>c1</cacheid>
          <is2d3d>map_2d</is2d3d><color_filters><gamma rgb="1.3"/></color_filters><tile_size>512</tile_size>
          <user_key>u</user_key></image>)"},
    {"elevation layer", forms<ElevationLayerOptions>,
     R"(<elevation name="dem" driver="gdal"><nodata_policy>MSL</nodata_policy><offset>true</offset>
          <max_level>12</max_level><url>dem.tif</url></elevation>)"},
    {"model layer", forms<ModelLayerOptions>,
     R"(<model name="m" driver="simple"><mask_min_level>4</mask_min_level><url>m.osgb</url>
          <opacity>0.5</opacity></model>)"},
    {"mask layer", forms<MaskLayerOptions>,
     R"(<mask name="k" driver="feature"><features driver="ogr"><url>k.shp</url></features>
          <profile>global-geodetic</profile><min_level>3</min_level></mask>)"},
    {"land cover layer", forms<LandCoverLayerOptions>,
     R"(<land_cover name="lc"><coverages><coverage name="a"/></coverages><noise_lod>10</noise_lod>
          <warp>0.01</warp></land_cover>)"},
    {"video layer", forms<VideoLayerOptions>, R"(<video name="v"><url>clip.mp4</url></video>)"},
    {"road surface layer", forms<RoadSurfaceLayerOptions>,
     R"(<road_surface name="r"><styles><style type="text/css">x{}</style></styles>
          <buffer_width>3.5</buffer_width><features driver="ogr"><url>r.shp</url></features></road_surface>)"},
    {"feature model layer", forms<FeatureModelLayerOptions>,
     R"(<feature_model name="f"><alpha_blending>true</alpha_blending><backface_culling>false</backface_culling>
          <cluster_culling>false</cluster_culling><max_granularity>2.0</max_granularity><lighting>0</lighting>
          <feature_source>roads</feature_source><styles><style>a{}</style></styles></feature_model>)"},
    {"fractal elevation layer", forms<FractalElevationLayerOptions>,
     R"(<fractal_elevation name="fr"><land_cover_mappings><mapping class="x"/></land_cover_mappings>
          <noise_image>noise.png</noise_image><lacunarity>2.5</lacunarity><persistence>0.4</persistence>
          <frequency>0.3</frequency><amplitude>15</amplitude><base_lod>09</base_lod></fractal_elevation>)"},
    {"geodetic graticule", forms<GeodeticGraticuleOptions>,
     R"(<geodetic_graticule name="g"><resolutions>10 5 1</resolutions><grid_lines>8</grid_lines>
          <label_size>14</label_size><label_color>#ffffffff</label_color><color>#ffff007f</color>
          <line_width>2.0</line_width></geodetic_graticule>)"},
    {"utm graticule", forms<UTMGraticuleOptions>,
     R"(<utm_graticule name="u"><gzd_style><stroke color="#fff"/></gzd_style><text_scale>1.5</text_scale>
          </utm_graticule>)"},
    {"mgrs graticule", forms<MGRSGraticuleOptions>,
     R"(<mgrs_graticule name="m"><styles><style>a{}</style></styles><sqid_data>sq.shp</sqid_data>
          </mgrs_graticule>)"},
    {"terrain", forms<TerrainOptions>,
     R"(<terrain><color>#102030ff</color><lighting>false</lighting><pixel_size>0128</pixel_size>
          <skirt_ratio>0.1</skirt_ratio><max_lod>20</max_lod><min_lod>2</min_lod><tile_size>33</tile_size>
          <driver>quorvia</driver></terrain>)"},
    {"lod blending", forms<LODBlendingOptions>,
     R"(<lod_blending><blend_elevation>false</blend_elevation><blend_imagery>TRUE</blend_imagery>
          <vertical_scale>2</vertical_scale><duration>0.5</duration><delay>0</delay></lod_blending>)"},
    {"contour map", forms<ContourMapOptions>,
     R"(<contour_map><grayscale>true</grayscale><opacity>0.25</opacity></contour_map>)"},
    {"vertical scale", forms<VerticalScaleOptions>, R"(<vertical_scale><scale>2.5</scale></vertical_scale>)"},
    {"geometry compiler", forms<GeometryCompilerOptions>,
     R"(<compiler><shader_policy>inherit</shader_policy><max_polygon_tiling_angle>30</max_polygon_tiling_angle>
          <validate>true</validate><optimize>TRUE</optimize><optimize_state_sharing>false</optimize_state_sharing>
          <use_texture_arrays>0</use_texture_arrays><use_vbo>false</use_vbo><ignore_altitude>true</ignore_altitude>
          <feature_name>[name]</feature_name><instancing>true</instancing><clustering>true</clustering>
          <merge_geometry>1</merge_geometry><geo_interpolation>rhumb_line</geo_interpolation>
          <max_granularity>0.5</max_granularity><user_key>u</user_key></compiler>)"},
    {"geometry compiler, sparse", forms<GeometryCompilerOptions>,
     R"(<compiler><user_key>u</user_key><validate>true</validate></compiler>)"},
    {"depth offset", depthOffsetForms,
     R"(<depth_offset><auto>false</auto><max_range>1e6</max_range><min_range>100</min_range>
          <max_bias>5000</max_bias><min_bias>50</min_bias><enabled>0</enabled></depth_offset>)"},
};

QString formsPath()
{
    return quorvia_test::sourceDir() + "/tests/data/earth/options-forms.xml";
}

} // namespace

// The written forms of every options class, byte for byte.
TEST(OptionsDocumentForm, EveryClassWritesTheRecordedForms)
{
    // The cases are joined in array order, each behind its label, so the recorded file must follow
    // the same order. Inserting or moving a case changes the expected text even when no class has
    // changed.
    std::string actual;
    for (const FormCase& c : formCases)
        actual += "<!-- " + std::string(c.what) + " -->\n" + c.forms(parseBlock(c.xml));

    // Binary mode on both streams keeps line endings untranslated, which a byte comparison needs.
    // If the recorded file cannot be opened, the recorded text is empty and the test fails naming
    // the first case.
    std::ifstream in(formsPath().toStdString().c_str(), std::ios::binary);
    std::stringstream recorded;
    recorded << in.rdbuf();
    if (recorded.str() != actual) {
        const QString written = QDir::temp().filePath("options-forms.actual.xml");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the message below points the reader to the file.
        std::ofstream(written.toStdString().c_str(), std::ios::binary) << actual;
        // Name the first case whose forms differ.
        std::string::size_type at = 0;
        // Stops at the first differing byte, or at the end of the shorter text when one is a
        // prefix of the other. The size checks come first so that neither string is indexed past
        // its end.
        while (at < actual.size() && at < recorded.str().size() && actual[at] == recorded.str()[at])
            ++at;
        // Searches backwards from the difference for the nearest label, which is the case the byte
        // belongs to. If the difference lies within a label, that label itself is found as long as
        // it starts at or before the position.
        const std::string::size_type caseStart = actual.rfind("<!-- ", at);
        // The added 4 is the length of " -->". For "<!-- gdal -->" starting at 0 the end marker is
        // found at 9, so 9 - 0 + 4 = 13 characters are taken, the complete label.
        ADD_FAILURE() << "the written forms differ from " << formsPath().toStdString() << " from the case "
                      << actual.substr(caseStart, actual.find(" -->", caseStart) - caseStart + 4) << "; written to "
                      << written.toStdString();
    }
}

namespace {

// A class with one key of each kind the table binds.
struct Sample
{
    enum Mode
    {
        FAST,
        BEST,
        // Deliberately absent from the texts given to choice() below, so a test can set a mode
        // that has no written form.
        UNNAMED
    };
    // The braces give a default, not a set value: until something is read or assigned, get()
    // returns 64 while isSet() is false. The tests rely on telling the two apart.
    optional<int> size{64};
    optional<std::string> label;
    optional<Mode> mode{FAST};
    optional<URI> url;
    optional<ProfileOptions> profile;
    // A plain string with no set flag, so it goes through the custom functions in table(), where
    // empty stands for not given.
    std::string note;

    // The order of the calls below is the order in which absent keys are appended: size, mode,
    // note, label, url, profile. It differs from the order of the fields, so the tests can tell
    // which one the writer follows.
    static OptionsKeyTable<Sample> table(OptionsKeyTable<Sample>::Writing writing)
    {
        // BEST is listed under two texts. Both "best" and "quality" are accepted when reading, but
        // a newly written BEST takes the first one listed, so swapping those entries would change
        // the output.
        return OptionsKeyTable<Sample>(writing)
            .value("size", &Sample::size)
            .choice("mode", &Sample::mode, {{"fast", FAST}, {"best", BEST}, {"quality", BEST}})
            .custom([](const Config& conf, Sample& s) { s.note = conf.value("note"); },
                    [](Config& conf, const Sample& s) {
                        // Without this check, a block that never had a note would gain an empty
                        // one on writing.
                        if (!s.note.empty())
                            conf.set("note", s.note);
                    })
            .value("label", &Sample::label)
            .uri("url", &Sample::url)
            .object("profile", &Sample::profile);
    }
};

// The keys and texts of a block in order, nested blocks in braces.
std::string flat(const Config& conf)
{
    // Gives the tests a one-line text in which order, repeats and nesting are visible. Attributes
    // and child elements both arrive as children of a Config, so size="9" and <size>9</size> both
    // come out as "size=9".
    std::string out;
    for (const Config& c : conf.children()) {
        out += (out.empty() ? "" : " ") + c.key();
        // A key without text appears as its bare name, and a block can have both text and
        // children: a profile with the text global-geodetic and a nested srs becomes
        // "profile=global-geodetic{srs=wgs84}".
        if (!c.value().empty())
            out += "=" + c.value();
        if (!c.children().empty())
            out += "{" + flat(c) + "}";
    }
    return out;
}

} // namespace

TEST(OptionsKeyTable, ReadsEveryKindAndLeavesWhatItCannotRead)
{
    Config conf = parseBlock(R"(<s size="0128" mode="BEST" label="" url="tiles/a.png" note="n">
                                  <profile srs="epsg:4326"/></s>)");
    // Has to come before read(), because the location is resolved against the referrer as it is
    // read. The document name is dropped from /maps/doc.earth and tiles/a.png is added to what
    // remains.
    conf.setReferrer("/maps/doc.earth");
    Sample s;
    Sample::table(OptionsKeyTable<Sample>::WRITE_IN_PLACE).read(conf, s);
    // The leading zero is ignored and the text is read as decimal; an octal reading could not
    // accept the 8.
    EXPECT_EQ(s.size.get(), 128);
    EXPECT_TRUE(s.size.isSet());
    EXPECT_EQ(s.mode.get(), Sample::BEST) << "texts are read case-insensitively";
    EXPECT_FALSE(s.label.isSet()) << "an empty text is no value";
    ASSERT_TRUE(s.url.isSet());
    EXPECT_EQ(s.url->base(), "tiles/a.png");
    EXPECT_EQ(s.url->full(), "/maps/tiles/a.png") << "locations resolve against the document";
    ASSERT_TRUE(s.profile.isSet());
    EXPECT_EQ(s.profile->srsString().get(), "epsg:4326");
    EXPECT_EQ(s.note, "n");

    // Neither text can be converted: "large" is no number and "slow" is not among the choices.
    // Both fields stay unset, as if the keys had been missing, and get() falls back to the
    // defaults declared in Sample.
    Sample unreadable;
    Sample::table(OptionsKeyTable<Sample>::WRITE_IN_PLACE)
        .read(parseBlock(R"(<s size="large" mode="slow"/>)"), unreadable);
    EXPECT_FALSE(unreadable.size.isSet());
    EXPECT_EQ(unreadable.size.get(), 64) << "the default stays";
    EXPECT_FALSE(unreadable.mode.isSet());
    EXPECT_EQ(unreadable.mode.get(), Sample::FAST);
}

// Each case reads a stored block into a Sample, edits the Sample and writes it back over the same
// block. A value counts as unchanged by what it reads as, not by its spelling: "064" still reads
// as 64 and keeps its zero, while 64 edited to 65 is replaced in its old position.
TEST(OptionsKeyTable, WritesBackInPlaceOrAppendsInTheTablesOrder)
{
    const struct
    {
        const char* what;
        const char* stored;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*edit)(Sample&);
        const char* written;
    } cases[] = {
        {"unchanged values keep their text", R"(<s mode="Quality" size="064" other="1"/>)", [](Sample&) {},
         "mode=Quality size=064 other=1"},
        {"a changed value is rewritten where it stands", R"(<s mode="fast" size="64" other="1"/>)",
         [](Sample& s) { s.size = 65; }, "mode=fast size=65 other=1"},
        {"only the first of repeated keys is rewritten", R"(<s><size>1</size><size>2</size></s>)",
         [](Sample& s) { s.size = 3; }, "size=3 size=2"},
        {"missing keys are appended in the table's order", R"(<s other="1"/>)",
         [](Sample& s) {
             // Assigned in an order unlike the table's, so the expected size, mode, note, label
             // shows that the table decides the order and not the sequence of assignments.
             s.label = "L";
             s.note = "N";
             s.size = 5;
             s.mode = Sample::BEST;
         },
         "other=1 size=5 mode=best note=N label=L"},
        {"an unset value leaves the stored key", R"(<s size="9"/>)", [](Sample& s) { s.size.unset(); }, "size=9"},
        {"a value without a text is not written", R"(<s mode="best"/>)", [](Sample& s) { s.mode = Sample::UNNAMED; },
         "mode=best"},
        {"a location keeps the text it was given", R"(<s url="a/b.png"/>)", [](Sample&) {}, "url=a/b.png"},
        {"a block read is not rewritten", R"(<s><profile>global-geodetic<srs>wgs84</srs></profile></s>)",
         [](Sample&) {}, "profile=global-geodetic{srs=wgs84}"},
        {"a block is written once changed", R"(<s><profile>global-geodetic</profile></s>)",
         [](Sample& s) { s.profile->namedProfile() = "spherical-mercator"; }, "profile=spherical-mercator"},
    };
    for (const auto& c : cases) {
        const OptionsKeyTable<Sample> table = Sample::table(OptionsKeyTable<Sample>::WRITE_IN_PLACE);
        // Must be a modifiable copy, because write() edits the block it is given, and what was
        // stored there decides which keys are rewritten in place and which are appended.
        Config conf = parseBlock(c.stored);
        Sample s;
        table.read(conf, s);
        c.edit(s);
        table.write(conf, s);
        // A non-fatal check, so the remaining cases still run after a mismatch, and the label in
        // the message tells which one failed.
        EXPECT_EQ(flat(conf), c.written) << c.what;
    }
}

// Here the table's keys leave their old positions, so other=1 moves to the front and size and mode
// follow in table order. Stored spellings are not kept either: "064" becomes 64 and "Quality"
// becomes best.
TEST(OptionsKeyTable, ReplacingMovesTheKeysBehindTheOthersAndDropsUnsetOnes)
{
    const OptionsKeyTable<Sample> table = Sample::table(OptionsKeyTable<Sample>::WRITE_REPLACING);
    Config conf = parseBlock(R"(<s label="L" size="064" other="1" mode="Quality"/>)");
    Sample s;
    table.read(conf, s);
    // With WRITE_IN_PLACE an unset value would leave label=L in the block; in this mode the key
    // disappears.
    s.label.unset();
    table.write(conf, s);
    EXPECT_EQ(flat(conf), "other=1 size=64 mode=best") << "a value is written as its first text; unset ones go";
}
