// The stock feature filters made by name from a "filters" block: resample,
// buffer, convert and intersect, on small geometries whose answers are known.
#include <osgEarthFeatures/BufferFilter>
#include <osgEarthFeatures/ConvertFilter>
#include <osgEarthFeatures/Filter>
#include <osgEarthFeatures/GeometryUtils>
#include <osgEarthFeatures/IntersectFeatureFilter>
#include <osgEarthFeatures/ResampleFilter>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace osgEarth;
using namespace osgEarth::Features;

namespace {

// Pushes small geometries written as WKT through filters built from Config elements and compares
// what comes out with known text, names, sizes and areas. featureOf makes the named inputs, and
// run has the registry create a filter and push the list through it. wktOf, namesOf and ringArea
// then reduce the result to values that are easy to compare. Where the mask of an intersect filter
// is set by hand, the filter is constructed directly, and the mask has to be in place before the
// push.
osg::ref_ptr<Feature> featureOf(const std::string& wkt, const SpatialReference* srs = nullptr,
                                const std::string& name = std::string())
{
    osg::ref_ptr<Feature> f = new Feature(GeometryUtils::geometryFromWKT(wkt), srs);
    f->set("name", name);
    return f;
}

std::string wktOf(const Feature* f)
{
    return GeometryUtils::geometryToWKT(f->getGeometry());
}

// Runs one filter made from its element over the features.
FeatureList run(const Config& element, FeatureList input)
{
    osg::ref_ptr<FeatureFilter> filter = FeatureFilterRegistry::instance()->create(element);
    // A non-fatal check, since the fatal ASSERT macros need a function returning void. Without a
    // filter the test is marked failed and the input comes back unfiltered. Otherwise push edits
    // the local list in place, and that list is the result.
    EXPECT_TRUE(filter.valid()) << element.key();
    if (filter.valid()) {
        FilterContext context;
        filter->push(input, context);
    }
    return input;
}

std::vector<std::string> namesOf(const FeatureList& list)
{
    std::vector<std::string> out;
    for (const auto& f : list)
        out.push_back(f->getString("name"));
    return out;
}

// The absolute value makes the winding direction irrelevant. Anything that is not a ring, a null
// pointer included, measures 0 and so fails the area checks.
double ringArea(const Geometry* g)
{
    const Ring* ring = dynamic_cast<const Ring*>(g);
    return ring ? std::fabs(ring->getSignedArea2D()) : 0.0;
}

} // namespace

TEST(FeatureFilterRegistry, FiltersBlockNamesTheStockFiltersInOrder)
{
    Config filters("filters");
    Config resample("resample");
    resample.add("min_length", 2.0);
    resample.add("max_length", 50.0);
    resample.add("mode", "rhumb_line");
    filters.add(resample);
    Config buffer("buffer");
    buffer.add("distance", 2.5);
    buffer.add("segments", 4);
    filters.add(buffer);
    Config convert("convert");
    convert.add("type", "polygon");
    filters.add(convert);
    // Placed between two known names to show that an unknown one is reported and skipped without
    // ending the chain: five elements give four filters, and intersect moves up to index 3.
    filters.add(Config("no_such_filter"));
    Config intersect("intersect");
    intersect.add("comment", "keep them");
    // Both flags are false because an intersect element without them behaves as if they were true,
    // as the last test shows; a setting lost on the way would go unnoticed otherwise.
    intersect.add("contains", false);
    intersect.add("exact", false);
    filters.add(intersect);

    std::vector<std::string> unknown;
    osg::ref_ptr<FeatureFilterChain> chain = FeatureFilterChain::create(filters, nullptr, &unknown);
    ASSERT_EQ(chain->size(), 4u);
    EXPECT_EQ(unknown, std::vector<std::string>{"no_such_filter"});
    EXPECT_NE(dynamic_cast<ResampleFilter*>((*chain)[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<BufferFilter*>((*chain)[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<ConvertFilter*>((*chain)[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<IntersectFeatureFilter*>((*chain)[3].get()), nullptr);

    // Each filter writes back the settings it was made from.
    const Config back[] = {(*chain)[0]->getConfig(), (*chain)[1]->getConfig(), (*chain)[2]->getConfig(),
                           (*chain)[3]->getConfig()};
    EXPECT_EQ(back[0].key(), "resample");
    // The fallback passed to value() differs from the expected number, so a key missing from the
    // written settings fails the check. The same holds for the checks below that pass a fallback.
    EXPECT_DOUBLE_EQ(back[0].value("min_length", 0.0), 2.0);
    EXPECT_DOUBLE_EQ(back[0].value("max_length", 0.0), 50.0);
    EXPECT_EQ(back[0].value("mode"), "rhumb_line");
    EXPECT_DOUBLE_EQ(back[1].value("distance", 0.0), 2.5);
    EXPECT_EQ(back[1].value("segments", 0), 4);
    EXPECT_EQ(back[2].value("type"), "polygon");
    EXPECT_EQ(back[3].value("comment"), "keep them");
    EXPECT_FALSE(back[3].value("contains", true));
    EXPECT_FALSE(back[3].value("exact", true));
}

TEST(ResampleFilter, SplitsLongSegmentsAndDropsShortOnes)
{
    struct Case
    {
        const char* what;
        const char* wkt;
        double minLength, maxLength;
        const char* expected;
    };
    // A segment is cut into the fewest equal pieces no longer than the maximum: 10 / 3 rounds up
    // to 4 pieces of 2.5. A vertex is dropped when it is nearer than the minimum to the last one
    // kept: 0.5 goes, 1 stays at exactly the minimum, and the end at 5.2 stays although it is 0.2
    // from its neighbour. Length is measured in plan: the line that climbs 8 over a run of 4 gets
    // two pieces, not the five its sloping length would need.
    const Case cases[] = {
        {"long segment split evenly", "LINESTRING(0 0,10 0)", 0, 3, "LINESTRING(0 0,2.5 0,5 0,7.5 0,10 0)"},
        {"short vertices dropped, ends kept", "LINESTRING(0 0,0.5 0,1 0,5 0,5.2 0)", 1, 100,
         "LINESTRING(0 0,1 0,5 0,5.2 0)"},
        {"ring's closing segment split too", "POLYGON((0 0,4 0,4 4,0 4))", 0, 2,
         "POLYGON((0 0,2 0,4 0,4 2,4 4,2 4,0 4,0 2,0 0))"},
        {"holes resampled", "POLYGON((0 0,10 0,10 10,0 10),(4 4,6 4,6 6,4 6))", 0, 6,
         "POLYGON((0 0,5 0,10 0,10 5,10 10,5 10,0 10,0 5,0 0),(4 4,6 4,6 6,4 6,4 4))"},
        {"heights interpolated", "LINESTRING(0 0 0,4 0 8)", 0, 2, "LINESTRING(0 0 0,2 0 4,4 0 8)"},
        {"points untouched", "MULTIPOINT((0 0),(100 0))", 0, 1, "MULTIPOINT((0 0),(100 0))"},
        {"a line never shrinks below two points", "LINESTRING(0 0,0.1 0)", 1, 100, "LINESTRING(0 0,0.1 0)"},
        {"max_length 0 leaves segments whole", "LINESTRING(0 0,10 0)", 0, 0, "LINESTRING(0 0,10 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config conf("resample");
        conf.add("min_length", c.minLength);
        conf.add("max_length", c.maxLength);
        FeatureList out = run(conf, {featureOf(c.wkt)});
        ASSERT_EQ(out.size(), 1u);
        // The expected text goes through the same reader and writer as the result, so number
        // format and spacing cannot cause a mismatch.
        EXPECT_EQ(wktOf(out.front().get()), GeometryUtils::geometryToWKT(GeometryUtils::geometryFromWKT(c.expected)));
    }
}

TEST(ResampleFilter, GeographicLengthsInMetresAlongTheChosenPath)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    // Ten degrees of a meridian are about 1113 km: 200 km pieces make six.
    {
        // No mode is needed here: a meridian is a great circle, a rhumb line and a straight line
        // in degrees at once. 1113 / 200 rounds up to 6 pieces, hence 7 points.
        Config conf("resample");
        conf.add("max_length", 200000.0);
        FeatureList out = run(conf, {featureOf("LINESTRING(0 0,0 10)", wgs84)});
        const Geometry* g = out.front()->getGeometry();
        ASSERT_EQ(g->size(), 7u);
        for (size_t i = 0; i < g->size(); ++i)
            EXPECT_NEAR((*g)[i].y(), 10.0 * double(i) / 6.0, 1e-6);
    }
    // Along the parallel at 60 degrees north the great circle bulges towards
    // the pole; the rhumb line keeps to the parallel; linear stays straight.
    struct Case
    {
        const char* mode;
        bool poleward;
    };
    for (const Case& c : {Case{"great_circle", true}, Case{"rhumb_line", false}, Case{"linear", false}}) {
        SCOPED_TRACE(c.mode);
        Config conf("resample");
        conf.add("max_length", 500000.0);
        conf.add("mode", c.mode);
        FeatureList out = run(conf, {featureOf("LINESTRING(-45 60,45 60)", wgs84)});
        const Geometry* g = out.front()->getGeometry();
        ASSERT_GT(g->size(), 3u);
        // The great circle peaks at atan(tan 60 / cos 45), about 67.8 degrees, so the bound of 65
        // leaves room for a middle vertex that is not exactly halfway.
        const osg::Vec3d& mid = (*g)[g->size() / 2];
        if (c.poleward)
            EXPECT_GT(mid.y(), 65.0);
        else
            EXPECT_NEAR(mid.y(), 60.0, 1e-6);
        EXPECT_NEAR(g->back().x(), 45.0, 1e-9);
    }
}

TEST(BufferFilter, GrowsPointsAndLinesIntoAreasAndDropsShrunkenPolygons)
{
    Config conf("buffer");
    conf.add("distance", 1.0);
    // Segments are counted per quarter circle, so 8 gives a 32-sided disc of area 16 * sin(11.25
    // degrees), about 3.121.
    conf.add("segments", 8);
    FeatureList out =
        run(conf, {featureOf("POINT(0 0)", nullptr, "point"), featureOf("LINESTRING(0 0,10 0)", nullptr, "line")});
    ASSERT_EQ(out.size(), 2u);
    if (out.front()->getGeometry()->getType() == Geometry::TYPE_POINT)
        GTEST_SKIP() << "OGR was built without GEOS: no buffers";

    const Geometry* disc = out.front()->getGeometry();
    EXPECT_EQ(disc->getType(), Geometry::TYPE_POLYGON);
    EXPECT_NEAR(disc->getBounds().xMin(), -1.0, 1e-9);
    EXPECT_NEAR(disc->getBounds().yMax(), 1.0, 1e-9);
    // 32 sides to the circle: a little less than pi.
    EXPECT_NEAR(ringArea(disc), M_PI, 0.05);
    EXPECT_LT(ringArea(disc), M_PI);

    const Geometry* corridor = out.back()->getGeometry();
    EXPECT_EQ(corridor->getType(), Geometry::TYPE_POLYGON);
    // A 10 by 2 rectangle plus two half discs, one round cap at either end of the line.
    EXPECT_NEAR(ringArea(corridor), 20.0 + M_PI, 0.1);

    // A negative distance shrinks a polygon; shrunk away, it is dropped.
    Config shrink("buffer");
    shrink.add("distance", -1.0);
    // Each side moves in by 1: the big square becomes 8 by 8, area 64, while the small one has no
    // point that lies 1 away from its edges.
    FeatureList shrunk = run(shrink, {featureOf("POLYGON((0 0,10 0,10 10,0 10))", nullptr, "big"),
                                      featureOf("POLYGON((0 0,1 0,1 1,0 1))", nullptr, "small")});
    ASSERT_EQ(namesOf(shrunk), std::vector<std::string>{"big"});
    EXPECT_NEAR(ringArea(shrunk.front()->getGeometry()), 64.0, 1e-6);
}

TEST(ConvertFilter, ChangesTheGeometryKind)
{
    struct Case
    {
        const char* type;
        const char* wkt;
        const char* expected;
    };
    // A ring turned into a line repeats its first point at the end, and a hole becomes a line of
    // its own. Going the other way, a line that is already closed does not get a second closing
    // point. Conversion to points lists the vertices of outline and holes without the closing
    // repeats.
    const Case cases[] = {
        {"line", "POLYGON((0 0,4 0,4 4,0 4))", "LINESTRING(0 0,4 0,4 4,0 4,0 0)"},
        {"line", "POLYGON((0 0,10 0,10 10,0 10),(4 4,6 4,6 6))",
         "MULTILINESTRING((0 0,10 0,10 10,0 10,0 0),(4 4,6 4,6 6,4 4))"},
        {"line", "MULTIPOINT((0 0),(1 1),(2 0))", "LINESTRING(0 0,1 1,2 0)"},
        {"polygon", "LINESTRING(0 0,4 0,4 4)", "POLYGON((0 0,4 0,4 4,0 0))"},
        {"polygon", "LINESTRING(0 0,4 0,4 4,0 0)", "POLYGON((0 0,4 0,4 4,0 0))"},
        {"point", "LINESTRING(0 0,4 0)", "MULTIPOINT((0 0),(4 0))"},
        {"point", "POLYGON((0 0,10 0,10 10),(4 4,6 4,6 6))", "MULTIPOINT((0 0),(10 0),(10 10),(4 4),(6 4),(6 6))"},
        {"polygon", "MULTILINESTRING((0 0,1 0,1 1),(5 5,6 5,6 6))",
         "MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))"},
        // Too few points for the kind: kept as they were.
        {"polygon", "LINESTRING(0 0,4 0)", "LINESTRING(0 0,4 0)"},
        {"line", "POINT(1 2)", "POINT(1 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " from " + c.wkt);
        Config conf("convert");
        conf.add("type", c.type);
        FeatureList out = run(conf, {featureOf(c.wkt)});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(wktOf(out.front().get()), GeometryUtils::geometryToWKT(GeometryUtils::geometryFromWKT(c.expected)));
    }
}

// The inputs are chosen to tell the rules apart. The point (8, 8) lies in the triangle's bounding
// box but beyond its slanted edge, where x + y = 10. The crossing line starts inside, leaves the
// triangle at x = 9 and the box at x = 10.
class IntersectFeatureFilterTest : public ::testing::Test
{
protected:
    // The mask is the triangle (0 0, 10 0, 0 10).
    FeatureList input() const
    {
        return {featureOf("POINT(2 2)", nullptr, "inside"), featureOf("POINT(8 8)", nullptr, "in the box only"),
                featureOf("POINT(20 20)", nullptr, "outside"), featureOf("LINESTRING(1 1,3 1)", nullptr, "inner line"),
                featureOf("LINESTRING(1 1,15 1)", nullptr, "crossing line")};
    }
    FeatureList mask() const { return {featureOf("POLYGON((0 0,10 0,0 10))")}; }
};

TEST_F(IntersectFeatureFilterTest, KeepsFeaturesByContainmentOrContactWithTheMask)
{
    struct Case
    {
        bool contains, exact;
        std::vector<std::string> kept;
    };
    // With contains set, a feature must lie wholly within the mask; otherwise contact is enough.
    // Without exact, the mask's bounding box stands in for its shape, which lets (8, 8) through.
    // The crossing line fails both containment cases because it runs on to x = 15.
    const Case cases[] = {
        {true, true, {"inside", "inner line"}},
        {false, true, {"inside", "inner line", "crossing line"}},
        {true, false, {"inside", "in the box only", "inner line"}},
        {false, false, {"inside", "in the box only", "inner line", "crossing line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "contains " << c.contains << ", exact " << c.exact);
        Config conf("intersect");
        conf.add("contains", c.contains);
        conf.add("exact", c.exact);
        osg::ref_ptr<IntersectFeatureFilter> filter = new IntersectFeatureFilter(conf);
        filter->setFeatures(mask());
        FeatureList list = input();
        FilterContext context;
        filter->push(list, context);
        EXPECT_EQ(namesOf(list), c.kept);
    }
}

TEST_F(IntersectFeatureFilterTest, MaskIsComparedInTheFeaturesReference)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    const SpatialReference* mercator = SpatialReference::create("spherical-mercator");
    osg::ref_ptr<Feature> near = featureOf("POINT(2 2)", wgs84, "near");
    osg::ref_ptr<Feature> far = featureOf("POINT(20 20)", wgs84, "far");
    // The points move to metres while the mask stays in degrees. Longitude 2 becomes about 222639,
    // far outside a triangle 10 units wide, so comparing raw numbers would drop this point too.
    ASSERT_TRUE(near->transform(mercator));
    ASSERT_TRUE(far->transform(mercator));
    osg::ref_ptr<IntersectFeatureFilter> filter = new IntersectFeatureFilter();
    filter->setFeatures({featureOf("POLYGON((0 0,10 0,0 10))", wgs84)});
    FeatureList list{near, far};
    FilterContext context;
    filter->push(list, context);
    EXPECT_EQ(namesOf(list), std::vector<std::string>{"near"});
}

TEST_F(IntersectFeatureFilterTest, MaskReadFromTheFeaturesSourceOfTheBlock)
{
    // Deletes the directory when it goes out of scope, so it has to outlive the runs that read
    // from it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("mask.geojson");
    {
        // The inner scope closes the file, which flushes the text to disk before the filter reads
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},
            "geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[0,10],[0,0]]]}}]})");
    }
    Config intersect("intersect");
    Config features("features");
    features.add("driver", "ogr");
    features.add("url", path.toStdString());
    intersect.add(features);
    // With neither flag given, the result matches the case above where contains and exact are both
    // true.
    EXPECT_EQ(namesOf(run(intersect, input())), (std::vector<std::string>{"inside", "inner line"}));

    // A source that cannot be read filters nothing out.
    Config broken("intersect");
    Config missing("features");
    missing.add("driver", "ogr");
    missing.add("url", dir.filePath("missing.geojson").toStdString());
    broken.add(missing);
    EXPECT_EQ(run(broken, input()).size(), 5u);
    // Without a features block there is no mask, and the list passes through whole, "outside"
    // included, instead of coming back empty.
    EXPECT_EQ(run(Config("intersect"), input()).size(), 5u);
}
