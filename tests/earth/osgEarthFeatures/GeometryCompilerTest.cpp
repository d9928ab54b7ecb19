// Feature compilation: the scene graph built for points, lines, polygons,
// extrusions, labels, icons and models, on the globe and on the flat map.
#include <osgEarthFeatures/GeometryCompiler>

#include "../osgEarthDrivers/DriverFixtures.h"

#include <osgEarth/ElevationLayer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarthDrivers/gdal/GDALOptions>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/ExtrusionSymbol>
#include <osgEarthSymbology/IconSymbol>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/ModelSymbol>
#include <osgEarthSymbology/PointSymbol>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/RenderSymbol>
#include <osgEarthSymbology/TextSymbol>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <osg/AutoTransform>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LineStipple>
#include <osg/LineWidth>
#include <osg/MatrixTransform>
#include <osg/Point>
#include <osg/ShapeDrawable>
#include <osg/TriangleFunctor>
#include <osgDB/WriteFile>
#include <osgText/Text>

#include <functional>

using namespace osgEarth;
using namespace osgEarth::Features;
using namespace osgEarth::Symbology;

namespace {

const SpatialReference* wgs84()
{
    return SpatialReference::create("wgs84");
}
const SpatialReference* mercator()
{
    return SpatialReference::create("spherical-mercator");
}

// A session drawing on the globe or on the flat (spherical Mercator) map.
osg::ref_ptr<Session> session(bool globe)
{
    osg::ref_ptr<Session> s = new Session();
    // The reference and the flag belong together: WGS84 with true gives earth-centred world
    // coordinates, Mercator with false gives metres on a plane. A test must hand the same flag to
    // toGeo() to read the vertices back.
    s->setMapSRS(globe ? wgs84() : mercator(), globe);
    return s;
}

// A height query answering a fixed height everywhere.
class FlatGround : public TerrainResolver
{
public:
    explicit FlatGround(double h) : _h(h) {}
    // Ignores the place and fills in only the heights the caller asked for; either pointer may be
    // null. Both heights get the same value, so the expected numbers do not depend on which one
    // the compiler uses.
    bool getHeight(const SpatialReference*, double, double, double* msl, double* hae) const override
    {
        if (msl)
            *msl = _h;
        if (hae)
            *hae = _h;
        return true;
    }

private:
    double _h;
};

// Returns the first node, parents before children, that has both the name and the type T, or null
// if there is none. A node with the right name but another class is passed over. The result is a
// plain pointer into the graph and lives only as long as the graph does.
template <class T>
T* findNamed(osg::Node* root, const std::string& name)
{
    struct Finder : osg::NodeVisitor
    {
        std::string name;
        osg::Node* found = nullptr;
        // Visiting all children also reaches nodes under a switch or a level of detail that are
        // not active at the moment.
        Finder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        // The other apply overloads of a node visitor fall back to this one, so a single override
        // sees groups, transforms and geodes alike.
        void apply(osg::Node& node) override
        {
            // The walk goes on after a match, so this guard is what keeps the first match from
            // being replaced by a later one.
            if (!found && node.getName() == name && dynamic_cast<T*>(&node))
                found = &node;
            traverse(node);
        }
    } f;
    f.name = name;
    root->accept(f);
    return dynamic_cast<T*>(f.found);
}

// The local origin's translation (the transform named "local origin").
osg::Vec3d originOf(osg::Node* root)
{
    // Without such a transform the result is zero, which makes worldVertices() return the stored
    // vertices unchanged. Only the translation is used; the tests take the local origin to carry
    // no rotation.
    auto* mt = findNamed<osg::MatrixTransform>(root, "local origin");
    return mt ? mt->getMatrix().getTrans() : osg::Vec3d();
}

// World vertices of a drawable.
std::vector<osg::Vec3d> worldVertices(const osg::Geometry* g, const osg::Vec3d& origin)
{
    // Each vertex is widened to double before the origin is added. Near the earth's radius of 6.4
    // million metres a float moves in steps of half a metre, which would swamp the tolerances used
    // below. A vertex array that is missing or of another type gives an empty result.
    std::vector<osg::Vec3d> out;
    const auto* v = dynamic_cast<const osg::Vec3Array*>(g->getVertexArray());
    if (v)
        for (const auto& p : *v)
            out.push_back(osg::Vec3d(p) + origin);
    return out;
}

// World point to longitude, latitude (degrees) and height.
osg::Vec3d toGeo(const osg::Vec3d& world, bool globe)
{
    // The ellipsoid model returns latitude first and in radians. The result is put into longitude,
    // latitude order in degrees, the same as the input features, with the height in metres as z.
    if (globe) {
        osg::EllipsoidModel em;
        double lat, lon, h;
        em.convertXYZToLatLongHeight(world.x(), world.y(), world.z(), lat, lon, h);
        return osg::Vec3d(osg::RadiansToDegrees(lon), osg::RadiansToDegrees(lat), h);
    }
    osg::Vec3d geo;
    // The extrusion test reads z from this result as the height on the flat map, so it relies on
    // the transform passing z through unchanged.
    mercator()->transform(world, wgs84(), geo);
    return geo;
}

// Points are longitude, latitude in degrees and height in metres. The interpolation is left unset,
// so tests that depend on it set it themselves.
osg::ref_ptr<Feature> lineFeature(const std::vector<osg::Vec3d>& pts)
{
    osg::ref_ptr<LineString> line = new LineString();
    for (const auto& p : pts)
        line->push_back(p);
    return new Feature(line.get(), wgs84());
}

// A square of 10 degrees, counterclockwise, with a clockwise hole of 2 degrees. Its area on the
// map is 100 - 4 = 96 square degrees, the number the hole test adds up to.
osg::ref_ptr<Feature> squareWithHole()
{
    osg::ref_ptr<Polygon> poly = new Polygon();
    for (const auto& p : {osg::Vec3d(0, 0, 0), osg::Vec3d(10, 0, 0), osg::Vec3d(10, 10, 0), osg::Vec3d(0, 10, 0)})
        poly->push_back(p);
    osg::ref_ptr<Ring> hole = new Ring();
    for (const auto& p : {osg::Vec3d(4, 4, 0), osg::Vec3d(4, 6, 0), osg::Vec3d(6, 6, 0), osg::Vec3d(6, 4, 0)})
        hole->push_back(p);
    poly->getHoles().push_back(hole);
    return new Feature(poly.get(), wgs84());
}

// Compiles one feature in a fresh session, so nothing carries over between calls. The ground is
// handed over as a plain pointer, and the callers keep theirs on the stack, so it has to stay
// alive until this returns. Null means that no resolver is given.
osg::ref_ptr<osg::Node> compileOn(bool globe, Feature* f, const Style& style, const TerrainResolver* ground = nullptr,
                                  const GeometryCompilerOptions& options = GeometryCompilerOptions())
{
    osg::ref_ptr<Session> s = session(globe);
    s->setTerrainResolver(ground);
    GeometryCompiler compiler(options, s.get());
    return compiler.compile(f, style, FilterContext());
}

// A polygon of ring (WGS84 degrees) compiled on the globe over flat ground
// at sea level, styled by the CSS text.
osg::ref_ptr<osg::Node> compileRingOnGlobe(const std::vector<osg::Vec3d>& ring, const std::string& css)
{
    osg::ref_ptr<Polygon> poly = new Polygon();
    for (const auto& p : ring)
        poly->push_back(p);
    osg::ref_ptr<Feature> f = new Feature(poly.get(), wgs84());
    // The type tells Style to read the text as CSS; the tests below that build styles from text do
    // the same.
    Config conf("style", css);
    conf.add("type", "text/css");
    FlatGround ground(0.0);
    return compileOn(true, f.get(), Style(conf), &ground);
}

} // namespace

TEST(GeometryCompiler, LineTessellationFollowsTheInterpolation)
{
    // segments and sizeKm are alternatives, and 0 leaves that setting out of the symbol. With a
    // size the piece count is rounded up: 5711 km at 1000 km makes 6 pieces and 7 vertices, 6678
    // km makes 7 pieces and 8 vertices. The default row has 52 pieces for an arc of 51.3 degrees,
    // just under one degree each.
    struct Case
    {
        const char* name;
        bool globe;
        GeoInterpolation interp;
        unsigned segments;
        double sizeKm;
        size_t vertices;
    };
    // A 120-degree east-west line at 60 degrees north: the rhumb line is
    // about 6678 km long, the great circle about 5711 km.
    const Case cases[] = {
        {"segments, great circle", true, GEOINTERP_GREAT_CIRCLE, 4, 0, 5},
        {"segments, rhumb line", true, GEOINTERP_RHUMB_LINE, 4, 0, 5},
        {"size, great circle", true, GEOINTERP_GREAT_CIRCLE, 0, 1000, 7},
        {"size, rhumb line", true, GEOINTERP_RHUMB_LINE, 0, 1000, 8},
        {"segments on the flat map", false, GEOINTERP_GREAT_CIRCLE, 4, 0, 5},
        {"size on the flat map", false, GEOINTERP_RHUMB_LINE, 0, 1000, 8},
        {"default granularity on the globe", true, GEOINTERP_GREAT_CIRCLE, 0, 0, 53},
        {"no split on the flat map", false, GEOINTERP_GREAT_CIRCLE, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        osg::ref_ptr<Feature> f = lineFeature({{-60, 60, 0}, {60, 60, 0}});
        f->geoInterp() = c.interp;
        Style style;
        LineSymbol* line = style.getOrCreate<LineSymbol>();
        // A zero is not written into the symbol, because the default rows need the setting to be
        // absent rather than set to 0.
        if (c.segments)
            line->tessellation() = c.segments;
        if (c.sizeKm > 0)
            line->tessellationSize() = Distance(c.sizeKm, Units::KILOMETERS);
        osg::ref_ptr<osg::Node> node = compileOn(c.globe, f.get(), style);
        auto* geode = findNamed<osg::Geode>(node.get(), "lines");
        ASSERT_NE(geode, nullptr);
        ASSERT_EQ(geode->getNumDrawables(), 1u);
        // Vertices are stored relative to the local origin, so they must be moved back before they
        // can be read as places.
        const auto verts = worldVertices(geode->getDrawable(0)->asGeometry(), originOf(node.get()));
        EXPECT_EQ(verts.size(), c.vertices);
        // End points stay; the middle of a great circle bows towards the pole,
        // the rhumb line keeps its latitude.
        const osg::Vec3d first = toGeo(verts.front(), c.globe), last = toGeo(verts.back(), c.globe);
        EXPECT_NEAR(first.x(), -60, 1e-6);
        EXPECT_NEAR(last.x(), 60, 1e-6);
        // Only with four pieces is vertex 2 the middle one. By symmetry it lies on longitude 0,
        // where the great circle reaches atan(tan 60 / cos 60) = 73.9 degrees, on the flat map
        // too.
        if (c.segments == 4) {
            const osg::Vec3d mid = toGeo(verts[2], c.globe);
            EXPECT_NEAR(mid.x(), 0, 1e-6);
            const double expected = c.interp == GEOINTERP_GREAT_CIRCLE ? 73.9 : 60.0;
            EXPECT_NEAR(mid.y(), expected, 0.1);
        }
    }
}

TEST(GeometryCompiler, OptionsInterpolationOverridesTheFeatures)
{
    osg::ref_ptr<Feature> f = lineFeature({{-60, 60, 0}, {60, 60, 0}});
    // The feature asks for one path and the options for the other, so the result shows which of
    // them wins: a middle at 60 degrees means the options, 73.9 would mean the feature.
    f->geoInterp() = GEOINTERP_GREAT_CIRCLE;
    Style style;
    style.getOrCreate<LineSymbol>()->tessellation() = 2;
    Config conf("model");
    conf.add("geo_interpolation", "rhumb_line");
    // Braces are needed: with parentheses this line would declare a function taking a parameter
    // named conf. Going through Config also checks that the setting is parsed and, below, written
    // back.
    GeometryCompilerOptions options{ConfigOptions(conf)};
    ASSERT_TRUE(options.geoInterp().isSetTo(GEOINTERP_RHUMB_LINE));
    EXPECT_EQ(options.getConfig().value("geo_interpolation"), "rhumb_line");
    osg::ref_ptr<osg::Node> node = compileOn(true, f.get(), style, nullptr, options);
    auto* geode = findNamed<osg::Geode>(node.get(), "lines");
    ASSERT_NE(geode, nullptr);
    const auto verts = worldVertices(geode->getDrawable(0)->asGeometry(), originOf(node.get()));
    // Two pieces give three vertices, so vertex 1 is the middle of the line.
    ASSERT_EQ(verts.size(), 3u);
    EXPECT_NEAR(toGeo(verts[1], true).y(), 60, 1e-6);
}

TEST(GeometryCompiler, PolygonHoleStaysOpen)
{
    for (bool globe : {true, false}) {
        SCOPED_TRACE(globe ? "globe" : "flat map");
        Style style;
        style.getOrCreate<PolygonSymbol>()->fill() = Fill(Color::Red);
        // Rhumb-line edges keep the square's sides on its meridians and parallels.
        osg::ref_ptr<Feature> f = squareWithHole();
        f->geoInterp() = GEOINTERP_RHUMB_LINE;
        osg::ref_ptr<osg::Node> node = compileOn(globe, f.get(), style);
        auto* geode = findNamed<osg::Geode>(node.get(), "polygons");
        ASSERT_NE(geode, nullptr);
        const osg::Geometry* g = geode->getDrawable(0)->asGeometry();
        const auto verts = worldVertices(g, originOf(node.get()));
        // The vertices are read as separate triangles, three in a row for each, with no index
        // list.
        ASSERT_EQ(verts.size() % 3, 0u);
        // A ring of four points with a hole of four needs 4 + 4 + 2 - 2 = 8 triangles at the
        // least; splitting may only add to that.
        ASSERT_GE(verts.size(), 8u * 3);
        // The sum is in square degrees of longitude and latitude, not in square metres, so the
        // same 96 holds on the globe and on the flat map.
        double area = 0;
        for (size_t i = 0; i + 2 < verts.size(); i += 3) {
            const osg::Vec3d a = toGeo(verts[i], globe), b = toGeo(verts[i + 1], globe), c = toGeo(verts[i + 2], globe);
            const osg::Vec3d centroid = (a + b + c) / 3.0;
            EXPECT_FALSE(centroid.x() > 4 && centroid.x() < 6 && centroid.y() > 4 && centroid.y() < 6)
                << "triangle centroid " << centroid.x() << " " << centroid.y() << " lies in the hole";
            EXPECT_TRUE(centroid.x() > 0 && centroid.x() < 10 && centroid.y() > 0 && centroid.y() < 10)
                << centroid.x() << " " << centroid.y();
            // The absolute value makes this independent of the winding, which is checked on its
            // own just below. A filled hole would bring the sum to 100, and overlapping triangles
            // would raise it as well.
            area += 0.5 * std::abs((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y()));
            // Every triangle faces up (away from the earth's centre on the globe).
            const osg::Vec3d n = (verts[i + 1] - verts[i]) ^ (verts[i + 2] - verts[i]);
            // Measured from the earth's centre, the sum of the three corners points outwards,
            // which is good enough as an up direction on the globe. On the flat map up is z.
            const osg::Vec3d up = globe ? verts[i] + verts[i + 1] + verts[i + 2] : osg::Vec3d(0, 0, 1);
            EXPECT_GT(n * up, 0.0);
        }
        EXPECT_NEAR(area, 96.0, 0.01);
        // Vertices are small numbers around the local origin.
        const auto* v = static_cast<const osg::Vec3Array*>(g->getVertexArray());
        // The square is about 1100 km wide, so offsets from an origin inside it stay below 2000
        // km. Earth-centred coordinates would be near 6400 km and fail on the globe.
        for (const auto& p : *v) {
            EXPECT_LT(p.length(), 2.0e6f);
        }
        if (globe) {
            // An origin this far from the earth's centre lies near the surface; one left at zero
            // would defeat its purpose of keeping the vertices small.
            EXPECT_GT(originOf(node.get()).length(), 6.0e6);
        }
    }
}

TEST(GeometryCompiler, ExtrusionHeightsFollowTheAltitude)
{
    // Heights are in metres. base is where the walls should start, and top is base plus the
    // extrusion height of 5 floors * 5 = 25.
    struct Case
    {
        const char* name;
        const char* clamping; // altitude-clamping, or null
        double ground;
        double featureZ;
        double base;
        double top;
    };
    // Ground height and feature height differ so that each rule gives its own base: 7 from the
    // feature, 100 from the ground, 100 + 7 = 107 from both. Without an altitude symbol the ground
    // must have no effect, so the base stays at 0.
    const Case cases[] = {
        {"no altitude symbol", nullptr, 100, 0, 0, 25},
        {"absolute", "absolute", 100, 7, 7, 32},
        {"to terrain", "terrain", 100, 7, 100, 125},
        {"relative to terrain", "relative", 100, 7, 107, 132},
    };
    for (bool globe : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (globe ? " on the globe" : " on the flat map"));
            osg::ref_ptr<Polygon> poly = new Polygon();
            for (const auto& p : {osg::Vec3d(10, 45, c.featureZ), osg::Vec3d(10.01, 45, c.featureZ),
                                  osg::Vec3d(10.01, 45.01, c.featureZ), osg::Vec3d(10, 45.01, c.featureZ)})
                poly->push_back(p);
            osg::ref_ptr<Feature> f = new Feature(poly.get(), wgs84());
            // The height expression looks this attribute up by name, so the two have to agree.
            f->set("floors", 5);
            Style style;
            style.getOrCreate<ExtrusionSymbol>()->heightExpression() = NumericExpression("[floors] * 5");
            // A null stands for a style without any altitude symbol, which is a case of its own
            // and not the same as "absolute".
            if (c.clamping)
                style.readDeclaration("altitude-clamping", c.clamping);
            FlatGround ground(c.ground);
            osg::ref_ptr<osg::Node> node = compileOn(globe, f.get(), style, &ground);
            auto* geode = findNamed<osg::Geode>(node.get(), "extrusion");
            ASSERT_NE(geode, nullptr);
            const osg::Vec3d origin = originOf(node.get());
            // These flags keep the checks from passing on nothing: a geode without a roof or
            // without walls would otherwise run no expectation for that part.
            bool sawRoof = false, sawWalls = false;
            for (unsigned i = 0; i < geode->getNumDrawables(); ++i) {
                const osg::Geometry* g = geode->getDrawable(i)->asGeometry();
                for (const auto& w : worldVertices(g, origin)) {
                    const double h = toGeo(w, globe).z();
                    // The roof is told apart by the drawable's name, and every other drawable is
                    // taken for walls. Roof vertices all lie at the top, while a wall vertex may
                    // be at either end but nowhere between.
                    if (g->getName() == "roof") {
                        sawRoof = true;
                        EXPECT_NEAR(h, c.top, 0.01);
                    } else {
                        sawWalls = true;
                        EXPECT_TRUE(std::abs(h - c.base) < 0.01 || std::abs(h - c.top) < 0.01) << h;
                    }
                }
            }
            EXPECT_TRUE(sawRoof);
            EXPECT_TRUE(sawWalls);
        }
    }
}

TEST(GeometryCompiler, LineStateFromTheStroke)
{
    Style style;
    LineSymbol* line = style.getOrCreate<LineSymbol>();
    line->stroke() = Stroke(Color::Yellow);
    line->stroke()->width() = 3.0f;
    line->stroke()->stipplePattern() = 0x1111;
    line->stroke()->stippleFactor() = 2;
    osg::ref_ptr<osg::Node> node = compileOn(true, lineFeature({{0, 0, 0}, {1, 1, 0}}).get(), style);
    auto* geode = findNamed<osg::Geode>(node.get(), "lines");
    ASSERT_NE(geode, nullptr);
    // The line's width and stipple are expected on the geode, so they apply to all drawables below
    // it.
    osg::StateSet* ss = geode->getStateSet();
    ASSERT_NE(ss, nullptr);
    auto* stipple = dynamic_cast<osg::LineStipple*>(ss->getAttribute(osg::StateAttribute::LINESTIPPLE));
    ASSERT_NE(stipple, nullptr);
    EXPECT_EQ(stipple->getPattern(), 0x1111);
    EXPECT_EQ(stipple->getFactor(), 2);
    // The mode is tested as a bit, since the value may carry further flags such as an override
    // beside ON.
    EXPECT_TRUE(ss->getMode(GL_LINE_STIPPLE) & osg::StateAttribute::ON);
    auto* width = dynamic_cast<osg::LineWidth*>(ss->getAttribute(osg::StateAttribute::LINEWIDTH));
    ASSERT_NE(width, nullptr);
    EXPECT_FLOAT_EQ(width->getWidth(), 3.0f);
    const auto* colors = static_cast<const osg::Vec4Array*>(geode->getDrawable(0)->asGeometry()->getColorArray());
    EXPECT_EQ((*colors)[0], osg::Vec4(1, 1, 0, 1));

    // Without a stipple the line is solid.
    Style plain;
    plain.getOrCreate<LineSymbol>()->stroke() = Stroke(Color::Red);
    // Assigning the new graph releases the first one, and with it the objects behind geode, ss,
    // stipple and width. That is why geode is looked up again before it is used.
    node = compileOn(true, lineFeature({{0, 0, 0}, {1, 1, 0}}).get(), plain);
    geode = findNamed<osg::Geode>(node.get(), "lines");
    ASSERT_NE(geode, nullptr);
    EXPECT_EQ(geode->getStateSet()->getAttribute(osg::StateAttribute::LINESTIPPLE), nullptr);
}

TEST(GeometryCompiler, RenderStateFromTheRenderAndAltitudeSymbols)
{
    // Lighting and depth test are expected on the root's own state. The child shows how the
    // geometry hangs below it: directly by its local origin transform, or inside a wrapper node
    // that treats its height specially.
    struct Case
    {
        const char* name;
        const char* css;
        bool lightingOff;
        bool depthTestOff;
        const char* child; // class of the group's only child
    };
    const Case cases[] = {
        {"lighting off", "render-lighting: false;", true, false, "MatrixTransform"},
        {"depth test off", "render-depth-test: false;", false, true, "MatrixTransform"},
        {"depth offset", "render-depth-offset: true;", false, false, "DepthOffsetTransform"},
        {"clamped on the GPU", "altitude-clamping: terrain-gpu;", false, false, "DepthOffsetTransform"},
        {"draped", "altitude-clamping: terrain-drape;", false, false, "DrapeableNode"},
        {"clamped in the scene", "altitude-clamping: terrain; altitude-technique: scene;", false, false,
         "MatrixTransform"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fill comes first in every case so that there is something to draw; with nothing to
        // draw the root would have no child to look at.
        Config conf("style", std::string("fill: #ff0000; ") + c.css);
        conf.add("type", "text/css");
        Style style(conf);
        osg::ref_ptr<osg::Node> node = compileOn(true, squareWithHole().get(), style);
        osg::StateSet* ss = node->getStateSet();
        ASSERT_NE(ss, nullptr);
        // OFF is zero, so it can only be found by comparing, not by masking. A mode that was never
        // set reads as INHERIT, which differs from OFF and so counts as not switched off.
        EXPECT_EQ(ss->getMode(GL_LIGHTING) == osg::StateAttribute::OFF, c.lightingOff);
        EXPECT_EQ(ss->getMode(GL_DEPTH_TEST) == osg::StateAttribute::OFF, c.depthTestOff);
        auto* group = node->asGroup();
        ASSERT_EQ(group->getNumChildren(), 1u);
        EXPECT_STREQ(group->getChild(0)->className(), c.child);
    }
}

TEST(GeometryCompiler, PointsAndLabels)
{
    // Two points make two vertices in one drawable but two separate labels, as the counts below
    // expect.
    osg::ref_ptr<PointSet> pts = new PointSet();
    pts->push_back(osg::Vec3d(5, 5, 10));
    pts->push_back(osg::Vec3d(6, 5, 10));
    osg::ref_ptr<Feature> f = new Feature(pts.get(), wgs84());
    f->set("name", std::string("Alpha"));

    Config conf("style", "point-size: 8; point-fill: #00ff00; text-content: [name]; text-size: 20; "
                         "text-fill: #0000ff; text-halo: #ffffff; text-align: left-top; "
                         "altitude-clamping: absolute; altitude-offset: 5;");
    conf.add("type", "text/css");
    Style style(conf);
    osg::ref_ptr<osg::Node> node = compileOn(true, f.get(), style);

    auto* points = findNamed<osg::Geode>(node.get(), "points");
    ASSERT_NE(points, nullptr);
    auto* size = dynamic_cast<osg::Point*>(points->getStateSet()->getAttribute(osg::StateAttribute::POINT));
    ASSERT_NE(size, nullptr);
    EXPECT_FLOAT_EQ(size->getSize(), 8.0f);
    const osg::Geometry* g = points->getDrawable(0)->asGeometry();
    const auto verts = worldVertices(g, originOf(node.get()));
    ASSERT_EQ(verts.size(), 2u);
    // The point's own height of 10 is kept by "absolute" and the offset of 5 is added, which gives
    // 15.
    EXPECT_NEAR(toGeo(verts[0], true).z(), 15.0, 0.01);
    EXPECT_EQ((*static_cast<const osg::Vec4Array*>(g->getColorArray()))[0], osg::Vec4(0, 1, 0, 1));

    auto* labels = findNamed<osg::Geode>(node.get(), "text");
    ASSERT_NE(labels, nullptr);
    ASSERT_EQ(labels->getNumDrawables(), 2u);
    auto* text = dynamic_cast<osgText::Text*>(labels->getDrawable(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText().createUTF8EncodedString(), "Alpha");
    EXPECT_FLOAT_EQ(text->getCharacterHeight(), 20.0f);
    EXPECT_EQ(text->getColor(), osg::Vec4(0, 0, 1, 1));
    EXPECT_EQ(text->getAlignment(), osgText::Text::LEFT_TOP);
    // The halo shows up as a text backdrop. Only its presence is checked, not its kind.
    EXPECT_NE(text->getBackdropType(), osgText::Text::NONE);
    // In screen coordinates the character height of 20 means pixels, so a label keeps its size at
    // any distance.
    EXPECT_EQ(text->getCharacterSizeMode(), osgText::Text::SCREEN_COORDS);
    // Labels are not hidden by the terrain.
    EXPECT_EQ(labels->getStateSet()->getMode(GL_DEPTH_TEST), osg::StateAttribute::OFF);
    // The text position is relative to the local origin, while verts[0] is already in world
    // coordinates. Adding the origin shows that the first label sits on the first point, altitude
    // offset included.
    EXPECT_NEAR((osg::Vec3d(text->getPosition()) + originOf(node.get()) - verts[0]).length(), 0.0, 0.01);
}

TEST(GeometryCompiler, IconsAndModelsAtPoints)
{
    // The directory and the files in it are removed when this object goes out of scope, so it has
    // to outlive the compile calls, which are given only the paths.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string iconPath = dir.filePath("icon.png").toStdString();
    osg::ref_ptr<osg::Image> img = new osg::Image();
    // Width and height differ so that swapping them would be noticed in the size of the quad
    // below.
    img->allocateImage(8, 4, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    memset(img->data(), 255, img->getTotalSizeInBytes());
    ASSERT_TRUE(osgDB::writeImageFile(*img, iconPath));
    const std::string modelPath = dir.filePath("box.osgt").toStdString();
    osg::ref_ptr<osg::Geode> box = new osg::Geode();
    box->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.0f)));
    ASSERT_TRUE(osgDB::writeNodeFile(*box, modelPath));

    osg::ref_ptr<Feature> f = new Feature(new Point(osg::Vec3d(20, 30, 0)), wgs84());
    // The switch concerns the model alone. The icon is expected to scale to the screen on both
    // passes.
    for (bool autoScale : {false, true}) {
        SCOPED_TRACE(autoScale ? "auto scale" : "fixed scale");
        Style style;
        IconSymbol* icon = style.getOrCreate<IconSymbol>();
        icon->url() = StringExpression(iconPath);
        icon->scale() = NumericExpression(2.0);
        ModelSymbol* model = style.getOrCreate<ModelSymbol>();
        model->url() = StringExpression(modelPath);
        model->scale() = NumericExpression(3.0);
        model->autoScale() = autoScale;
        osg::ref_ptr<osg::Node> node = compileOn(true, f.get(), style);

        auto* icons = findNamed<osg::Group>(node.get(), "icons");
        ASSERT_NE(icons, nullptr);
        ASSERT_EQ(icons->getNumChildren(), 1u);
        auto* at = dynamic_cast<osg::AutoTransform*>(icons->getChild(0));
        ASSERT_NE(at, nullptr);
        EXPECT_TRUE(at->getAutoScaleToScreen());
        const osg::Vec3d where = toGeo(at->getPosition() + originOf(node.get()), true);
        EXPECT_NEAR(where.x(), 20, 1e-6);
        EXPECT_NEAR(where.y(), 30, 1e-6);
        // The quad is the image's size times the icon scale, in pixels.
        const osg::BoundingBox bb = at->getChild(0)->asGeode()->getDrawable(0)->getBoundingBox();
        EXPECT_FLOAT_EQ(bb.xMax() - bb.xMin(), 16.0f);
        EXPECT_FLOAT_EQ(bb.yMax() - bb.yMin(), 8.0f);

        auto* models = findNamed<osg::Group>(node.get(), "models");
        ASSERT_NE(models, nullptr);
        ASSERT_EQ(models->getNumChildren(), 1u);
        // The kind of node depends on the flag: a fixed scale is written into a plain matrix,
        // whereas scaling to the screen needs a transform that is worked out anew for each view.
        if (autoScale) {
            auto* mat = dynamic_cast<osg::AutoTransform*>(models->getChild(0));
            ASSERT_NE(mat, nullptr);
            EXPECT_TRUE(mat->getAutoScaleToScreen());
        } else {
            auto* mt = dynamic_cast<osg::MatrixTransform*>(models->getChild(0));
            ASSERT_NE(mt, nullptr);
            EXPECT_NEAR(mt->getMatrix().getScale().x(), 3.0, 1e-6);
        }
    }
}

TEST(GeometryCompiler, NothingToDrawGivesAnEmptyGroup)
{
    GeometryCompiler compiler(GeometryCompilerOptions(), session(true).get());
    FeatureList none;
    osg::ref_ptr<osg::Node> node = compiler.compile(none, Style(), FilterContext());
    // Callers get a group even for an empty list, so they can add the result to a scene without
    // testing for null.
    ASSERT_TRUE(node.valid());
    EXPECT_EQ(node->asGroup()->getNumChildren(), 0u);

    // A polygon of two points and a feature without geometry are skipped.
    osg::ref_ptr<Polygon> poly = new Polygon();
    poly->push_back(osg::Vec3d(0, 0, 0));
    poly->push_back(osg::Vec3d(1, 0, 0));
    FeatureList bad{new Feature(poly.get(), wgs84()), new Feature(nullptr, wgs84())};
    Style style;
    // The symbol asks for a fill, so an empty result is due to the features and not to a style
    // that draws nothing. Neither bad feature may leave so much as an empty child behind.
    style.getOrCreate<PolygonSymbol>();
    node = compiler.compile(bad, style, FilterContext());
    ASSERT_TRUE(node.valid());
    EXPECT_EQ(node->asGroup()->getNumChildren(), 0u);
}

TEST(GeometryCompiler, WithoutASessionTheFeaturesReferenceIsUsed)
{
    // A geographic feature without a session is drawn on the globe; one
    // without any reference in plain world coordinates.
    GeometryCompiler compiler;
    Style style;
    style.getOrCreate<LineSymbol>()->tessellation() = 2;
    // The line runs up a meridian, which is itself a great circle, so its middle lies at latitude
    // 5. That toGeo() can read it as a globe position shows that earth-centred coordinates were
    // chosen.
    osg::ref_ptr<osg::Node> node = compiler.compile(lineFeature({{0, 0, 0}, {0, 10, 0}}).get(), style, FilterContext());
    auto* geode = findNamed<osg::Geode>(node.get(), "lines");
    ASSERT_NE(geode, nullptr);
    auto verts = worldVertices(geode->getDrawable(0)->asGeometry(), originOf(node.get()));
    ASSERT_EQ(verts.size(), 3u);
    EXPECT_NEAR(toGeo(verts[1], true).y(), 5.0, 1e-6);

    osg::ref_ptr<LineString> local = new LineString();
    local->push_back(osg::Vec3d(0, 0, 0));
    local->push_back(osg::Vec3d(100, 0, 0));
    // The same compiler is used again, so the globe taken from the first feature must not stick to
    // this one.
    node = compiler.compile(local.get(), nullptr, style);
    geode = findNamed<osg::Geode>(node.get(), "lines");
    ASSERT_NE(geode, nullptr);
    verts = worldVertices(geode->getDrawable(0)->asGeometry(), originOf(node.get()));
    ASSERT_EQ(verts.size(), 3u);
    // With no reference the coordinates pass through as they are: the middle of 0 and 100 is 50.
    // The tolerance allows for vertices stored as floats.
    EXPECT_NEAR((verts[1] - osg::Vec3d(50, 0, 0)).length(), 0.0, 1e-4);
}

namespace {

// A height query that counts its questions.
class CountingGround : public TerrainResolver
{
public:
    bool getHeight(const SpatialReference*, double, double, double* msl, double* hae) const override
    {
        ++asked;
        if (msl)
            *msl = 100.0;
        if (hae)
            *hae = 100.0;
        return true;
    }
    // Mutable because getHeight() is const in the interface but has to count its calls.
    mutable int asked = 0;
};

} // namespace

TEST(GeometryCompiler, DrapedGeometryDoesNotSampleTheTerrain)
{
    // Draped geometry is projected onto the terrain as it is drawn; sampling
    // the live terrain would also race the pager when the build runs off the
    // GUI thread (a KML read).
    const struct
    {
        // The plain "terrain" row is the control: it proves that the counter does rise when
        // heights are needed, so that zero in the draped row means something.
        const char* clamping;
        bool asks;
    } cases[] = {{"terrain", true}, {"terrain-drape", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clamping);
        Style style;
        style.getOrCreate<PolygonSymbol>()->fill() = Fill(osg::Vec4(0, 1, 0, 0.5f));
        // A fill and an outline are both requested, so neither kind of geometry may ask for
        // heights when draped.
        style.getOrCreate<LineSymbol>()->stroke() = Stroke(osg::Vec4(1, 1, 1, 1));
        style.readDeclaration("altitude-clamping", c.clamping);
        CountingGround ground;
        osg::ref_ptr<osg::Node> node = compileOn(true, squareWithHole().get(), style, &ground);
        ASSERT_TRUE(node.valid());
        // Only zero or not zero is compared, since the number of questions depends on how finely
        // the shapes are split.
        EXPECT_EQ(ground.asked > 0, c.asks) << ground.asked;
    }
}

TEST(GeometryCompiler, ADrapedFillOnTheGlobeStaysOnItsSurface)
{
    // Twenty degrees across: straight triangles between its corners would
    // pass tens of kilometres below the surface, where the pick pass, which
    // draws draped fills where they lie, would lose them under the terrain.
    // Split, they keep within 100 m of it (coarser than the terrain's own
    // tiles seen from where such a fill is in view).
    osg::ref_ptr<osg::Node> node =
        compileRingOnGlobe({osg::Vec3d(100, 20, 0), osg::Vec3d(120, 20, 0), osg::Vec3d(110, 38, 0)},
                           "fill: #8080ff; stroke: #ffff00; altitude-clamping: terrain-drape;");
    auto* geode = findNamed<osg::Geode>(node.get(), "polygons");
    ASSERT_NE(geode, nullptr);
    ASSERT_EQ(geode->getNumDrawables(), 1u);
    const auto verts = worldVertices(geode->getDrawable(0)->asGeometry(), originOf(node.get()));
    ASSERT_GE(verts.size(), 3u);
    // Starts at the surface and takes only lower values, so triangles above it cannot make up for
    // one that dips.
    double lowest = 0.0;
    // A flat triangle with its corners on a curved surface is deep below it around its middle, so
    // the centroid is the place to measure.
    for (size_t i = 0; i + 2 < verts.size(); i += 3)
        lowest = std::min(lowest, toGeo((verts[i] + verts[i + 1] + verts[i + 2]) / 3.0, true).z());
    EXPECT_GT(lowest, -100.0);
}

TEST(GeometryCompiler, ASplitDrapedFillCoversItsPolygonOnceFacingUp)
{
    // The grid of each triangle is built once per point: every cell must
    // still face up with the ellipsoid's normals at its corners, and the
    // cells' map triangles must cover the polygon exactly once (no cell lost,
    // none twice), for a convex and a concave outline (small enough for their
    // great-circle edges to keep within the tolerance of straight ones).
    const struct
    {
        // The rings are counterclockwise and not closed. Their areas are 2 * 1.5 / 2 = 1.5 square
        // degrees for the triangle and 1 - 0.3 = 0.7 for the unit square with a notch of depth
        // 0.6.
        const char* name;
        std::vector<osg::Vec3d> ring;
    } cases[] = {
        {"triangle on the equator, 2 degrees", {{100, 0, 0}, {102, 0, 0}, {101, 1.5, 0}}},
        {"concave, 1 degree", {{110, 30, 0}, {111, 30, 0}, {111, 31, 0}, {110.5, 30.4, 0}, {110, 31, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double area = 0.0;
        for (size_t i = 0; i < c.ring.size(); ++i) {
            const osg::Vec3d& a = c.ring[i];
            // The remainder brings the last point back to the first, supplying the closing edge
            // that the ring leaves out.
            const osg::Vec3d& b = c.ring[(i + 1) % c.ring.size()];
            area += 0.5 * (a.x() * b.y() - b.x() * a.y());
        }
        osg::ref_ptr<osg::Node> node = compileRingOnGlobe(c.ring, "fill: #8080ff; altitude-clamping: terrain-drape;");
        auto* geode = findNamed<osg::Geode>(node.get(), "polygons");
        ASSERT_NE(geode, nullptr);
        const osg::Geometry* g = geode->getDrawable(0)->asGeometry();
        const auto verts = worldVertices(g, originOf(node.get()));
        const auto* normals = dynamic_cast<const osg::Vec3Array*>(g->getNormalArray());
        const auto* tex = dynamic_cast<const osg::Vec2Array*>(g->getTexCoordArray(0));
        ASSERT_TRUE(normals && tex);
        // Normals and texture coordinates are read with the vertex's index below, so the arrays
        // must be equally long.
        ASSERT_EQ(normals->size(), verts.size());
        ASSERT_EQ(tex->size(), verts.size());
        ASSERT_GT(verts.size(), 300u); // split, not the polygon's own triangles
        osg::EllipsoidModel em;
        double worstNormal = 0.0, covered = 0.0;
        int facingDown = 0;
        for (size_t i = 0; i + 2 < verts.size(); i += 3) {
            for (size_t k = i; k < i + 3; ++k) {
                const osg::Vec3d up = em.computeLocalUpVector(verts[k].x(), verts[k].y(), verts[k].z());
                // For two unit vectors the length of the difference is nearly the angle between
                // them in radians, so the limit of 1e-4 is about 0.006 degrees.
                worstNormal = std::max(worstNormal, (osg::Vec3d((*normals)[k]) - up).length());
            }
            const osg::Vec3d mid = (verts[i] + verts[i + 1] + verts[i + 2]) / 3.0;
            // The cross product gives the side the triangle faces. Zero counts as failure too, so
            // a cell collapsed to a line or a point is caught.
            if (((verts[i + 1] - verts[i]) ^ (verts[i + 2] - verts[i])) *
                    em.computeLocalUpVector(mid.x(), mid.y(), mid.z()) <=
                0.0)
                ++facingDown;
            const osg::Vec2d a((*tex)[i]), b((*tex)[i + 1]), t((*tex)[i + 2]);
            // The area is signed here, unlike in the hole test: a flipped cell is subtracted, a
            // lost one is absent and a doubled one counts twice. Each of these moves the sum away
            // from the polygon's area. It works because the texture coordinates are map positions
            // in degrees; a constant offset would cancel out.
            covered += 0.5 * ((b.x() - a.x()) * (t.y() - a.y()) - (t.x() - a.x()) * (b.y() - a.y()));
        }
        EXPECT_LT(worstNormal, 1e-4);
        EXPECT_EQ(facingDown, 0);
        EXPECT_NEAR(covered, area, 1e-3 * area);
    }
}

TEST(GeometryCompiler, ALineClampedToTheGlobeFollowsItsCurve)
{
    // 101E 24N to 120E 46N in five pieces, as the drawing tool asks: chords of
    // 560 km pass about 6 km under the surface the line is clamped to.
    // Clamped, no piece is longer than a tenth of a degree.
    const struct
    {
        // Five pieces have 6 vertices, so a limit of 6 means that nothing was split further. A
        // lowest value of -1.0e7 is below anything possible and switches that check off.
        const char* name;
        const char* css;
        bool globe;
        double lowest; // the lowest chord middle, metres
        size_t atMost; // vertices
    } cases[] = {
        {"clamped on the globe", "altitude-clamping: terrain-gpu;", true, -5.0, 1000},
        {"clamped, map technique", "altitude-clamping: terrain;", true, -5.0, 1000},
        {"absolute on the globe", "altitude-clamping: none;", true, -1.0e7, 6},
        {"clamped on the flat map", "altitude-clamping: terrain-gpu;", false, -1.0e7, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config conf("style", std::string("stroke: #0f57ff; stroke-tessellation-segments: 5; ") + c.css);
        conf.add("type", "text/css");
        FlatGround ground(0.0);
        osg::ref_ptr<osg::Node> node =
            compileOn(c.globe, lineFeature({{101, 24, 0}, {120, 46, 0}}).get(), Style(conf), &ground);
        auto* geode = findNamed<osg::Geode>(node.get(), "lines");
        ASSERT_NE(geode, nullptr);
        const auto verts = worldVertices(geode->getDrawable(0)->asGeometry(), originOf(node.get()));
        // Clamping may add points, but the five pieces asked for are the minimum in every case.
        ASSERT_GE(verts.size(), 6u);
        EXPECT_LE(verts.size(), c.atMost);
        // On the flat map the surface is a plane, so a straight piece has no curve to fall below.
        if (!c.globe)
            continue;
        double lowest = 0.0;
        // A chord is deepest at its middle, by about its length squared over eight earth radii.
        // For 560 km that is 6 km; for a tenth of a degree, about 11 km, it is 2.4 m, which is
        // within the 5 m allowed.
        for (size_t i = 0; i + 1 < verts.size(); ++i)
            lowest = std::min(lowest, toGeo((verts[i] + verts[i + 1]) / 2.0, true).z());
        EXPECT_GT(lowest, c.lowest);
        // Applies to the unclamped globe case alone. It also proves that the measurement can see a
        // dip, which the clamped rows depend on.
        if (c.lowest < -1000.0) {
            EXPECT_LT(lowest, -1000.0) << "the straight chords stay as asked";
        }
    }
}

TEST(GeometryCompiler, ClampingOnTheGpuTakesTheHeightsOfTheElevationData)
{
    // A map node seen by no view has only its coarsest tiles: clamped to
    // them, a line passes under the hill that finer tiles bring. Clamped "on
    // the GPU" it takes the heights of the elevation data itself.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A smooth hill 2480 m high at 110.5 E, 35 N. The divisor 18 is 2 * 3 * 3, a spread of 3
    // degrees, so 3 degrees from the top it is still about 1500 m high. The same function fills
    // the raster and checks the result.
    const auto hill = [](double lon, double lat) {
        return 2480.0 * std::exp(-((lon - 110.5) * (lon - 110.5) + (lat - 35.0) * (lat - 35.0)) / 18.0);
    };
    const std::string dem = dir.filePath("hill.tif").toStdString();
    // The raster spans 95 to 125 E and 15 to 50 N, so the whole line lies on data with room to
    // spare.
    ASSERT_TRUE(quorvia_test::writeHeightTiff(dem, 256, 256, 95, 15, 125, 50,
                                              [&](double lon, double lat) { return float(hill(lon, lat)); }));
    Drivers::GDALOptions gdal;
    gdal.url() = URI(dem);
    osg::ref_ptr<Map> map = new Map();
    map->addLayer(new ElevationLayer(ElevationLayerOptions("hill", gdal)));
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    // This session is built on the map node and gets no resolver of its own, unlike the one in
    // compileOn(), so the heights have to come from the map.
    osg::ref_ptr<Session> s = new Session(mapNode.get());

    Config conf("style", "stroke: #0f57ff; stroke-tessellation-segments: 5; altitude-clamping: terrain-gpu;");
    conf.add("type", "text/css");
    GeometryCompiler compiler(GeometryCompilerOptions(), s.get());
    // The hill's top lies midway between these end points in longitude and latitude, so the line
    // passes close to it.
    osg::ref_ptr<Feature> f = lineFeature({{101, 24, 0}, {120, 46, 0}});
    osg::ref_ptr<osg::Node> node = compiler.compile(f.get(), Style(conf), FilterContext());
    auto* geode = findNamed<osg::Geode>(node.get(), "lines");
    ASSERT_NE(geode, nullptr);
    const auto verts = worldVertices(geode->getDrawable(0)->asGeometry(), originOf(node.get()));
    // Five pieces alone would have 6 vertices. Many more are needed for the line to follow the
    // hill between them.
    ASSERT_GT(verts.size(), 100u);
    double worst = 0.0, highest = 0.0;
    for (const osg::Vec3d& v : verts) {
        const osg::Vec3d geo = toGeo(v, true);
        // Each vertex is compared with the hill at its own position, so the result does not depend
        // on the path the line takes.
        worst = std::max(worst, std::abs(geo.z() - hill(geo.x(), geo.y())));
        highest = std::max(highest, geo.z());
    }
    // The hill rises by at most about 500 m per degree and the samples are up to 0.137 degrees
    // apart, so neighbours differ by up to about 69 m. The limit allows for roughly half a sample.
    EXPECT_LT(worst, 40.0);
    // Small errors alone would also be found on a line that stays on low ground. This shows that
    // it really climbs over the top.
    EXPECT_GT(highest, 2000.0);
}
