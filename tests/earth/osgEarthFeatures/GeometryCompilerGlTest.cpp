// Compiled features on screen: a red polygon seen from above fills the view
// centre; a stippled line leaves gaps where a solid one does not; a polygon
// draped over a hill colours the hill's slopes, on the globe and on the
// flat map.
#include <osgEarthFeatures/GeometryCompiler>

#include "FeatureLayerFixtures.h"
#include "HillFixture.h"
#include "OffscreenViewer.h"

#include <osgEarth/DrapingTechnique>

#include <osgEarth/SpatialReference>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/RenderSymbol>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Features;
using namespace osgEarth::Symbology;

namespace {

// The image size in pixels. The probe positions and the limits on lit pixels below are derived
// from it.
const int W = 200, H = 150;

// Draws one scene into a W by H image and reads pixels back from it. Callers look at ok after
// construction and call render() only when a context exists.
class Snapshot : public gl_test::OffscreenViewer
{
public:
    explicit Snapshot(osg::Node* scene) : OffscreenViewer(scene, W, H, 1000.0, 1.0e7, false) {}

    // Looks straight down at a world point from a height.
    void render(const osg::Vec3d& centre, double height)
    {
        // The eye is raised along z, which is up on the flat map only. The view runs along z, so
        // the up direction has to be another axis; y puts north at the top.
        showFrom(centre + osg::Vec3d(0, 0, height), centre, osg::Vec3d(0, 1, 0));
    }

    // Demands strong red and weak green and blue, so white does not pass, and neither does a pixel
    // half blended with black, whose red is about 128.
    bool isRed(int x, int y) const
    {
        const osg::Vec3 c = rgb(x, y);
        return c.x() > 200 / 255.f && c.y() < 60 / 255.f && c.z() < 60 / 255.f;
    }
};

// A session with a map reference but no map node: the geometry is built in Mercator metres with z
// up, as the camera in Snapshot expects.
osg::ref_ptr<Session> flatMap()
{
    osg::ref_ptr<Session> s = new Session();
    s->setMapSRS(SpatialReference::create("spherical-mercator"), false);
    return s;
}

// Gives the flat map's position of a place in degrees, at height 0, for aiming the camera.
osg::Vec3d mercatorOf(double lon, double lat)
{
    osg::Vec3d out;
    SpatialReference::create("wgs84")->transform(osg::Vec3d(lon, lat, 0),
                                                 SpatialReference::create("spherical-mercator"), out);
    return out;
}

} // namespace

TEST(GeometryCompilerGl, RedPolygonSeenFromAbove)
{
    osg::ref_ptr<Polygon> poly = new Polygon();
    for (const auto& p :
         {osg::Vec3d(-0.5, -0.5, 0), osg::Vec3d(0.5, -0.5, 0), osg::Vec3d(0.5, 0.5, 0), osg::Vec3d(-0.5, 0.5, 0)})
        poly->push_back(p);
    osg::ref_ptr<Feature> f = new Feature(poly.get(), SpatialReference::create("wgs84"));
    GeometryCompiler compiler(GeometryCompilerOptions(), flatMap().get());
    osg::ref_ptr<osg::Node> node =
        compiler.compile(f.get(), feature_test::cssStyle("fill: #ff0000; render-lighting: false;"), FilterContext());

    Snapshot shot(node.get());
    if (!shot.ok)
        GTEST_SKIP() << "no OpenGL context";
    // From 500 km the view is about 270 km wide; the polygon about 111 km.
    shot.render(mercatorOf(0, 0), 500000.0);
    // A pixel is about 270 / 200 = 1.35 km, so the polygon reaches about 41 pixels from the
    // centre. An offset of 15 pixels is well inside it, while the corner probes are 95 pixels off
    // to the side.
    EXPECT_TRUE(shot.isRed(W / 2, H / 2));
    EXPECT_TRUE(shot.isRed(W / 2 + 15, H / 2 + 15));
    EXPECT_FALSE(shot.isRed(5, 5));
    EXPECT_FALSE(shot.isRed(W - 5, H - 5));
}

TEST(GeometryCompilerGl, StippledLineLeavesGaps)
{
    // Counts along the line's row: lit is the number of red pixels and gaps the number of unlit
    // runs between them. Both stay 0 when nothing could be drawn.
    struct Result
    {
        int lit = 0;
        int gaps = 0;
    };
    // Compiles and draws a line of two degrees along the equator with the given style, then
    // measures it. The scene and its viewer are released on return, so the two calls do not affect
    // each other.
    auto draw = [](const std::string& css) {
        osg::ref_ptr<LineString> line = new LineString();
        line->push_back(osg::Vec3d(-1, 0, 0));
        line->push_back(osg::Vec3d(1, 0, 0));
        osg::ref_ptr<Feature> f = new Feature(line.get(), SpatialReference::create("wgs84"));
        GeometryCompiler compiler(GeometryCompilerOptions(), flatMap().get());
        osg::ref_ptr<osg::Node> node = compiler.compile(f.get(), feature_test::cssStyle(css), FilterContext());
        Snapshot shot(node.get());
        Result r;
        if (!shot.ok)
            return r;
        shot.render(mercatorOf(0, 0), 500000.0);
        // The row the line runs along: the one with the most red pixels.
        int bestRow = -1, bestCount = 0;
        // The strict comparison against a count starting at 0 leaves bestRow at -1 for an image
        // without red. Of equal rows the first one wins, which suits a line several pixels thick.
        for (int y = 0; y < H; ++y) {
            int n = 0;
            for (int x = 0; x < W; ++x)
                n += shot.isRed(x, y) ? 1 : 0;
            if (n > bestCount)
                bestCount = n, bestRow = y;
        }
        if (bestRow < 0)
            return r;
        // Unlit runs between lit pixels, within the line's extent.
        int first = W, last = -1;
        for (int x = 0; x < W; ++x)
            if (shot.isRed(x, bestRow))
                first = std::min(first, x), last = std::max(last, x);
        // A gap is counted at its first unlit pixel only: red, dark, dark, red gives lit 2 and
        // gaps 1. The range starts and ends on red pixels, so the background beyond the line's
        // ends is not taken for a gap.
        bool inGap = false;
        for (int x = first; x <= last; ++x) {
            const bool red = shot.isRed(x, bestRow);
            r.lit += red ? 1 : 0;
            if (!red && !inGap)
                ++r.gaps;
            inGap = !red;
        }
        return r;
    };

    const Result solid = draw("stroke: #ff0000; stroke-width: 3px; render-lighting: false;");
    if (solid.lit == 0)
        GTEST_SKIP() << "no OpenGL context";
    // The line is about 223 km long in a view about 270 km wide, so a solid one fills well over
    // half of the row.
    EXPECT_GT(solid.lit, W / 2);
    EXPECT_EQ(solid.gaps, 0);

    // 16 pixels on, 16 off at factor 2 along about 220 pixels of line.
    const Result dashed = draw("stroke: #ff0000; stroke-width: 3px; stroke-stipple: 0x00FF; "
                               "stroke-stipple-factor: 2; render-lighting: false;");
    // Pattern 0x00FF has 8 bits on and 8 off, doubled by the factor to a period of 32 pixels.
    // About half of the solid line's pixels should be lit; the limits of a quarter and three
    // quarters leave room for a period cut off at the ends.
    EXPECT_GE(dashed.gaps, 3);
    EXPECT_LT(dashed.lit, solid.lit * 3 / 4);
    EXPECT_GT(dashed.lit, solid.lit / 4);
}

TEST(GeometryCompilerGl, PolygonClampedToAHillLiesOnItsSlopes)
{
    using namespace hill_test;
    onGlobeAndFlatMap([&](HillMap& scene, HillView& view) {
        view.lookAtHill(7000.0, 35.0);
        view.settle();

        // A square of 0.02 degrees around the hill, its corners on flat ground:
        // drawn as a flat polygon it would be buried under the hill top.
        const double d = 0.01;
        // The corners run counterclockwise from the south-west at height 0, and the ring is not
        // closed by repeating the first point.
        osg::ref_ptr<Polygon> poly = new Polygon();
        for (const auto& p : {osg::Vec3d(kLon - d, kLat - d, 0), osg::Vec3d(kLon + d, kLat - d, 0),
                              osg::Vec3d(kLon + d, kLat + d, 0), osg::Vec3d(kLon - d, kLat + d, 0)})
            poly->push_back(p);
        osg::ref_ptr<Feature> f = new Feature(poly.get(), SpatialReference::create("wgs84"));
        osg::ref_ptr<Session> session = new Session(scene.mapNode.get());
        GeometryCompiler compiler(GeometryCompilerOptions(), session.get());
        osg::ref_ptr<osg::Node> node = compiler.compile(
            f.get(), feature_test::cssStyle("fill: #ff0000; altitude-clamping: terrain-drape; render-lighting: false;"),
            FilterContext());
        scene.mapNode->addChild(node.get());
        view.settle();
        // Stops here if no draping technique is in place, since the colours probed below would
        // then say nothing about draping.
        ASSERT_NE(DrapingTechnique::get(scene.mapNode.get()), nullptr);

        // A place on the ground and whether the drape should colour it; elsewhere the white
        // terrain must show. The pair at the south edge lies 0.0015 degrees to either side of it,
        // so it also catches a drape that is shifted or scaled by more than about 170 m.
        struct Probe
        {
            const char* where;
            double lon, lat;
            bool red;
        } probes[] = {
            {"hill top", kLon, kLat, true},
            {"south slope", kLon, kLat - 0.005, true},
            {"west slope", kLon - 0.006, kLat, true},
            {"east slope", kLon + 0.006, kLat - 0.002, true},
            {"just inside the south edge", kLon, kLat - d + 0.0015, true},
            {"just outside the south edge", kLon, kLat - d - 0.0015, false},
            {"outside the east edge", kLon + d + 0.003, kLat - 0.004, false},
        };
        for (const Probe& p : probes) {
            osg::Vec3 c;
            // An assertion leaves only this lambda, not the whole test. Being off screen is
            // reported separately from having the wrong colour.
            ASSERT_TRUE(view.colourOf(p.lon, p.lat, c)) << p.where << " is off screen";
            if (p.red)
                EXPECT_TRUE(isRed(c)) << p.where << ": " << c.x() << " " << c.y() << " " << c.z();
            else
                EXPECT_TRUE(isWhite(c)) << p.where << ": " << c.x() << " " << c.y() << " " << c.z();
        }
    });
}
