/*
 * Checks the conversion between geometry objects and their WKT and GeoJSON text, in both
 * directions, through tables of input and expected result. Most geometries start as WKT read by
 * one small helper, so a fault in the WKT reader also shows up in the writer and GeoJSON tests.
 * Rings are held without their closing point and get it back when written, which is why point
 * counts are lower than the number of positions in closed input. Text that cannot be read gives
 * null, and a geometry that cannot be written gives an empty string.
 */
#include <osgEarthFeatures/GeometryUtils>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Features;

namespace {
// Returns an owning pointer that is null when the text is refused, so callers test it before use.
osg::ref_ptr<Geometry> wkt(const std::string& text)
{
    return GeometryUtils::geometryFromWKT(text);
}
} // namespace

// Covers keyword case, spacing, optional Z and M markers, and both spellings of MULTIPOINT.
TEST(GeometryUtils, ReadsWktWithTwoOrThreeNumbers)
{
    struct Case
    {
        const char* text;
        Geometry::Type type;
        int points;
        // Height of the last point, 0 when the text gives none. Rows of TYPE_MULTI carry a 0 that
        // is not read.
        double lastZ;
    };
    // An M value is dropped: POINT M (1 2 9) has height 0, and ZM keeps the 3 but not the 9. The
    // polygon with a hole counts 7, from 4 outer points that were never closed and 3 hole points
    // left after the closing one is removed.
    const Case cases[] = {
        {"POINT (1 2)", Geometry::TYPE_POINT, 1, 0},
        {"POINT(1 2 3)", Geometry::TYPE_POINT, 1, 3},
        {"point z (1 2 3)", Geometry::TYPE_POINT, 1, 3},
        {"POINT M (1 2 9)", Geometry::TYPE_POINT, 1, 0},
        {"POINT ZM (1 2 3 9)", Geometry::TYPE_POINT, 1, 3},
        {"LINESTRING (0 0, 1 1, 2 2)", Geometry::TYPE_LINESTRING, 3, 0},
        {"LINESTRING(116.1 39.2 10,116.2 39.3 20)", Geometry::TYPE_LINESTRING, 2, 20},
        {"POLYGON((0 0 1,10 0 1,10 10 1,0 0 1))", Geometry::TYPE_POLYGON, 3, 1},
        {"POLYGON ((0 0,10 0,10 10,0 10),(2 2,3 2,3 3,2 2))", Geometry::TYPE_POLYGON, 7, 0},
        {"MULTIPOINT ((1 2),(3 4))", Geometry::TYPE_POINTSET, 2, 0},
        {"MULTIPOINT (1 2, 3 4 5)", Geometry::TYPE_POINTSET, 2, 5},
        {"MULTILINESTRING ((0 0,1 1),(2 2,3 3))", Geometry::TYPE_MULTI, 4, 0},
        {"MULTIPOLYGON (((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))", Geometry::TYPE_MULTI, 6, 0},
        {"GEOMETRYCOLLECTION (POINT (1 2), LINESTRING (0 0,1 1))", Geometry::TYPE_MULTI, 3, 0},
        {"  LINESTRING ( -1.5e2 2 , 3 4 )  ", Geometry::TYPE_LINESTRING, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        osg::ref_ptr<Geometry> g = wkt(c.text);
        ASSERT_TRUE(g.valid());
        EXPECT_EQ(g->getType(), c.type);
        EXPECT_EQ(g->getTotalPointCount(), c.points);
        // A collection is checked by type and total count only, because its points belong to its
        // parts. For a polygon, back() is the last point of the outer ring, not of a hole.
        if (c.type != Geometry::TYPE_MULTI) {
            EXPECT_DOUBLE_EQ(g->back().z(), c.lastZ);
        }
    }
    osg::ref_ptr<Geometry> line = wkt("LINESTRING ( -1.5e2 2 , 3 4 )");
    EXPECT_DOUBLE_EQ(line->front().x(), -150);
    // The temporary from wkt() lives to the end of this statement, long enough for poly to take
    // its own reference.
    osg::ref_ptr<Polygon> poly = dynamic_cast<Polygon*>(wkt("POLYGON ((0 0,10 0,10 10,0 10),(2 2,3 2,3 3,2 2))").get());
    ASSERT_TRUE(poly.valid());
    EXPECT_EQ(poly->size(), 4u); // not closed: no closing point to drop
    // Stops the test here if the hole is missing, since the next check indexes it.
    ASSERT_EQ(poly->getHoles().size(), 1u);
    EXPECT_EQ(poly->getHoles()[0]->size(), 3u); // closing point dropped
}

// Nothing is salvaged from a partly good text: one unknown member makes the whole collection null.
// EMPTY geometries give null too, so a caller cannot tell them from malformed input.
TEST(GeometryUtils, EmptyAndMalformedWktGiveNull)
{
    for (const char* bad :
         {"", "   ", "POINT EMPTY", "LINESTRING EMPTY", "GEOMETRYCOLLECTION EMPTY", "POINT", "POINT ()", "POINT (1)",
          "POINT (1 2", "POINT (1 2) junk", "LINESTRING (1 2,)", "LINESTRING (a b, c d)", "POLYGON (0 0, 1 1, 2 2)",
          "POLYGON ((0 0,1 1,2 2)", "CIRCLE (1 2)", "POINT (1 2 3 4 5)", "MULTIPOINT (1 2,,3 4)", "POINT (nan 1)",
          "GEOMETRYCOLLECTION (POINT (1 2), FOO (1))"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(wkt(bad).get(), nullptr);
    }
}

TEST(GeometryUtils, WritesWkt)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Heights are written for every point as soon as one is not zero, so (0 0 0,1 1 2) keeps its
    // first 0 while (0 0,1 1 0) loses it. Numbers keep 15 significant digits, which turns
    // 116.397480123456789 into 116.397480123457, and -0 becomes 0.
    const Case cases[] = {
        {"POINT (1 2)", "POINT(1 2)"},
        {"POINT (1 2 3)", "POINT(1 2 3)"},
        {"LINESTRING(0 0,1 1 0)", "LINESTRING(0 0,1 1)"},
        {"LINESTRING(0 0 0,1 1 2)", "LINESTRING(0 0 0,1 1 2)"},
        {"POLYGON((0 0,10 0,10 10))", "POLYGON((0 0,10 0,10 10,0 0))"},
        {"POLYGON((0 0,10 0,10 10,0 0),(1 1,2 1,2 2,1 1))", "POLYGON((0 0,10 0,10 10,0 0),(1 1,2 1,2 2,1 1))"},
        {"MULTIPOINT (1 2,3 4)", "MULTIPOINT((1 2),(3 4))"},
        {"MULTILINESTRING ((0 0,1 1),(2 2,3 3))", "MULTILINESTRING((0 0,1 1),(2 2,3 3))"},
        {"MULTIPOLYGON (((0 0,1 0,1 1)),((5 5,6 5,6 6)))", "MULTIPOLYGON(((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))"},
        {"GEOMETRYCOLLECTION (POINT (1 2),LINESTRING (0 0,1 1))", "GEOMETRYCOLLECTION(POINT(1 2),LINESTRING(0 0,1 1))"},
        {"POINT (116.397480123456789 39.9087)", "POINT(116.397480123457 39.9087)"},
        {"POINT (-0 1e-20)", "POINT(0 1e-20)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        osg::ref_ptr<Geometry> g = wkt(c.in);
        ASSERT_TRUE(g.valid());
        const std::string text = GeometryUtils::geometryToWKT(g.get());
        EXPECT_EQ(text, c.out);
        // What is written reads back the same.
        osg::ref_ptr<Geometry> again = wkt(text);
        ASSERT_TRUE(again.valid());
        // Compares the two written texts rather than the input, because rounding and ring closing
        // may change the first one.
        EXPECT_EQ(GeometryUtils::geometryToWKT(again.get()), text);
    }
    // Null and a geometry without points both give empty text, not an EMPTY keyword.
    EXPECT_EQ(GeometryUtils::geometryToWKT(nullptr), "");
    osg::ref_ptr<LineString> empty = new LineString();
    EXPECT_EQ(GeometryUtils::geometryToWKT(empty.get()), "");
    // A bare ring is written as a polygon with one ring, closed by repeating its first point.
    osg::ref_ptr<Ring> ring = new Ring();
    ring->push_back(osg::Vec3d(0, 0, 0));
    ring->push_back(osg::Vec3d(1, 0, 0));
    ring->push_back(osg::Vec3d(1, 1, 0));
    EXPECT_EQ(GeometryUtils::geometryToWKT(ring.get()), "POLYGON((0 0,1 0,1 1,0 0))");
}

TEST(GeometryUtils, GeoJsonRoundTrip)
{
    struct Case
    {
        const char* wkt;
        const char* json;
    };
    // The comparison is on exact text, so it also fixes the order of keys, with "type" last, and
    // whole numbers without a decimal point.
    const Case cases[] = {
        {"POINT (1 2)", R"({"coordinates":[1,2],"type":"Point"})"},
        {"LINESTRING (0 0 1,1.5 1 2)", R"({"coordinates":[[0,0,1],[1.5,1,2]],"type":"LineString"})"},
        {"POLYGON ((0 0,1 0,1 1))", R"({"coordinates":[[[0,0],[1,0],[1,1],[0,0]]],"type":"Polygon"})"},
        {"POLYGON ((0 0,10 0,10 10,0 10),(2 2,3 2,3 3))",
         R"({"coordinates":[[[0,0],[10,0],[10,10],[0,10],[0,0]],[[2,2],[3,2],[3,3],[2,2]]],"type":"Polygon"})"},
        {"MULTIPOINT (1 2,3 4)", R"({"coordinates":[[1,2],[3,4]],"type":"MultiPoint"})"},
        {"MULTILINESTRING ((0 0,1 1),(2 2,3 3))",
         R"({"coordinates":[[[0,0],[1,1]],[[2,2],[3,3]]],"type":"MultiLineString"})"},
        {"GEOMETRYCOLLECTION (POINT (1 2),LINESTRING (0 0,1 1))",
         R"({"geometries":[{"coordinates":[1,2],"type":"Point"},{"coordinates":[[0,0],[1,1]],"type":"LineString"}],"type":"GeometryCollection"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wkt);
        osg::ref_ptr<Geometry> g = wkt(c.wkt);
        ASSERT_TRUE(g.valid());
        EXPECT_EQ(GeometryUtils::geometryToGeoJSON(g.get()), c.json);
        // Reads the expected literal rather than the writer's output, so reader and writer are
        // checked separately.
        osg::ref_ptr<Geometry> back = GeometryUtils::geometryFromGeoJSON(c.json);
        ASSERT_TRUE(back.valid());
        // Compares through WKT, which covers type, coordinates, heights and holes in one step.
        EXPECT_EQ(GeometryUtils::geometryToWKT(back.get()), GeometryUtils::geometryToWKT(g.get()));
    }
    // Covers broken JSON, a root that is not an object, and coordinates that are absent, too few
    // or not numbers. As with WKT, an unknown member spoils its collection.
    for (const char* bad : {"", "{", "[]", R"({"type":"Point"})", R"({"type":"Point","coordinates":[1]})",
                            R"({"type":"Point","coordinates":["a","b"]})", R"({"type":"Circle","coordinates":[1,2]})",
                            R"({"type":"LineString","coordinates":[]})",
                            R"({"type":"GeometryCollection","geometries":[{"type":"Nope"}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GeometryUtils::geometryFromGeoJSON(bad), nullptr);
    }
}
