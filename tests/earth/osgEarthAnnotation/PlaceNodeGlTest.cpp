// A place's icon on screen: drawn at the projected position of its point,
// following it when the camera moves; a hidden place draws nothing;
// overlapping decluttered places and labels leave only the one of highest
// priority; an element made hidden through the registry draws nothing;
// icon and text stand whole on the terrain of the globe and of the flat map
// (the ground does not cut their lower halves), and a place on the globe's
// far side is not drawn through it.

#include "../osgEarth/TerrainFixtures.h"
#include "FeatureLayerFixtures.h"
#include "OffscreenViewer.h"

#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/AnnotationRegistry>
#include <osgEarthAnnotation/LabelNode>
#include <osgEarthAnnotation/PlaceNode>

#include <gtest/gtest.h>

#include <cstring>

using namespace osgEarth;
using namespace osgEarth::Annotation;

namespace {

// The pixel checks below count on this size: a point the camera looks straight at lands near (100,
// 75).
const int W = 200, H = 150;

class IconView : public gl_test::OffscreenViewer
{
public:
    explicit IconView(osg::Node* scene) : OffscreenViewer(scene, W, H, 1000.0, 1.0e8, false) {}

    osg::Vec3 pixel(int x, int y) const { return rgb(x, y); }
};

// The sampling offsets in the tests count on 16 pixels a side: an icon centred on its point
// reaches about 8 pixels each way. Callers pass the raw pointer of the returned temporary, so the
// image outlives that statement only through a reference held elsewhere.
osg::ref_ptr<osg::Image> solid(const osg::Vec4ub& colour)
{
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(16, 16, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            std::memcpy(image->data(x, y), colour.ptr(), 4);
    return image;
}

// Bounds on all three channels keep the colour tests apart: a white text pixel is strong in red
// too, but its green and blue rule it out here.
bool isRed(const osg::Vec3& c)
{
    return c.x() > 0.8f && c.y() < 0.2f && c.z() < 0.2f;
}

bool isGreen(const osg::Vec3& c)
{
    return c.y() > 0.8f && c.x() < 0.2f && c.z() < 0.2f;
}

// The bound is lower than the 0.8 of the other two tests, so glyph edges blended with the
// background still count. A pure red icon pixel cannot, having no green or blue.
bool isWhite(const osg::Vec3& c)
{
    return c.x() > 0.6f && c.y() > 0.6f && c.z() > 0.6f;
}

// Looks straight down at a point from 300 km: about a kilometre a pixel.
struct TopView
{
    explicit TopView(osg::Node* scene, const GeoPoint& at) : view(scene)
    {
        at.toWorld(target);
        // Lengthening the point's own vector moves the eye out along the line from the globe's
        // centre, so the view looks straight down and the point falls in the middle of the
        // picture.
        eye = target + target * (300000.0 / target.length());
        redraw();
    }
    void redraw() { view.showFrom(eye, target, osg::Vec3d(0, 0, 1)); }
    osg::Vec2 project(const GeoPoint& p) const
    {
        osg::Vec3d world;
        p.toWorld(world);
        return view.project(world);
    }
    // A dx other than zero samples beside the point, for the part of an icon that a neighbour does
    // not cover.
    osg::Vec3 pixel(const osg::Vec2& at, float dx = 0.0f) const { return view.pixel(int(at.x() + dx), int(at.y())); }

    IconView view;
    osg::Vec3d target, eye;
};

} // namespace

// The expected pixel comes from projecting the world point with the same camera that drew the
// frame, so the test holds for each camera without fixed screen coordinates.
TEST(PlaceNodeGl, IconStaysAtTheProjectedPositionAndAHiddenPlaceDrawsNothing)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    GeoPoint shownAt(wgs84, 10.0, 20.0, 0.0, ALTMODE_ABSOLUTE);
    GeoPoint hiddenAt(wgs84, 10.5, 20.0, 0.0, ALTMODE_ABSOLUTE);
    osg::ref_ptr<PlaceNode> shown = new PlaceNode(shownAt, "", Symbology::Style(), solid({255, 0, 0, 255}).get());
    osg::ref_ptr<PlaceNode> hidden = new PlaceNode(hiddenAt, "", Symbology::Style(), solid({255, 0, 0, 255}).get());
    hidden->setVisible(false);
    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->addChild(shown.get());
    root->addChild(hidden.get());

    IconView view(root.get());
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";

    osg::Vec3d target, hiddenWorld;
    ASSERT_TRUE(shownAt.toWorld(target));
    ASSERT_TRUE(hiddenAt.toWorld(hiddenWorld));
    const osg::Vec3d up(0, 0, 1);
    const osg::Vec3d out = target * (1.0 / target.length());

    // Straight above the point, then from one side with the point off centre.
    const std::pair<osg::Vec3d, osg::Vec3d> cameras[] = {
        {target + out * 300000.0, target},
        {target + out * 250000.0 + osg::Vec3d(0, 60000, 0), target + osg::Vec3d(0, 40000, 20000)},
    };
    for (const auto& [eye, centre] : cameras) {
        view.showFrom(eye, centre, up);
        const osg::Vec2 at = view.project(target);
        // A margin of 10 pixels keeps the whole icon, 8 pixels to each side, inside the picture
        // and makes the samples below valid pixels.
        ASSERT_GT(at.x(), 10);
        ASSERT_LT(at.x(), W - 10);
        ASSERT_GT(at.y(), 10);
        ASSERT_LT(at.y(), H - 10);
        EXPECT_TRUE(isRed(view.pixel(int(at.x()), int(at.y())))) << at.x() << "," << at.y();
        // The icon is 16 pixels wide: 20 pixels away the background shows.
        EXPECT_FALSE(isRed(view.pixel(int(at.x()) + 20 < W ? int(at.x()) + 20 : int(at.x()) - 20, int(at.y()))));

        const osg::Vec2 h = view.project(hiddenWorld);
        // The second camera may leave the hidden place outside the picture, where there is no
        // pixel to read.
        if (h.x() >= 0 && h.x() < W && h.y() >= 0 && h.y() < H) {
            EXPECT_FALSE(isRed(view.pixel(int(h.x()), int(h.y()))));
        }
    }
}

TEST(PlaceNodeGl, OverlappingDeclutteredPlacesShowOnlyTheHigherPriority)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    // About 9 pixels apart: the 16-pixel icons overlap.
    const GeoPoint redAt(wgs84, 10.0, 20.0, 0.0, ALTMODE_ABSOLUTE);
    // 0.085 degrees of longitude at latitude 20 is about 0.085 * 111 * 0.94 = 8.9 km, hence the 9
    // pixels.
    const GeoPoint greenAt(wgs84, 10.085, 20.0, 0.0, ALTMODE_ABSOLUTE);

    struct Case
    {
        const char* what;
        const char* redCss;
        const char* greenCss;
        bool redShown, greenShown;
    };
    // In the last case red has the lower priority but does not take part in decluttering, so it
    // stays, and green is not hidden by it either.
    const Case cases[] = {
        {"red wins", "text-priority: 10;", "text-priority: 1;", true, false},
        {"green wins", "text-priority: 1;", "text-priority: 10;", false, true},
        {"declutter off: both drawn", "text-priority: 10; icon-declutter: false;",
         "text-priority: 1; icon-declutter: false;", true, true},
        {"only the decluttered one gives way", "text-priority: 1; icon-declutter: false;", "text-priority: 10;", true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        osg::ref_ptr<osg::Group> root = new osg::Group();
        root->addChild(new PlaceNode(redAt, "", feature_test::cssStyle(c.redCss), solid({255, 0, 0, 255}).get()));
        root->addChild(new PlaceNode(greenAt, "", feature_test::cssStyle(c.greenCss), solid({0, 255, 0, 255}).get()));
        TopView top(root.get(), redAt);
        if (!top.view.ok)
            GTEST_SKIP() << "no OpenGL context";
        const osg::Vec2 red = top.project(redAt), green = top.project(greenAt);
        // Guards the samples below: under 14 pixels the icons surely overlap, and over 4 each
        // still has a side of its own. It also holds east to the right on screen.
        ASSERT_GT(green.x() - red.x(), 4.0f);
        ASSERT_LT(green.x() - red.x(), 14.0f);
        // The far sides of the icons, where they do not overlap.
        EXPECT_EQ(isRed(top.pixel(red, -6)), c.redShown);
        // With the points 9 pixels apart, red covers about -8 to 8 and green 1 to 17, counted from
        // the red point. Red is sampled at -6 and green at 15, so neither sample can show the
        // other icon.
        EXPECT_EQ(isGreen(top.pixel(green, 6)), c.greenShown);
    }
}

TEST(PlaceNodeGl, LabelGivesWayToAPlaceOfHigherPriority)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    const GeoPoint at(wgs84, 10.0, 20.0, 0.0, ALTMODE_ABSOLUTE);
    // Draws the label and a place of priority 5 at the same point and counts the white pixels of
    // the whole picture, so it does not matter where the text is laid out. The context state goes
    // out through ok because GTEST_SKIP returns without a value and cannot stand in a lambda that
    // returns int.
    auto whitePixels = [&](const char* labelCss, bool& ok) {
        osg::ref_ptr<osg::Group> root = new osg::Group();
        root->addChild(new LabelNode(at, "MMMMMM", feature_test::cssStyle(labelCss)));
        root->addChild(
            new PlaceNode(at, "", feature_test::cssStyle("text-priority: 5;"), solid({255, 0, 0, 255}).get()));
        TopView top(root.get(), at);
        ok = top.view.ok;
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                n += isWhite(top.view.pixel(x, y)) ? 1 : 0;
        return n;
    };
    bool ok = false;
    // This is the control: with decluttering off the same text must leave white pixels, so that
    // the zero expected below means the label gave way and not that text fails to draw.
    const int alwaysDrawn = whitePixels("text-size: 20; text-fill: #ffffff; text-declutter: false;", ok);
    if (!ok)
        GTEST_SKIP() << "no OpenGL context";
    EXPECT_GT(alwaysDrawn, 20);
    EXPECT_EQ(whitePixels("text-size: 20; text-fill: #ffffff; text-priority: 1;", ok), 0);
}

TEST(PlaceNodeGl, ElementHiddenThroughTheRegistryDrawsNothing)
{
    // Two red circles made from a block; the second element says "visible" false.
    auto circle = [](double lon, const char* visible) {
        // Positions are 9.6 and 10.4 degrees, about 84 km apart at latitude 20. With a radius of
        // 20 km the circles leave a gap of some 44 km, so neither can colour the other's centre.
        Config c("circle");
        Config radius("radius");
        radius.add("value", "20");
        radius.add("units", "km");
        c.add(radius);
        Config p("position");
        p.add("long", lon);
        p.add("lat", 20.0);
        p.add("alt", 0.0);
        c.add(p);
        Config style("style", "fill:#ff0000;");
        style.add("type", "text/css");
        c.add(style);
        // A null visible leaves the key out of the element altogether.
        if (visible)
            c.add("visible", visible);
        return c;
    };
    Config block("annotations");
    block.add(circle(9.6, "true"));
    block.add(circle(10.4, "false"));
    osg::Group* group = nullptr;
    ASSERT_TRUE(AnnotationRegistry::instance()->create(nullptr, block, nullptr, group));
    // The registry hands back a raw pointer; the reference taken here keeps the group alive for
    // the rest of the test.
    osg::ref_ptr<osg::Group> root = group;
    // The hidden element must still become a node, since it is shown again below through child 1.
    ASSERT_EQ(root->getNumChildren(), 2u);

    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    const GeoPoint shownAt(wgs84, 9.6, 20.0, 0.0, ALTMODE_ABSOLUTE);
    const GeoPoint hiddenAt(wgs84, 10.4, 20.0, 0.0, ALTMODE_ABSOLUTE);
    TopView top(root.get(), GeoPoint(wgs84, 10.0, 20.0, 0.0, ALTMODE_ABSOLUTE));
    if (!top.view.ok)
        GTEST_SKIP() << "no OpenGL context";
    EXPECT_TRUE(isRed(top.pixel(top.project(shownAt))));
    EXPECT_FALSE(isRed(top.pixel(top.project(hiddenAt))));
    // Shown again, it draws like its sibling.
    static_cast<AnnotationNode*>(root->getChild(1))->setVisible(true);
    // The visibility change reaches the pixels only with a new frame, drawn here from the same
    // eye.
    top.redraw();
    EXPECT_TRUE(isRed(top.pixel(top.project(hiddenAt))));
}

// The place is given a height relative to the ground, while the expected point is worked out apart
// from it at the known absolute height. Icon and text are then sampled below that point, where the
// terrain would cut them first.
TEST(PlaceNodeGl, IconAndTextStandWholeOnTheTerrainOfBothViews)
{
    const float ground = 300.0f;
    struct Case
    {
        const char* name;
        bool geocentric;
        double x, y;  // in the map's SRS
        double range; // of the eye from the point
        double tilt;  // of the view from the vertical, degrees
    };
    const Case cases[] = {
        {"globe seen from space", true, 10.0, 45.0, 2.0e7, 0.0},
        {"globe, tilted", true, 10.0, 45.0, 60000.0, 60.0},
        {"flat map from above", false, 1.0e6, 5.0e5, 60000.0, 0.0},
        {"flat map, tilted", false, 1.0e6, 5.0e5, 60000.0, 45.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        osg::ref_ptr<Map> map = terrain_test::makeMap(c.geocentric);
        // Plain blue ground passes neither isRed nor isGreen, so a red or green sample can only
        // come from the place.
        map->addImageLayer(terrain_test::makeImageLayer("blue", map->getProfile(), [](double, double) {
                               return osg::Vec4(0, 0, 1, 1);
                           }).get());
        map->addElevationLayer(
            terrain_test::makeElevationLayer("flat", map->getProfile(), [&](double, double) { return ground; }).get());
        osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
        terrain_test::pageInTowards(mapNode->getTerrainEngine(), c.x, c.y, 8);
        // Height 0 above a ground of 300 m must put the place at the absolute height used for
        // point below.
        const GeoPoint at(map->getSRS(), c.x, c.y, 0.0, ALTMODE_RELATIVE);
        osg::ref_ptr<PlaceNode> place = new PlaceNode(
            at, "MMMM", feature_test::cssStyle("text-size: 24; text-fill: #00ff00;"), solid({255, 0, 0, 255}).get());
        // The relative height needs a terrain to be measured from, and this map node supplies it.
        place->setMapNode(mapNode.get());
        osg::ref_ptr<osg::Group> root = new osg::Group();
        root->addChild(mapNode.get());
        root->addChild(place.get());

        IconView view(root.get());
        if (!view.ok)
            GTEST_SKIP() << "no OpenGL context";
        osg::Vec3d point;
        ASSERT_TRUE(GeoPoint(map->getSRS(), c.x, c.y, ground, ALTMODE_ABSOLUTE).toWorld(point));
        osg::Vec3d up = c.geocentric ? point : osg::Vec3d(0, 0, 1);
        up.normalize();
        // On the globe, taking the upward part out of the polar axis leaves a vector along the
        // ground to the north. At latitude 45 its length is only about 0.71, so the eye formula
        // divides by it.
        const osg::Vec3d north = c.geocentric ? osg::Vec3d(0, 0, 1) - up * up.z() : osg::Vec3d(0, 1, 0);
        // For a range of 60 km and a tilt of 60 degrees the eye ends up 30 km above the point and
        // about 52 km south of it.
        const double tilt = osg::DegreesToRadians(c.tilt);
        // Tilted towards the south: the eye looks north across the ground.
        const osg::Vec3d eye =
            point + (up * std::cos(tilt) - north * (1.0 / north.length()) * std::sin(tilt)) * c.range;
        // Looking straight down, the up direction would be parallel to the line of sight and fix
        // no orientation, so north takes its place.
        view.showFrom(eye, point, c.tilt > 0.0 ? up : north);
        view.settle();
        const osg::Vec2 p = view.project(point);
        ASSERT_NEAR(p.x(), W / 2, 2);
        ASSERT_NEAR(p.y(), H / 2, 2);
        // The icon is 16 pixels square about the point: its lower half shows.
        EXPECT_TRUE(isRed(view.pixel(int(p.x()), int(p.y()) + 5)));
        EXPECT_TRUE(isRed(view.pixel(int(p.x()), int(p.y()) - 5)));
        // A sample near the lower left corner, still inside the 8 pixel half width, shows that the
        // whole lower edge stands and not just its middle.
        EXPECT_TRUE(isRed(view.pixel(int(p.x()) - 5, int(p.y()) - 6)));
        // So does the lower half of the text beside it.
        int greenBelow = 0;
        for (int y = int(p.y()) - 12; y < int(p.y()); ++y)
            for (int x = int(p.x()) + 10; x < W && x < int(p.x()) + 90; ++x)
                greenBelow += isGreen(view.pixel(x, y)) ? 1 : 0;
        EXPECT_GT(greenBelow, 20);
        // Only the first case goes on: from straight above the globe, eye, centre and antipode lie
        // on one line.
        if (!c.geocentric || c.tilt > 0.0)
            continue;
        // A place on the far side of the globe is not drawn through it.
        place->setPosition(GeoPoint(map->getSRS(), c.x - 180.0, -c.y, 0.0, ALTMODE_RELATIVE));
        // The antipode of (10, 45) is (-170, -45), which projects to the same middle pixel, so red
        // there would mean the icon shows through the globe.
        view.settle();
        EXPECT_FALSE(isRed(view.pixel(int(p.x()), int(p.y()))));
    }
}
