// Draped features on screen: lines and fills projected onto a hill colour
// the terrain where they lie and nowhere else, on the globe and on the flat
// map; several draped nodes share one projection; hidden, switched off or
// removed ones vanish; a feature compiled again is drawn again.
#include <osgEarth/DrapeableNode>
#include <osgEarth/DrapingTechnique>

#include "HillFixture.h"

#include <osgEarth/SpatialReference>
#include <osgEarth/VirtualProgram>
#include <osgEarthAnnotation/FeatureNode>

#include <gtest/gtest.h>

#include <osg/Geometry>
#include <osg/Switch>

using namespace osgEarth;
using namespace osgEarth::Annotation;
using namespace osgEarth::Features;
using namespace osgEarth::Symbology;
using namespace hill_test;

namespace {

// Turns CSS text into a Style by way of a Config block: the text is the block's value, and the
// type child marks it as CSS.
Style styleOf(const std::string& css)
{
    Config conf("style", css);
    conf.add("type", "text/css");
    return Style(conf);
}

// Coordinates of the geometry are longitude and latitude in degrees. The node is not yet in the
// scene when it is returned; each test adds it below the map node itself.
osg::ref_ptr<FeatureNode> featureNode(MapNode* mapNode, Geometry* geometry, const std::string& css)
{
    osg::ref_ptr<Feature> f = new Feature(geometry, SpatialReference::create("wgs84"));
    return new FeatureNode(mapNode, f.get(), styleOf(css));
}

} // namespace

TEST(DrapingGl, DrapedLineAndFillColourTheTerrainWhereTheyLie)
{
    onGlobeAndFlatMap([&](HillMap& scene, HillView& view) {
        view.lookAtHill(4500.0, 60.0);
        // Settled before any feature exists, so draping has to be added to terrain already on
        // screen. The test of the large fill takes the opposite order.
        view.settle();

        // A line west to east over the hill top, a square on its south-east slope.
        osg::ref_ptr<LineString> line = new LineString();
        line->push_back(osg::Vec3d(kLon - 0.008, kLat, 0));
        line->push_back(osg::Vec3d(kLon + 0.008, kLat, 0));
        osg::ref_ptr<Polygon> square = new Polygon();
        // The corners run counter-clockwise from the south-west, and the first is not repeated at
        // the end.
        for (const auto& p : {osg::Vec3d(kLon + 0.002, kLat - 0.006, 0), osg::Vec3d(kLon + 0.006, kLat - 0.006, 0),
                              osg::Vec3d(kLon + 0.006, kLat - 0.002, 0), osg::Vec3d(kLon + 0.002, kLat - 0.002, 0)})
            square->push_back(p);
        osg::ref_ptr<FeatureNode> lineNode = featureNode(
            scene.mapNode.get(), line.get(),
            "stroke: #0000ff; stroke-width: 6px; altitude-clamping: terrain-drape; render-lighting: false;");
        // Asks for draping with two properties where the line uses the single value terrain-drape.
        // Both spellings have to give a draped node, which the count of two below confirms.
        osg::ref_ptr<FeatureNode> fillNode = featureNode(
            scene.mapNode.get(), square.get(),
            "fill: #00ff00; altitude-clamping: terrain; altitude-technique: drape; render-lighting: false;");
        // Shader functions of a draped node's own combine with nothing of the terrain's.
        VirtualProgram::getOrCreate(fillNode->getOrCreateStateSet())
            ->setFunction("test_unchanged", "void test_unchanged(inout vec4 color) {}\n",
                          VirtualProgram::LOCATION_FRAGMENT_COLORING, 5.0f);
        osg::ref_ptr<osg::Switch> annotations = new osg::Switch();
        // The order fixes the indices in the switch: 0 is the line and 1 the fill, which
        // setValue() relies on further down.
        annotations->addChild(lineNode.get());
        annotations->addChild(fillNode.get());
        scene.mapNode->addChild(annotations.get());
        view.settle();

        // One technique for the map node, both nodes in its one projection.
        DrapingTechnique* technique = DrapingTechnique::get(scene.mapNode.get());
        ASSERT_NE(technique, nullptr);
        EXPECT_EQ(technique->getNumNodes(), 2u);
        EXPECT_EQ(scene.mapNode->getTerrainEngine()->getNumEffects(), 1u);
        EXPECT_NE(technique->getProjectionCamera(view.camera()), nullptr);

        // Each place comes with the test its pixel has to pass. The square spans 0.002 to 0.006
        // degrees east and 0.006 to 0.002 south of the hill top, so an offset of -0.001 falls
        // between it and the line, and -0.0075 falls south of it.
        struct Probe
        {
            const char* where;
            double lon, lat;
            bool (*expected)(const osg::Vec3&);
        } probes[] = {
            {"line over the hill top", kLon, kLat, isBlue},
            {"line on the west slope", kLon - 0.005, kLat, isBlue},
            {"line on the east slope", kLon + 0.004, kLat, isBlue},
            {"between line and square", kLon + 0.004, kLat - 0.001, isWhite},
            {"south of the line", kLon - 0.003, kLat - 0.002, isWhite},
            {"square on the slope", kLon + 0.004, kLat - 0.004, isGreen},
            {"square near its corner", kLon + 0.0025, kLat - 0.0055, isGreen},
            {"south of the square", kLon + 0.004, kLat - 0.0075, isWhite},
            {"west of the square", kLon - 0.000, kLat - 0.004, isWhite},
        };
        for (const Probe& p : probes) {
            osg::Vec3 c;
            // A place that is off screen gives no usable colour. It is recorded as a failure and
            // skipped, so the remaining probes still run.
            if (!view.colourOf(p.lon, p.lat, c)) {
                ADD_FAILURE() << p.where << " is off screen";
                continue;
            }
            EXPECT_TRUE(p.expected(c)) << p.where << ": " << text(c);
        }

        // A hidden annotation leaves the terrain as it was.
        fillNode->setVisible(false);
        view.settle();
        osg::Vec3 c;
        ASSERT_TRUE(view.colourOf(kLon + 0.004, kLat - 0.004, c));
        EXPECT_TRUE(isWhite(c)) << text(c);
        // The line must survive the hiding of the fill, since both share one projection.
        ASSERT_TRUE(view.colourOf(kLon, kLat, c));
        EXPECT_TRUE(isBlue(c)) << text(c);

        // So does one that a switch above it leaves out.
        fillNode->setVisible(true);
        view.settle();
        // Green has to be back first; otherwise the white seen after the switch is turned off
        // could be left over from setVisible().
        ASSERT_TRUE(view.colourOf(kLon + 0.004, kLat - 0.004, c));
        EXPECT_TRUE(isGreen(c)) << text(c);
        annotations->setValue(1, false);
        view.settle();
        ASSERT_TRUE(view.colourOf(kLon + 0.004, kLat - 0.004, c));
        EXPECT_TRUE(isWhite(c)) << text(c);

        // Removed from the scene, the line is gone too.
        annotations->removeChild(lineNode.get());
        // lineNode still holds a reference, so the node lives on. Leaving the scene alone, without
        // being destroyed, has to end its drawing.
        view.settle();
        ASSERT_TRUE(view.colourOf(kLon, kLat, c));
        EXPECT_TRUE(isWhite(c)) << text(c);
    });
}

TEST(DrapingGl, EdgesOfALargeFillStaySharpClose)
{
    onGlobeAndFlatMap([&](HillMap& scene, HillView& view) {
        view.lookAtHill(4500.0, 60.0);
        // Two degrees square, its east edge over the hill top, made before the
        // tiles there are loaded: the view shows a few kilometres of it, and
        // the edge stays within metres.
        osg::ref_ptr<Polygon> square = new Polygon();
        for (const auto& p : {osg::Vec3d(kLon - 2, kLat - 1, 0), osg::Vec3d(kLon, kLat - 1, 0),
                              osg::Vec3d(kLon, kLat + 1, 0), osg::Vec3d(kLon - 2, kLat + 1, 0)})
            square->push_back(p);
        osg::ref_ptr<FeatureNode> node =
            featureNode(scene.mapNode.get(), square.get(), "fill: #ff0000; altitude-clamping: terrain-drape;");
        scene.mapNode->addChild(node.get());
        view.settle();
        // The probes lie 0.0005 degrees to either side of the east edge, at most about 56 m. Were
        // one projection stretched over the whole fill, two degrees of latitude or some 220 km, a
        // texture of 2048 texels would give over 100 m to each, too coarse to keep the edge
        // between the probes.
        struct Probe
        {
            double lon, lat;
            bool red;
        } probes[] = {{kLon - 0.0005, kLat, true},
                      {kLon + 0.0005, kLat, false},
                      {kLon - 0.0005, kLat - 0.004, true},
                      {kLon + 0.0005, kLat - 0.004, false}};
        for (const Probe& p : probes) {
            osg::Vec3 c;
            ASSERT_TRUE(view.colourOf(p.lon, p.lat, c)) << p.lon << "," << p.lat;
            EXPECT_TRUE(p.red ? isRed(c) : isWhite(c)) << p.lon << "," << p.lat << ": " << text(c);
        }
    });
}

TEST(DrapingGl, FlatMapSeenStraightDownThroughAnOrthographicCamera)
{
    HillMap scene = makeHillMap(false);
    HillView view(scene);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    view.useOrtho(3000.0);
    const osg::Vec3d top = worldOf(scene.mapNode.get(), kLon, kLat, 0);
    // On the flat map z is height, so the eye is 50 km straight above the point it looks at. The
    // up vector has to be y, because z would run along the line of sight.
    view.lookAt(top + osg::Vec3d(0, 0, 50000), top, osg::Vec3d(0, 1, 0));
    osg::ref_ptr<Polygon> square = new Polygon();
    for (const auto& p : {osg::Vec3d(kLon, kLat, 0), osg::Vec3d(kLon + 0.01, kLat, 0),
                          osg::Vec3d(kLon + 0.01, kLat + 0.01, 0), osg::Vec3d(kLon, kLat + 0.01, 0)})
        square->push_back(p);
    osg::ref_ptr<FeatureNode> node =
        featureNode(scene.mapNode.get(), square.get(), "fill: #0000ff; altitude-clamping: terrain-drape;");
    scene.mapNode->addChild(node.get());
    view.settle();
    // The point looked at is the south-west corner of the square, so a projection that is
    // mirrored, turned or shifted would put blue on a wrong side. The probes 0.0005 degrees off
    // the edges also catch small shifts.
    struct Probe
    {
        double lon, lat;
        bool blue;
    } probes[] = {{kLon + 0.005, kLat + 0.005, true},
                  {kLon + 0.0005, kLat + 0.0005, true},
                  {kLon - 0.0005, kLat + 0.005, false},
                  {kLon + 0.005, kLat - 0.0005, false},
                  {kLon - 0.01, kLat - 0.005, false}};
    for (const Probe& p : probes) {
        osg::Vec3 c;
        ASSERT_TRUE(view.colourOf(p.lon, p.lat, c)) << p.lon << "," << p.lat;
        EXPECT_TRUE(p.blue ? isBlue(c) : isWhite(c)) << p.lon << "," << p.lat << ": " << text(c);
    }
}

TEST(DrapingGl, WithoutAMapNodeTheSubgraphIsDrawnAsItIs)
{
    using View = gl_test::OffscreenViewer;
    osg::ref_ptr<osg::Geometry> quad =
        osg::createTexturedQuadGeometry(osg::Vec3(-1, -1, 0), osg::Vec3(2, 0, 0), osg::Vec3(0, 2, 0));
    osg::ref_ptr<osg::Vec4Array> red = new osg::Vec4Array(1);
    (*red)[0].set(1, 0, 0, 1);
    quad->setColorArray(red.get(), osg::Array::BIND_OVERALL);
    quad->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->addDrawable(quad.get());
    // No map node is given and none lies above, so there is no terrain to drape onto, and the quad
    // has to be drawn as under a plain group.
    osg::ref_ptr<DrapeableNode> drape = new DrapeableNode();
    drape->addChild(geode.get());

    View view(drape.get(), 32, 32, 1.0, 100.0, false);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    view.lookAt(osg::Vec3d(0, 0, 10), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
    // The frames also run update traversals, the point at which a draped node looks for its map
    // node, so the checks below see the state after that search.
    view.frame();
    view.frame();
    EXPECT_FALSE(drape->isDraped());
    EXPECT_TRUE(isRed(view.rgb(16, 16)));
}

TEST(DrapingGl, ThinDrapedLineKeepsItsWidthInScreenPixelsFromAfar)
{
    onGlobeAndFlatMap([&](HillMap& scene, HillView& view) {
        // A 3 km line, 3 pixels wide, seen from 150 km: a screen pixel is
        // hundreds of metres on the ground.
        osg::ref_ptr<LineString> line = new LineString();
        line->push_back(osg::Vec3d(kLon - 0.02, kLat, 0));
        line->push_back(osg::Vec3d(kLon + 0.02, kLat, 0));
        osg::ref_ptr<FeatureNode> lineNode = featureNode(
            scene.mapNode.get(), line.get(),
            "stroke: #0000ff; stroke-width: 3px; altitude-clamping: terrain-drape; render-lighting: false;");
        scene.mapNode->addChild(lineNode.get());
        view.lookAtHill(150000.0, 80.0);
        view.settle();

        const osg::Vec2d at = view.project(worldOf(scene.mapNode.get(), kLon, kLat, kHeight));
        const int x = int(at.x()), y0 = int(at.y());
        // The loop below reads the rows from y0 - 8 to y0 + 8, and this condition keeps all 17 of
        // them inside the image.
        ASSERT_TRUE(x >= 0 && x < HillView::W && y0 >= 8 && y0 < HillView::H - 8);
        int blueRows = 0;
        for (int y = y0 - 8; y <= y0 + 8; ++y) {
            const osg::Vec3 c = view.rgb(x, y);
            // Adds 1 for each row where blue exceeds both red and green by more than 0.3. That
            // includes pixels where the line is blended with white terrain: 0.6, 0.6, 1.0 counts,
            // as the difference is 0.4. A strict test for pure blue could miss a line this thin.
            blueRows += c.z() > c.x() + 0.3f && c.z() > c.y() + 0.3f;
        }
        // The nominal width is 3 pixels. Two rows allow for loss at the blended edges, and the
        // upper bound of 8 catches a line swollen by a coarse projection.
        EXPECT_GE(blueRows, 2) << "rows of the line across column " << x;
        EXPECT_LE(blueRows, 8);
    });
}

TEST(DrapingGl, LinesRoundTheGlobeLieWhereTheyAreOnTheSideItShows)
{
    // The equator and the 60th parallel north, each once round the globe:
    // their joint bounds centre deep inside the globe, under no place of its
    // own. Seen from 25000 km above the equator they lie where they are, and
    // what runs on the far side shows nowhere.
    HillMap scene = makeHillMap(true);
    HillView view(scene);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    osg::ref_ptr<MultiGeometry> rings = new MultiGeometry();
    for (double lat : {0.0, 60.0}) {
        osg::ref_ptr<LineString> ring = new LineString();
        // Gives five corners, at -180, -90, 0, 90 and 180. The first and the last are the same
        // place, which closes the ring, as a LineString does not close itself.
        for (double lon = -180.0; lon <= 180.0; lon += 90.0)
            ring->push_back(osg::Vec3d(lon, lat, 0));
        rings->add(ring.get());
    }
    // Along the parallels, not the great circles between the corners.
    osg::ref_ptr<Feature> f = new Feature(rings.get(), SpatialReference::create("wgs84"));
    // A rhumb line between corners of equal latitude keeps that latitude. A great circle between
    // two corners at 60 north and 90 degrees apart would climb to nearly 68 degrees, and the probe
    // 30 degrees east would miss it.
    f->geoInterp() = GEOINTERP_RHUMB_LINE;
    osg::ref_ptr<FeatureNode> node = new FeatureNode(
        scene.mapNode.get(), f.get(),
        styleOf("stroke: #0000ff; stroke-width: 4px; altitude-clamping: terrain-drape; render-lighting: false;"));
    scene.mapNode->addChild(node.get());

    // From 25000 km up the horizon is about 78 degrees away from the point below. The second view
    // therefore shows places, from longitude 100 to 140, that were hidden in the first, and the
    // projection has to follow the camera there.
    for (double lookLon : {0.0, 100.0}) {
        SCOPED_TRACE("looking at longitude " + std::to_string(lookLon));
        // In the globe's coordinates the origin is the centre of the earth and z points to the
        // north pole, so aiming at the origin looks straight down with north up.
        view.lookAt(worldOf(scene.mapNode.get(), lookLon, 0.0, 2.5e7), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 0, 1));
        view.settle();
        // Longitudes are relative to the one looked at, so the same table serves both views.
        struct Probe
        {
            const char* where;
            double dLon, lat;
            bool blue;
        } probes[] = {
            {"equator below", 0.0, 0.0, true},
            {"equator to the east", 40.0, 0.0, true},
            {"equator to the west", -40.0, 0.0, true},
            {"60th parallel", 0.0, 60.0, true},
            {"60th parallel east", 30.0, 60.0, true},
            {"between them", 10.0, 30.0, false},
            {"south of the equator", -10.0, -30.0, false},
        };
        for (const Probe& p : probes) {
            osg::Vec3 c;
            if (!view.colourOf(lookLon + p.dLon, p.lat, c)) {
                ADD_FAILURE() << p.where << " is off screen";
                continue;
            }
            EXPECT_EQ(isBlue(c), p.blue) << p.where << ": " << text(c);
            // Not being blue would also be true of a gap or of the sky, so these places have to
            // show bare white terrain.
            if (!p.blue) {
                EXPECT_TRUE(isWhite(c)) << p.where << ": " << text(c);
            }
        }
    }
}

TEST(DrapingGl, ADrapedFeatureCompiledAgainIsDrawnEachTime)
{
    onGlobeAndFlatMap([&](HillMap& scene, HillView& view) {
        view.lookAtHill(4500.0, 60.0);
        view.settle();
        // A drawing tool's polygon moved at each click: every compile makes
        // its draped group anew, often where the last one was freed.
        osg::ref_ptr<Polygon> square = new Polygon();
        // The polygon has no points yet when the node is made; each step below fills it in place.
        osg::ref_ptr<FeatureNode> node =
            featureNode(scene.mapNode.get(), square.get(), "fill: #0000ff; altitude-clamping: terrain-drape;");
        scene.mapNode->addChild(node.get());
        DrapingTechnique* technique = nullptr;
        for (int step = 0; step < 6; ++step) {
            SCOPED_TRACE(step);
            // Even steps span -0.006 to -0.002 degrees from the hill top and odd steps 0.002 to
            // 0.006. The two positions do not overlap, so a drawing left over from the step before
            // cannot hide under the new one.
            const double west = kLon + (step % 2 == 0 ? -0.006 : 0.002);
            Geometry* g = node->getFeature()->getGeometry();
            g->clear();
            for (const auto& p : {osg::Vec3d(west, kLat - 0.002, 0), osg::Vec3d(west + 0.004, kLat - 0.002, 0),
                                  osg::Vec3d(west + 0.004, kLat + 0.002, 0), osg::Vec3d(west, kLat + 0.002, 0)})
                g->push_back(p);
            // The points were changed inside the feature's own geometry, which the node is not
            // told of by that edit. This call is what asks for the new compile.
            node->dirty();
            view.settle();
            technique = DrapingTechnique::get(scene.mapNode.get());
            ASSERT_NE(technique, nullptr);
            // Had the group of the previous compile stayed registered, the count would grow with
            // each step.
            EXPECT_EQ(technique->getNumNodes(), 1u);
            osg::Vec3 inside, left;
            ASSERT_TRUE(view.colourOf(west + 0.002, kLat, inside));
            // Probes the middle of the other position: step 0 draws around -0.004 and looks for
            // leftovers at 0.004, step 1 the other way round.
            ASSERT_TRUE(view.colourOf(step % 2 == 0 ? kLon + 0.004 : kLon - 0.004, kLat, left));
            EXPECT_TRUE(isBlue(inside)) << text(inside);
            EXPECT_TRUE(isWhite(left)) << text(left);
        }
    });
}

TEST(DrapingGl, ADrapedOutlineLiesOverItsOwnFill)
{
    onGlobeAndFlatMap([&](HillMap& scene, HillView& view) {
        view.lookAtHill(4500.0, 60.0);
        view.settle();
        osg::ref_ptr<Polygon> square = new Polygon();
        for (const auto& p : {osg::Vec3d(kLon + 0.002, kLat - 0.006, 0), osg::Vec3d(kLon + 0.006, kLat - 0.006, 0),
                              osg::Vec3d(kLon + 0.006, kLat - 0.002, 0), osg::Vec3d(kLon + 0.002, kLat - 0.002, 0)})
            square->push_back(p);
        osg::ref_ptr<FeatureNode> node =
            featureNode(scene.mapNode.get(), square.get(),
                        "fill: #00ff00; stroke: #0000ff; stroke-width: 12px; altitude-clamping: terrain-drape;"
                        " render-lighting: false;");
        scene.mapNode->addChild(node.get());
        view.settle();
        // The outline is centred on the edge, so its inner half overlaps the fill. 0.0001 degrees
        // of latitude is about 11 m: blue just inside the edge shows the stroke on top, and green
        // in the middle shows that the fill is still drawn.
        struct Probe
        {
            const char* where;
            double lon, lat;
            bool (*accept)(const osg::Vec3&);
        } probes[] = {{"just outside the north edge", kLon + 0.004, kLat - 0.002 + 0.0001, isBlue},
                      {"just inside the north edge", kLon + 0.004, kLat - 0.002 - 0.0001, isBlue},
                      {"just inside the west edge", kLon + 0.002 + 0.0001, kLat - 0.004, isBlue},
                      {"the middle", kLon + 0.004, kLat - 0.004, isGreen}};
        for (const Probe& p : probes) {
            osg::Vec3 c;
            ASSERT_TRUE(view.colourOf(p.lon, p.lat, c)) << p.where;
            EXPECT_TRUE(p.accept(c)) << p.where << ": " << text(c);
        }
    });
}
