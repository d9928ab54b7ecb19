// The "ogr" feature source over generated shapefiles and GeoJSON, the
// feature source factory and named filters built from a "filters" block.
#include "FeatureLayerFixtures.h"

#include <osgEarthDrivers/feature_ogr/OGRFeatureSource>
#include <osgEarthFeatures/FeatureSource>
#include <osgEarthFeatures/Filter>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace osgEarth;
using namespace osgEarth::Features;
using namespace osgEarth::Symbology;

namespace {

// One row of test data, written as a point with three attributes.
struct Town
{
    const char* name;
    int pop;
    double area;
    double lon, lat;
};

// The tests depend on these values. File order is Åby, Berg, Celle, while ascending pop or area
// gives Åby, Celle, Berg, so a sort that was ignored shows up. The extent is 10 to 30 by 40 to 55.
const Town kTowns[] = {{"Åby", 50, 1.5, 10, 50}, {"Berg", 500, 12.25, 20, 55}, {"Celle", 150, 3.0, 30, 40}};

// A point shapefile of the towns; withPrj false leaves out the reference.
bool writeTowns(const std::string& path, bool withPrj = true)
{
    // Drivers have to be registered before one can be looked up by name. Calling this again for
    // each test does no harm.
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    // Zero width, height and bands with an unknown pixel type is how GDAL creates a dataset that
    // holds only vector layers.
    GDALDataset* ds = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    // Asks for UTF-8 attribute text so that the Å in the first town survives the round trip. The
    // list is allocated here and freed once the layer exists.
    char** options = CSLSetNameValue(nullptr, "ENCODING", "UTF-8");
    OGRLayer* layer = ds->CreateLayer("towns", withPrj ? &srs : nullptr, wkbPoint, options);
    CSLDestroy(options);
    OGRFieldDefn name("name", OFTString), pop("pop", OFTInteger), area("area", OFTReal);
    layer->CreateField(&name);
    layer->CreateField(&pop);
    layer->CreateField(&area);
    for (const Town& t : kTowns) {
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField("name", t.name);
        f->SetField("pop", t.pop);
        f->SetField("area", t.area);
        OGRPoint p(t.lon, t.lat);
        // SetGeometry() copies the point, so the one on the stack may go out of scope.
        f->SetGeometry(&p);
        const OGRErr err = layer->CreateFeature(f);
        // Freed before the error is looked at, so both the failing and the normal path release the
        // feature.
        OGRFeature::DestroyFeature(f);
        if (err != OGRERR_NONE) {
            GDALClose(ds);
            return false;
        }
    }
    // Closing writes out what is still buffered; the file must not be opened for reading before
    // this.
    GDALClose(ds);
    return true;
}

// Succeeds only if at least one byte was written, so empty text counts as failure. The file is
// closed on return, which lets the caller open it at once.
bool writeText(const QString& path, const char* text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) > 0;
}

// Creates a source through the factory and opens it. The result of open() is not returned: a
// source that failed to open still comes back, and callers look at its status. It is null only
// when the factory makes nothing.
osg::ref_ptr<FeatureSource> openOgr(const Config& conf)
{
    osg::ref_ptr<FeatureSource> source = FeatureSourceFactory::create(FeatureSourceOptions(ConfigOptions(conf)));
    if (source.valid())
        source->open();
    return source;
}

// Smallest configuration for a file source. Tests with inline geometry build their own, since they
// have no url.
Config ogrConf(const std::string& url)
{
    Config conf("features");
    conf.add("driver", "ogr");
    conf.add("url", url);
    return conf;
}

std::vector<std::string> names(FeatureCursor* cursor)
{
    return feature_test::namesOf(cursor);
}

// GoogleTest makes a new fixture for each test, so each one gets its own folder and its own copy
// of the shapefile and may add files without disturbing the others.
class OGRFeatureSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp() keeps the test body from running on a missing folder or file.
        ASSERT_TRUE(dir.isValid());
        shp = dir.filePath("towns.shp").toStdString();
        ASSERT_TRUE(writeTowns(shp));
    }
    // Deletes the folder and its files when the fixture is destroyed.
    QTemporaryDir dir;
    std::string shp;
};

// Reads the towns back and checks profile, schema and attribute values against kTowns, then looks
// one feature up by its id.
TEST_F(OGRFeatureSourceTest, ShapefileCountsAttributesAndExtent)
{
    osg::ref_ptr<FeatureSource> source = openOgr(ogrConf(shp));
    ASSERT_TRUE(source.valid());
    ASSERT_TRUE(source->getStatus().isOK()) << source->getStatus().toString();
    EXPECT_EQ(source->getFeatureCount(), 3);
    EXPECT_EQ(source->getGeometryType(), Geometry::TYPE_POINT);
    const FeatureProfile* profile = source->getFeatureProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->getSRS()->isGeographic());
    EXPECT_DOUBLE_EQ(profile->getExtent().xMin(), 10);
    EXPECT_DOUBLE_EQ(profile->getExtent().xMax(), 30);
    EXPECT_DOUBLE_EQ(profile->getExtent().yMin(), 40);
    EXPECT_DOUBLE_EQ(profile->getExtent().yMax(), 55);
    EXPECT_EQ(source->getSchema().at("name"), ATTRTYPE_STRING);
    EXPECT_EQ(source->getSchema().at("pop"), ATTRTYPE_INT);
    EXPECT_EQ(source->getSchema().at("area"), ATTRTYPE_DOUBLE);

    osg::ref_ptr<FeatureCursor> cursor = source->createFeatureCursor();
    FeatureList all;
    cursor->fill(all);
    ASSERT_EQ(all.size(), 3u);
    // A plain pointer into the list, good for as long as the list keeps the feature.
    const Feature* first = all.front().get();
    EXPECT_EQ(first->getString("name"), "Åby") << "UTF-8 text through the shapefile's code page";
    EXPECT_EQ(first->getInt("pop"), 50);
    EXPECT_DOUBLE_EQ(first->getDouble("area"), 1.5);
    ASSERT_NE(first->getGeometry(), nullptr);
    EXPECT_EQ(first->getGeometry()->getType(), Geometry::TYPE_POINT);
    EXPECT_DOUBLE_EQ((*first->getGeometry())[0].x(), 10);
    EXPECT_DOUBLE_EQ((*first->getGeometry())[0].y(), 50);

    // Uses an id the cursor handed out, so the test makes no assumption about how ids are
    // numbered.
    osg::ref_ptr<Feature> byId = source->getFeature(all.back()->getFID());
    ASSERT_TRUE(byId.valid());
    EXPECT_EQ(byId->getString("name"), "Celle");
    // The source was opened without open_write, so it reports itself read-only and refuses the
    // insert.
    EXPECT_FALSE(source->isWritable());
    EXPECT_FALSE(source->insertFeature(new Feature(new Point(), nullptr)));
}

// Runs one query after another on the same source, so a filter or sort order left over from one
// cursor would spoil a later row.
TEST_F(OGRFeatureSourceTest, CursorWithQueries)
{
    osg::ref_ptr<FeatureSource> source = openOgr(ogrConf(shp));
    ASSERT_TRUE(source->getStatus().isOK());
    // An empty string, an invalid Bounds or a limit of 0 means that part of the query is left
    // unset.
    struct Case
    {
        const char* expr;
        const char* orderby;
        Bounds bounds;
        unsigned limit;
        std::vector<std::string> expected;
    } cases[] = {
        {"pop > 100", "", Bounds(), 0, {"Berg", "Celle"}}, {"", "pop DESC", Bounds(), 0, {"Berg", "Celle", "Åby"}},
        {"", "area", Bounds(), 2, {"Åby", "Celle"}},       {"", "", Bounds(15, 35, 35, 60), 0, {"Berg", "Celle"}},
        {"name = 'Berg'", "", Bounds(), 0, {"Berg"}},      {"", "", Bounds(), 1, {"Åby"}},
        {"no_such_field = 1", "", Bounds(), 0, {}},        {"", "pop; DROP TABLE towns", Bounds(), 0, {}},
    };
    for (const Case& c : cases) {
        Query query;
        if (*c.expr)
            query.expression() = std::string(c.expr);
        if (*c.orderby)
            query.orderby() = std::string(c.orderby);
        if (c.bounds.valid())
            query.bounds() = c.bounds;
        if (c.limit)
            query.limit() = c.limit;
        osg::ref_ptr<FeatureCursor> cursor = source->createFeatureCursor(query);
        // Even a bad query has to give a cursor; it is simply empty.
        ASSERT_TRUE(cursor.valid());
        std::vector<std::string> got = names(cursor.get());
        // Order matters only where the query sorts or limits. Otherwise both lists are sorted
        // first, so the test does not depend on the order of reading.
        if (!*c.orderby && !c.limit)
            std::sort(got.begin(), got.end());
        std::vector<std::string> expected = c.expected;
        if (!*c.orderby && !c.limit)
            std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.expr << " / " << c.orderby;
    }
    // A bad query leaves the layer usable.
    EXPECT_EQ(names(source->createFeatureCursor()).size(), 3u);
}

TEST_F(OGRFeatureSourceTest, ShapefileWithoutReferenceIsWgs84)
{
    const std::string bare = dir.filePath("bare.shp").toStdString();
    ASSERT_TRUE(writeTowns(bare, false));
    // Makes sure the driver really wrote no reference file; otherwise the WGS84 result below would
    // prove nothing about the fallback.
    ASSERT_FALSE(QFile::exists(dir.filePath("bare.prj")));
    osg::ref_ptr<FeatureSource> source = openOgr(ogrConf(bare));
    ASSERT_TRUE(source->getStatus().isOK());
    EXPECT_TRUE(source->getFeatureProfile()->getSRS()->isEquivalentTo(SpatialReference::create("wgs84")));
}

TEST_F(OGRFeatureSourceTest, GeoJSONPolygonsAndLayerChoice)
{
    const QString path = dir.filePath("areas.geojson");
    // The first polygon spans 0 to 4 by 0 to 2 and the second -3 to -1 by -1 to 1, so together
    // they reach from -3 to 4 with a top of 2.
    ASSERT_TRUE(writeText(path, R"({"type":"FeatureCollection","features":[
        {"type":"Feature","properties":{"name":"a","kind":"lake"},
         "geometry":{"type":"Polygon","coordinates":[[[0,0],[4,0],[4,2],[0,2],[0,0]]]}},
        {"type":"Feature","properties":{"name":"b","kind":"wood"},
         "geometry":{"type":"Polygon","coordinates":[[[-3,-1],[-1,-1],[-1,1],[-3,-1]]]}}]})"));
    Config conf = ogrConf(path.toStdString());
    osg::ref_ptr<FeatureSource> source = openOgr(conf);
    ASSERT_TRUE(source->getStatus().isOK()) << source->getStatus().toString();
    EXPECT_EQ(source->getFeatureCount(), 2);
    EXPECT_EQ(source->getGeometryType(), Geometry::TYPE_POLYGON);
    // Refers into the profile rather than copying it, so source has to stay alive while e is used.
    const GeoExtent& e = source->getFeatureProfile()->getExtent();
    EXPECT_DOUBLE_EQ(e.xMin(), -3);
    EXPECT_DOUBLE_EQ(e.xMax(), 4);
    EXPECT_DOUBLE_EQ(e.yMax(), 2);
    Query query;
    query.expression() = std::string("kind = 'lake'");
    FeatureList lakes;
    // The temporary ref_ptr holds the cursor until the end of the statement, after fill() has
    // moved the matches into the list.
    osg::ref_ptr<FeatureCursor>(source->createFeatureCursor(query))->fill(lakes);
    ASSERT_EQ(lakes.size(), 1u);
    EXPECT_EQ(lakes.front()->getGeometry()->getType(), Geometry::TYPE_POLYGON);
    EXPECT_EQ(lakes.front()->getGeometry()->getTotalPointCount(), 4) << "the ring without its closing point";

    Config named = conf;
    // A layer name that does not exist must be an error, not a silent fall back to the first
    // layer.
    named.add("layer", "no such layer");
    EXPECT_TRUE(openOgr(named)->getStatus().isError());
}

TEST_F(OGRFeatureSourceTest, InlineGeometryAndBadSources)
{
    Config inlineConf("features");
    inlineConf.add("driver", "ogr");
    // This ring is not closed, which the WKT reader accepts. Its last point, -98 42, sets the
    // southern edge checked below.
    inlineConf.add("geometry", "POLYGON((-100 47, -100 49, -95 48, -96 45, -98 42))");
    osg::ref_ptr<FeatureSource> source = openOgr(inlineConf);
    ASSERT_TRUE(source->getStatus().isOK()) << source->getStatus().toString();
    EXPECT_EQ(source->getFeatureCount(), 1);
    EXPECT_DOUBLE_EQ(source->getFeatureProfile()->getExtent().yMin(), 42);
    // No interpolation was asked for, so the profile leaves it unset instead of filling in a
    // default.
    EXPECT_FALSE(source->getFeatureProfile()->geoInterp().isSet());

    // Inline lines follow the interpolation asked for, as a file's do.
    Config rhumb("features");
    rhumb.add("driver", "ogr");
    rhumb.add("geo_interpolation", "rhumb_line");
    rhumb.add("geometry", "LINESTRING(-90 23.44, 0 23.44)");
    osg::ref_ptr<FeatureSource> parallel = openOgr(rhumb);
    ASSERT_TRUE(parallel->getStatus().isOK()) << parallel->getStatus().toString();
    EXPECT_TRUE(parallel->getFeatureProfile()->geoInterp().isSetTo(GEOINTERP_RHUMB_LINE));
    FeatureList lines;
    parallel->createFeatureCursor()->fill(lines);
    ASSERT_EQ(lines.size(), 1u);
    // The setting has to reach each feature as well as the profile.
    EXPECT_TRUE(lines.front()->geoInterp().isSetTo(GEOINTERP_RHUMB_LINE));

    Config badWkt = inlineConf;
    // The copy already has a geometry, so its value is replaced here rather than a second one
    // added.
    badWkt.update("geometry", "POLYGON((-100 47, -100");
    EXPECT_TRUE(openOgr(badWkt)->getStatus().isError());
    EXPECT_TRUE(openOgr(ogrConf(dir.filePath("missing.shp").toStdString()))->getStatus().isError());
    // A file that exists but is no shapefile fails differently from a missing one, yet both must
    // end in an error status.
    ASSERT_TRUE(writeText(dir.filePath("junk.shp"), "junk"));
    EXPECT_TRUE(openOgr(ogrConf(dir.filePath("junk.shp").toStdString()))->getStatus().isError());

    Config unknown("features");
    unknown.add("driver", "no_such_driver");
    // An unknown driver gives no source at all, unlike a bad file, which gives a source with an
    // error status.
    EXPECT_EQ(FeatureSourceFactory::create(FeatureSourceOptions(ConfigOptions(unknown))), nullptr);
    EXPECT_TRUE(FeatureSourceFactory::isRegistered("ogr"));
}

// Writes two lines to a new shapefile, lets go of the writer, then reads the file back through an
// ordinary source.
TEST_F(OGRFeatureSourceTest, WriteModeCreatesAndInserts)
{
    const std::string path = dir.filePath("new.shp").toStdString();
    Config conf = ogrConf(path);
    conf.add("open_write", true);
    // Built directly and not through openOgr(), which would try to open a file that does not exist
    // yet. Here create() takes the place of open().
    osg::ref_ptr<Drivers::OGRFeatureSource> writer =
        new Drivers::OGRFeatureSource(FeatureSourceOptions(ConfigOptions(conf)));
    osg::ref_ptr<FeatureProfile> profile = new FeatureProfile(GeoExtent(SpatialReference::create("wgs84")));
    FeatureSchema schema{{"label", ATTRTYPE_STRING}, {"rank", ATTRTYPE_INT}};
    ASSERT_TRUE(writer->create(profile.get(), schema, Geometry::TYPE_LINESTRING));
    ASSERT_TRUE(writer->isWritable());
    for (int i = 0; i < 2; ++i) {
        osg::ref_ptr<LineString> line = new LineString();
        line->push_back(osg::Vec3d(i, 0, 0));
        line->push_back(osg::Vec3d(i + 1, 1, 0));
        osg::ref_ptr<Feature> f = new Feature(line.get(), SpatialReference::create("wgs84"));
        f->set("label", std::string("line ") + std::to_string(i));
        f->set("rank", i * 10);
        ASSERT_TRUE(writer->insertFeature(f.get()));
    }
    EXPECT_FALSE(writer->create(profile.get(), schema, Geometry::TYPE_LINESTRING)) << "only once";
    // Drops the test's reference so the writer can close its file before the reader opens it.
    writer = nullptr;

    osg::ref_ptr<FeatureSource> reader = openOgr(ogrConf(path));
    ASSERT_TRUE(reader->getStatus().isOK());
    EXPECT_EQ(reader->getFeatureCount(), 2);
    EXPECT_EQ(reader->getGeometryType(), Geometry::TYPE_LINESTRING);
    Query query;
    query.orderby() = std::string("rank DESC");
    FeatureList list;
    osg::ref_ptr<FeatureCursor>(reader->createFeatureCursor(query))->fill(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front()->getString("label"), "line 1");
    EXPECT_EQ(list.front()->getInt("rank"), 10);
}

// A filter that gives every feature one attribute, as the host's own filters do.
class TagFilter : public FeatureFilter
{
public:
    explicit TagFilter(const Config& conf) : _key(conf.value("key")), _value(conf.value("value")) {}
    // Changes the features in place and hands the context back as it came. The flag reflects the
    // latest call only.
    FilterContext push(FeatureList& input, FilterContext& context) override
    {
        for (auto& f : input)
            f->set(_key, _value);
        _seenProfile = context.profile() != nullptr;
        return context;
    }
    // Writes the same two keys the constructor reads, so a filter can be rebuilt from its own
    // configuration.
    Config getConfig() const override
    {
        Config conf("test_tag");
        conf.add("key", _key);
        conf.add("value", _value);
        return conf;
    }
    // Static because the source builds its own instance of the filter, which the test has no
    // direct hold on.
    static bool _seenProfile;

private:
    std::string _key, _value;
};
bool TagFilter::_seenProfile = false;

TEST_F(OGRFeatureSourceTest, NamedFiltersFromConfig)
{
    // A static local is initialised once, so repeating the test in one process does not register
    // the factory again.
    static const bool registered = [] {
        FeatureFilterRegistry::instance()->add(new SimpleFeatureFilterFactory<TagFilter>("test_tag"));
        return true;
    }();
    ASSERT_TRUE(registered);

    Config element("test_tag");
    element.add("key", "type");
    element.add("value", "road");
    osg::ref_ptr<FeatureFilter> filter = FeatureFilterRegistry::instance()->create(element);
    ASSERT_TRUE(filter.valid());
    EXPECT_EQ(filter->getConfig().value("value"), "road");
    // An unknown name gives null, and the chain relies on that being no fatal error.
    EXPECT_EQ(FeatureFilterRegistry::instance()->create(Config("no_such_filter")), nullptr);

    Config conf = ogrConf(shp);
    Config filters("filters");
    // One known and one unknown filter: the source must still open, with a chain of one.
    filters.add(element);
    filters.add(Config("no_such_filter"));
    conf.add(filters);
    osg::ref_ptr<FeatureSource> source = openOgr(conf);
    ASSERT_TRUE(source->getStatus().isOK());
    ASSERT_NE(source->getFilters(), nullptr);
    EXPECT_EQ(source->getFilters()->size(), 1u) << "the unknown filter is left out";
    FeatureList list;
    osg::ref_ptr<FeatureCursor>(source->createFeatureCursor())->fill(list);
    ASSERT_EQ(list.size(), 3u);
    for (const auto& f : list)
        EXPECT_EQ(f->getString("type"), "road");
    // Shows that the source passed its feature profile along when it ran the filter.
    EXPECT_TRUE(TagFilter::_seenProfile);

    std::vector<std::string> unknown;
    // The last argument collects the names that matched no factory, so a caller can report them.
    osg::ref_ptr<FeatureFilterChain> chain = FeatureFilterChain::create(filters, nullptr, &unknown);
    EXPECT_EQ(chain->size(), 1u);
    EXPECT_EQ(unknown, std::vector<std::string>{"no_such_filter"});

    // The options keep the block and every other key.
    conf.add("its_own_key", "kept");
    // Braces are needed: with parentheses this line would declare a function instead of a
    // variable.
    FeatureSourceOptions options{ConfigOptions(conf)};
    const Config back = options.getConfig();
    // Both entries remain in the configuration, including the unknown one that the chain left out.
    EXPECT_EQ(back.child("filters").children().size(), 2u);
    EXPECT_EQ(back.value("its_own_key"), "kept");
}

} // namespace
