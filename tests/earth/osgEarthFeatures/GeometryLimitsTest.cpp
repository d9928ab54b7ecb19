// Geometry that comes from outside: collections nested beyond any real use,
// longitudes that are huge or not numbers, and tessellation asked for
// without measure. Each is refused or bounded instead of crashing or hanging.
#include <osgEarthFeatures/GeometryCompiler>
#include <osgEarthFeatures/GeometryUtils>

#include <osgEarth/SpatialReference>
#include <osgEarthSymbology/ExtrusionSymbol>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/PolygonSymbol>

#include <osg/Geometry>
#include <osg/NodeVisitor>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

using namespace osgEarth;
using namespace osgEarth::Features;
using namespace osgEarth::Symbology;

namespace {

// Wraps one point in depth collections, so depth 2 gives
// GEOMETRYCOLLECTION(GEOMETRYCOLLECTION(POINT(1 2))). Depth 0 is the bare point.
std::string nestedCollections(int depth)
{
    std::string text;
    // A level costs 20 characters, 19 to open and 1 to close, and the point takes 10. Depth 512
    // needs 10,250 and reserves 10,768, so the text is built without reallocating.
    text.reserve(static_cast<size_t>(depth) * 21 + 16);
    for (int i = 0; i < depth; ++i)
        text += "GEOMETRYCOLLECTION(";
    text += "POINT(1 2)";
    text.append(static_cast<size_t>(depth), ')');
    return text;
}

// Builds the same shape as nestedCollections() directly in memory. It never passes through the WKT
// reader, so a tree can be deeper than the reader accepts.
osg::ref_ptr<Geometry> nestedMulti(int depth)
{
    osg::ref_ptr<Geometry> g = new Point(osg::Vec3d(1, 2, 0));
    for (int i = 0; i < depth; ++i) {
        osg::ref_ptr<MultiGeometry> m = new MultiGeometry();
        // The child goes in before g moves on to the new parent. The other way round, the
        // collection would be added to itself.
        m->add(g.get());
        g = m;
    }
    return g;
}

// Every vertex of every geometry under a node; false when any is not finite.
struct VertexCount : osg::NodeVisitor
{
    size_t count = 0;
    // Starts true, so a scene without vertices counts as finite. Check count as well when
    // something should have been drawn.
    bool finite = true;
    // A NodeVisitor does not descend by default, so without this mode the count would stop at the
    // root node.
    VertexCount() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Drawable& d) override
    {
        const osg::Geometry* g = d.asGeometry();
        // Only Vec3Array vertices are seen. A drawable that stores its positions in another array
        // type adds nothing to the count.
        const auto* v = g ? dynamic_cast<const osg::Vec3Array*>(g->getVertexArray()) : nullptr;
        if (!v)
            return;
        count += v->size();
        for (const osg::Vec3f& p : *v)
            finite = finite && std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
    }
};

// A null node gives a count of 0 with finite still true, so a compile that yields no node reads as
// nothing drawn.
VertexCount countVertices(osg::Node* node)
{
    VertexCount c;
    if (node)
        node->accept(c);
    return c;
}

osg::ref_ptr<Session> globe()
{
    osg::ref_ptr<Session> s = new Session();
    s->setMapSRS(SpatialReference::create("wgs84"), true);
    return s;
}

// Uses the steady clock, so a change of system time cannot distort the result. It can only measure
// a call that returns; it does not interrupt one that hangs.
double secondsOf(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

// Pins the nesting limit from both sides: 512 collections are read and can be written again, 513
// are refused.
TEST(GeometryLimits, WktNestingIsBoundedOnReadAndWrite)
{
    osg::ref_ptr<Geometry> ok = GeometryUtils::geometryFromWKT(nestedCollections(512));
    ASSERT_TRUE(ok.valid());
    EXPECT_FALSE(GeometryUtils::geometryToWKT(ok.get()).empty());
    EXPECT_FALSE(GeometryUtils::geometryToGeoJSON(ok.get()).empty());

    // Far past the limit the reader has to give null rather than recurse through every level.
    osg::ref_ptr<Geometry> deep = GeometryUtils::geometryFromWKT(nestedCollections(20000));
    EXPECT_FALSE(deep.valid());
    EXPECT_FALSE(GeometryUtils::geometryFromWKT(nestedCollections(513)) != nullptr);

    // The writers need a bound of their own, since this tree was never checked by the reader. They
    // answer with empty text.
    osg::ref_ptr<Geometry> built = nestedMulti(20000);
    EXPECT_EQ(GeometryUtils::geometryToWKT(built.get()), "");
    EXPECT_EQ(GeometryUtils::geometryToGeoJSON(built.get()), "");
}

// Longitudes that are finite but absurd still draw something, while one infinite or NaN
// coordinate, height included, leaves the whole line undrawn even though its other point is fine.
TEST(GeometryLimits, HugeAndNonFiniteLongitudesCompileAtOnce)
{
    struct Case
    {
        const char* name;
        std::vector<osg::Vec3d> points;
        bool drawn;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 4e15 degrees is about 11 trillion turns, so stepping it into range by 360 would not end in
    // time. At 1e300, subtracting 360 does not change the double at all, and such a loop would
    // never end.
    const Case cases[] = {
        {"huge", {{1e300, 0, 0}, {0, 1, 0}, {-1e308, 2, 0}}, true},
        {"huge start", {{4e15, 10, 0}, {10, 10, 0}}, true},
        {"infinite", {{inf, 0, 0}, {0, 1, 0}}, false},
        {"not a number", {{0, 0, 0}, {nan, 1, 0}}, false},
        {"infinite height", {{0, 0, 0}, {1, 1, -inf}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        osg::ref_ptr<LineString> line = new LineString();
        for (const osg::Vec3d& p : c.points)
            line->push_back(p);
        Style style;
        // A size in distance makes the number of pieces depend on the length of the line, so a bad
        // longitude could also inflate the tessellation.
        style.getOrCreate<LineSymbol>()->tessellationSize() = Distance(100, Units::KILOMETERS);
        GeometryCompiler compiler(GeometryCompilerOptions(), globe().get());
        osg::ref_ptr<osg::Node> node;
        const double seconds =
            secondsOf([&] { node = compiler.compile(line.get(), SpatialReference::create("wgs84"), style); });
        EXPECT_LT(seconds, 5.0);
        const VertexCount v = countVertices(node.get());
        // Compares two booleans, so the row fails both when an expected line is missing and when a
        // refused one is drawn.
        EXPECT_EQ(v.count > 0, c.drawn);
        EXPECT_TRUE(v.finite);
    }
}

TEST(GeometryLimits, TessellationIsCappedPerFeatureAndSaysSo)
{
    struct Case
    {
        const char* name;
        unsigned segments;
        // Read only when segments is 0; each row asks for tessellation in one of the two ways.
        double sizeMetres;
    };
    const Case cases[] = {
        {"two billion segments", 2000000000u, 0.0},
        {"a micrometre per piece", 0, 0.000001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        osg::ref_ptr<LineString> line = new LineString();
        // Three points make two edges. Two billion pieces each would be four billion, and edges of
        // roughly 157 km cut into micrometres would be over 300 billion.
        line->push_back(osg::Vec3d(0, 0, 0));
        line->push_back(osg::Vec3d(1, 1, 0));
        line->push_back(osg::Vec3d(2, 0, 0));
        Style style;
        LineSymbol* symbol = style.getOrCreate<LineSymbol>();
        if (c.segments)
            symbol->tessellation() = c.segments;
        else
            symbol->tessellationSize() = Distance(c.sizeMetres, Units::METERS);
        GeometryCompiler compiler(GeometryCompilerOptions(), globe().get());
        osg::ref_ptr<osg::Node> node = compiler.compile(line.get(), SpatialReference::create("wgs84"), style);
        const VertexCount v = countVertices(node.get());
        // The lower bound shows that the line is still tessellated up to the cap, not left with
        // its three points.
        EXPECT_GT(v.count, 100000u);
        // The cap counts added vertices, so the three original points come on top of the million.
        EXPECT_LE(v.count, 1000000u + 3u);
        // Reaching the cap is not an error: the status stays OK and only its message mentions the
        // tessellation.
        EXPECT_TRUE(compiler.getStatus().isOK());
        EXPECT_NE(compiler.getStatus().message().find("tessellation"), std::string::npos);
    }

    // An ordinary line says nothing.
    osg::ref_ptr<LineString> line = new LineString();
    line->push_back(osg::Vec3d(0, 0, 0));
    line->push_back(osg::Vec3d(1, 1, 0));
    Style style;
    style.getOrCreate<LineSymbol>()->tessellation() = 10;
    GeometryCompiler compiler(GeometryCompilerOptions(), globe().get());
    osg::ref_ptr<osg::Node> node = compiler.compile(line.get(), SpatialReference::create("wgs84"), style);
    // One edge in 10 pieces has 11 vertices, both ends included.
    EXPECT_EQ(countVertices(node.get()).count, 11u);
    EXPECT_TRUE(compiler.getStatus().message().empty());
}

TEST(GeometryLimits, FilledOutlinesAreTessellatedWithinASmallerCap)
{
    // A polygon asking for two million pieces per edge, filled and
    // extruded: each filled outline gets at most 100,000 added vertices
    // (filling a million-vertex outline held the compile for seconds).
    osg::ref_ptr<Symbology::Polygon> poly = new Symbology::Polygon();
    // Four corners without a closing point. At two million pieces for each of the four edges, the
    // outline would reach eight million vertices if nothing limited it.
    for (const osg::Vec3d& p : {osg::Vec3d(0, 0, 0), osg::Vec3d(1, 0, 0), osg::Vec3d(1, 1, 0), osg::Vec3d(0, 1, 0)})
        poly->push_back(p);
    for (const bool extruded : {false, true}) {
        SCOPED_TRACE(extruded ? "extruded" : "filled");
        Style style;
        style.getOrCreate<LineSymbol>()->tessellation() = 2000000u;
        style.getOrCreate<PolygonSymbol>()->fill()->color() = Color::Red;
        if (extruded)
            style.getOrCreate<ExtrusionSymbol>()->heightExpression() = NumericExpression(100.0);
        GeometryCompiler compiler(GeometryCompilerOptions(), globe().get());
        osg::ref_ptr<osg::Node> node = compiler.compile(poly.get(), SpatialReference::create("wgs84"), style);
        const VertexCount v = countVertices(node.get());
        EXPECT_GT(v.count, 100000u);
        // An extrusion is its filled outline only: walls and caps of at most
        // about 100,000 outline vertices, some 825,000 in all (over eight
        // million from a million-vertex outline). A filled polygon's fill
        // mesh stays near 125,000 and its outline line takes what the
        // feature's cap leaves.
        EXPECT_LE(v.count, extruded ? 1000000u : 1200000u) << v.count;
        // The message has to name the smaller limit for filled outlines, so a change to that
        // number must be made here too.
        EXPECT_NE(compiler.getStatus().message().find("100000 a filled outline"), std::string::npos)
            << compiler.getStatus().message();
    }
}
