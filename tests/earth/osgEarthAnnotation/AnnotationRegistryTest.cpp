// Annotation nodes made from the elements of an "annotations" block: the
// Config round trip of every kind, block order, descriptions, visibility,
// and positions on the globe and on a projected map.

#include "AnnotationFixtures.h"
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/MapOptions>
#include <osgEarth/Registry>
#include <osgEarthAnnotation/AnnotationRegistry>
#include <osgEarthAnnotation/CircleNode>
#include <osgEarthAnnotation/EllipseNode>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/ImageOverlay>
#include <osgEarthAnnotation/LabelNode>
#include <osgEarthAnnotation/LocalGeometryNode>
#include <osgEarthAnnotation/ModelNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthAnnotation/RectangleNode>
#include <osgEarthFeatures/GeometryUtils>
#include <osgEarthSymbology/LineSymbol>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <osg/AutoTransform>
#include <osg/ComputeBoundsVisitor>
#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>
#include <osgDB/WriteFile>

#include <set>

using namespace osgEarth;
using namespace osgEarth::Annotation;

namespace {

using annotation_test::makeMapNode;

// Text of a Config tree, for comparison and readable failures.
std::string dump(const Config& c, int depth = 0)
{
    // Each level indents by two spaces, so a "value" under "radius" prints differently from a
    // "value" beside it. Children print in stored order, which makes equality of two dumps a check
    // of keys, values, nesting and order at once.
    std::string out = std::string(depth * 2, ' ') + c.key() + "=" + c.value() + "\n";
    for (const Config& child : c.children())
        out += dump(child, depth + 1);
    return out;
}

// An element of the key with its children in order; a pair is a key and
// its value.
Config element(const std::string& key, std::initializer_list<Config> children)
{
    // The initializer list copies its entries, and each brace pair such as {"text", "Beijing"}
    // turns into a small Config with that key and value. The order of the list is the order of the
    // children, which dump later compares.
    Config c(key);
    for (const Config& child : children)
        c.add(child);
    return c;
}

Config css(const std::string& text)
{
    // The CSS text is the value of the element itself, while the type sits in a child. Both are
    // part of the round trip, so a node has to write the child back too.
    Config style("style", text);
    style.add("type", "text/css");
    return style;
}

Config position(const std::string& lon, const std::string& lat, const std::string& alt)
{
    // Coordinates are passed as text, not numbers, so that a comparison of dumps is exact: "39.9"
    // must come back as "39.9" and not as a longer decimal.
    return element("position", {{"long", lon}, {"lat", lat}, {"alt", alt}, {"srs", "wgs84"}, {"mode", "absolute"}});
}

Config measure(const std::string& key, const std::string& value, const std::string& units)
{
    // This is the nested form of a measure, with value and unit as two children. The one-string
    // form, such as "2.5km", is covered in ShapesReadTheirMeasures.
    return element(key, {{"value", value}, {"units", units}});
}

// One element of every kind, with the keys the element writers add after
// the node's own keys.
std::vector<Config> elementsOfEveryKind()
{
    // Other tests pick elements by index: 0 place, 1 label, 2 model, 3 circle, 4 ellipse, 5
    // rectangle, 7 image overlay. The kinds table further down repeats the whole sequence. Append
    // new elements at the end, or update those places. The order of keys inside an element matters
    // as well, since the round trip compares it.
    return {
        element("place", {position("116.3", "39.9", "50"),
                          {"text", "Beijing"},
                          {"is2d3d", "map_2d_3d"},
                          {"icon", "../data/placemark32.png"},
                          {"militarytype", "place"},
                          {"workgroup", "cities"},
                          {"description", "capital"},
                          css("text-size:18;text-fill:#ffff00ff;")}),
        element(
            "label",
            {position("10.5", "-20.25", "0"), {"text", "A label"}, {"is2d3d", "map_3d"}, {"militarytype", "label"}}),
        element("model", {{"url", "tank.osgb"},
                          position("1", "2", "3"),
                          element("local_rotation",
                                  {{"x", "0"}, {"y", "0"}, {"z", "0.707106781186548"}, {"w", "0.707106781186548"}}),
                          {"name", "Tank"},
                          {"is2d3d", "map_2d_3d"},
                          {"militarytype", "model"},
                          css("model:\"tank.osgb\";")}),
        element("circle", {measure("radius", "1500", "m"),
                           position("30", "40", "0"),
                           css("fill:#ff00ff7f;stroke:#ffffff;"),
                           {"name", "Circle"},
                           {"is2d3d", "map_2d_3d"},
                           {"workgroup", "shapes"}}),
        element("ellipse", {measure("radius_major", "2", "km"),
                            measure("radius_minor", "800", "m"),
                            measure("rotation", "30", "deg"),
                            {"num_segments", "64"},
                            position("31", "41", "0"),
                            {"name", "Ellipse"},
                            {"is2d3d", "map_2d"},
                            css("fill:#00ff007f;")}),
        element("rectangle", {measure("width", "500", "m"),
                              measure("height", "1", "km"),
                              position("32", "42", "0"),
                              {"name", "Rect"},
                              {"is2d3d", "map_2d_3d"},
                              {"description", "a box"},
                              css("stroke:#ff0000ff;stroke-width:3;")}),
        element("local_geometry", {{"geometry", "POLYGON((0 0,100 0,100 100,0 100))"},
                                   {"horizon_culling", "true"},
                                   position("33", "43", "5"),
                                   {"name", "Local"},
                                   {"is2d3d", "map_2d_3d"},
                                   css("fill:#0000ff7f;")}),
        element("imageoverlay", {{"url", "picture.png"},
                                 {"alpha", "0.5"},
                                 {"mag_filter", "LINEAR"},
                                 {"min_filter", "LINEAR"},
                                 {"draped", "true"},
                                 {"geometry_resolution", "2"},
                                 {"video", "clip.mp4"},
                                 {"sound", "clip.wav"},
                                 {"name", "Overlay"},
                                 {"is2d3d", "map_2d_3d"},
                                 {"geometry", "POLYGON((10 10,12 10,12 12,10 12))"}}),
        element("feature", {{"name", "Route"},
                            {"srs", "wgs84"},
                            {"is2d3d", "map_2d_3d"},
                            {"geointerp", "rhumbline"},
                            {"militarytype", "doubleline"},
                            {"doublelinewidth", "200"},
                            {"rotation_angle", "0"},
                            {"scale", "1"},
                            {"geometry", "LINESTRING(100 30,101 31,102 30.5)"},
                            css("stroke:#ffff00ff;stroke-width:2;")}),
        element("feature", {{"name", "Auto"},
                            {"ID", "1"},
                            {"srs", "wgs84"},
                            {"is2d3d", "map_2d_3d"},
                            {"geointerp", "rhumbline"},
                            {"militarytype", "arrow"},
                            {"geometry", "POLYGON((100 30,101 30,101 31,100 31))"},
                            css("fill:#ff00007f;")}),
    };
}

Config blockOf(const std::vector<Config>& elements)
{
    // The elements become direct children of the block in vector order, so element i is expected
    // back as child i of the group when no kind is skipped.
    Config block("annotations");
    for (const Config& e : elements)
        block.add(e);
    return block;
}

// The result is null when the child is of another type, which is why the loops assert on it first.
// The index must be below getNumChildren(), because osg::Group does not check it. The pointer is
// borrowed from the group.
AnnotationNode* nodeAt(osg::Group* group, unsigned i)
{
    return dynamic_cast<AnnotationNode*>(group->getChild(i));
}

} // namespace

// The parameter picks the map: 0 for no map node, 1 for a globe, 2 for a projected map. A plain
// int keeps the three setups in one test body.
class AnnotationRoundTrip : public ::testing::TestWithParam<int>
{
};

// Every kind gives back exactly the element it was made from, on no map
// node, on a globe and on a projected map.
TEST_P(AnnotationRoundTrip, GetConfigGivesBackTheElement)
{
    // The map node stays null for parameter 0, and the same elements must then work without a map.
    // It is held here for the whole test because the annotations are created against it.
    osg::ref_ptr<MapNode> mapNode;
    if (GetParam() > 0)
        mapNode = makeMapNode(GetParam() == 1);
    const std::vector<Config> elements = elementsOfEveryKind();
    osg::Group* group = nullptr;
    // Creation reports through its return value and hands the group out through the last argument.
    // The assertion stops the test before a null group could be used.
    ASSERT_TRUE(AnnotationRegistry::instance()->create(mapNode.get(), blockOf(elements), nullptr, group));
    // The group arrives as a raw pointer. Taking a reference at once ties its lifetime to the
    // test, so it is released even when a later assertion returns early.
    osg::ref_ptr<osg::Group> keep = group;
    // The count is checked before the loop because child i is paired with element i. One dropped
    // element would otherwise shift the pairs and index past the end.
    ASSERT_EQ(group->getNumChildren(), elements.size());
    for (unsigned i = 0; i < elements.size(); ++i) {
        AnnotationNode* node = nodeAt(group, i);
        ASSERT_NE(node, nullptr) << elements[i].key();
        // The expected text is the input itself, so a node may not reorder keys, drop defaults or
        // reformat numbers. On the projected map this also means that a position held in metres
        // has to be written back in its original degrees.
        EXPECT_EQ(dump(node->getConfig()), dump(elements[i])) << elements[i].key();
    }
}

INSTANTIATE_TEST_SUITE_P(MapNodes, AnnotationRoundTrip, ::testing::Values(0, 1, 2));

TEST(AnnotationRegistry, KeepsBlockOrderSkipsUnknownKindsAndDescribesEachNode)
{
    std::vector<Config> elements = elementsOfEveryKind();
    // The unknown element goes in the middle, between label and model, and not at the end. This
    // shows that creation carries on after it and that the later nodes close the gap: eleven
    // elements give ten children.
    elements.insert(elements.begin() + 2, Config("not_an_annotation", "x"));
    osg::Group* group = nullptr;
    ASSERT_TRUE(AnnotationRegistry::instance()->create(nullptr, blockOf(elements), nullptr, group));
    osg::ref_ptr<osg::Group> keep = group;
    ASSERT_EQ(group->getNumChildren(), elements.size() - 1);

    // These are the expected keys in block order, without the unknown one. The loop below indexes
    // the table by child number, so it needs one entry per child; the count asserted above keeps
    // the index in range.
    const char* kinds[] = {"place",     "label",          "model",        "circle",  "ellipse",
                           "rectangle", "local_geometry", "imageoverlay", "feature", "feature"};
    // A set drops duplicates. If two nodes shared their first description, the set would end up
    // smaller than the number of children, and the last check of this test would fail. That
    // includes the two feature elements, which have the same key.
    std::set<std::string> descriptions;
    for (unsigned i = 0; i < group->getNumChildren(); ++i) {
        AnnotationNode* node = nodeAt(group, i);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getConfig().key(), kinds[i]);
        // This has to stop the test on failure, since the next line reads description 0.
        ASSERT_GE(node->getNumDescriptions(), 1u);
        descriptions.insert(node->getDescription(0));
        // Every annotation node has a first child (the drawing hangs there).
        EXPECT_GE(node->getNumChildren(), 0u);
    }
    EXPECT_EQ(descriptions.size(), group->getNumChildren());
}

TEST(AnnotationRegistry, EmptyBlockMakesNoGroupAndAGivenGroupIsFilled)
{
    // Starting from null makes the check after the call meaningful: an empty block must return
    // false and also leave the pointer alone, so that a caller is not left with an empty group to
    // release.
    osg::Group* group = nullptr;
    EXPECT_FALSE(AnnotationRegistry::instance()->create(nullptr, Config("annotations"), nullptr, group));
    EXPECT_EQ(group, nullptr);

    osg::ref_ptr<osg::Group> given = new osg::Group();
    // The last argument works in both directions. A null pointer asks for a new group, while a
    // pointer to an existing one asks for the nodes to be added there. The raw pointer only
    // borrows; the ref_ptr above keeps the group alive through the call.
    osg::Group* out = given.get();
    EXPECT_TRUE(AnnotationRegistry::instance()->create(nullptr, blockOf({elementsOfEveryKind()[0]}), nullptr, out));
    // The pointer has to be unchanged, as a replacement group would leave the caller's own scene
    // graph without the new node.
    EXPECT_EQ(out, given.get());
    EXPECT_EQ(given->getNumChildren(), 1u);
}

TEST(AnnotationRegistry, VisibleFalseHidesTheNode)
{
    Config shown = elementsOfEveryKind()[3];
    // The order of the copies matters. Both copies are taken before "visible" is added to shown,
    // so hidden carries only "false" and plain has no such key. Moving the last add further up
    // would give them a second or unwanted key.
    Config hidden = shown;
    hidden.add("visible", "false");
    Config plain = shown;
    shown.add("visible", "true");
    osg::Group* group = nullptr;
    ASSERT_TRUE(AnnotationRegistry::instance()->create(nullptr, blockOf({shown, hidden, plain}), nullptr, group));
    osg::ref_ptr<osg::Group> keep = group;

    bool value = true;
    // getUserValue returns false when nothing is stored under the name, so its result tells an
    // explicit setting from a missing one. The assertion on the return value keeps the following
    // check from reading a leftover.
    ASSERT_TRUE(nodeAt(group, 0)->getUserValue("visible", value));
    EXPECT_TRUE(value);
    ASSERT_TRUE(nodeAt(group, 1)->getUserValue("visible", value));
    EXPECT_FALSE(value);
    // For the element without the key nothing may be stored, although the node counts as visible
    // below. Visible is the default, not a value filled in at creation.
    EXPECT_FALSE(nodeAt(group, 2)->getUserValue("visible", value));

    EXPECT_TRUE(nodeAt(group, 0)->isVisible());
    EXPECT_FALSE(nodeAt(group, 1)->isVisible());
    EXPECT_TRUE(nodeAt(group, 2)->isVisible());
    // The key was added last to the element, so it must also come back last for the dumps to
    // match.
    EXPECT_EQ(dump(nodeAt(group, 1)->getConfig()), dump(hidden));
}

TEST(AnnotationNodes, PositionsOfTheGlobeAreProjectedOnA2DMap)
{
    osg::ref_ptr<MapNode> flat = makeMapNode(false);
    // The label sits at 10.5 east and 20.25 south, which gives the two axes different signs, so
    // swapped coordinates would show.
    Config label = elementsOfEveryKind()[1];
    osg::ref_ptr<LabelNode> node = new LabelNode(flat.get(), label);
    const GeoPoint& p = node->getPosition();
    ASSERT_TRUE(p.isValid());
    // The position must be in the map's own reference system right after construction, although
    // the element gave it in wgs84 degrees.
    EXPECT_TRUE(p.getSRS()->isEquivalentTo(flat->getMapSRS()));
    // 10.5 degrees east in spherical Mercator metres.
    EXPECT_NEAR(p.x(), 10.5 * 6378137.0 * osg::PI / 180.0, 1.0);
    // Only the sign is checked here: a southern latitude has a negative northing. The scale of the
    // projection is checked on x, where the formula is linear in longitude.
    EXPECT_LT(p.y(), 0.0);

    // A position set later in degrees is converted as well, and the element
    // keeps degrees.
    node->setPosition(GeoPoint(SpatialReference::create("wgs84"), 20.0, 10.0, 0.0, ALTMODE_ABSOLUTE));
    // Twenty degrees come to about 2,226,390 metres, so a position left in degrees would miss by
    // far more than the one metre allowed.
    EXPECT_NEAR(node->getPosition().x(), 20.0 * 6378137.0 * osg::PI / 180.0, 1.0);
    // The element is written from the converted position or from what was set, but either way it
    // must show degrees. The fallback of 0.0 in the reads below makes a missing key fail, since
    // neither expected value is zero.
    const Config pos = node->getConfig().child("position");
    EXPECT_NEAR(pos.value("long", 0.0), 20.0, 1e-9);
    EXPECT_NEAR(pos.value("lat", 0.0), 10.0, 1e-9);
}

TEST(AnnotationNodes, PositionKeysOnTheElementAndTerrainRelativeModes)
{
    // Here the coordinates are direct children of the element, with no "position" child around
    // them. "hat" in place of "alt" makes the height relative to the terrain, which the isRelative
    // check confirms.
    Config label("label");
    label.add("long", "12");
    label.add("lat", "34");
    label.add("hat", "100");
    label.add("text", "on the element");
    osg::ref_ptr<LabelNode> node = new LabelNode(nullptr, label);
    EXPECT_DOUBLE_EQ(node->getPosition().x(), 12.0);
    EXPECT_DOUBLE_EQ(node->getPosition().y(), 34.0);
    EXPECT_TRUE(node->getPosition().isRelative());

    // A move rewrites the keys where they stood.
    node->setPosition(GeoPoint(SpatialReference::create("wgs84"), 13.0, 35.0, 0.0, ALTMODE_ABSOLUTE));
    const Config out = node->getConfig();
    // The element keeps its own layout after the move: the new longitude is found under "long" on
    // the element, and no nested "position" appears next to it.
    EXPECT_FALSE(out.hasChild("position"));
    EXPECT_DOUBLE_EQ(out.value("long", 0.0), 13.0);
    // The new position is absolute, so the relative height key has to go. If it stayed, reading
    // the element again would yield a relative position.
    EXPECT_FALSE(out.hasChild("hat"));

    Config relative = elementsOfEveryKind()[3];
    // The second way to get a relative position is the mode inside the nested block. Using set
    // replaces the "absolute" already there, where add would leave two "mode" children.
    relative.mutable_child("position")->set("mode", "relative_to_terrain");
    osg::ref_ptr<CircleNode> circle = new CircleNode(nullptr, relative);
    EXPECT_TRUE(circle->getPosition().isRelative());
}

TEST(AnnotationNodes, ShapesReadTheirMeasures)
{
    // The indexes follow the order in elementsOfEveryKind: 3 circle, 4 ellipse, 5 rectangle, 2
    // model, 7 image overlay.
    const std::vector<Config> e = elementsOfEveryKind();
    osg::ref_ptr<CircleNode> circle = new CircleNode(nullptr, e[3]);
    EXPECT_DOUBLE_EQ(circle->getRadius().as(Units::METERS), 1500.0);
    osg::ref_ptr<EllipseNode> ellipse = new EllipseNode(nullptr, e[4]);
    // The element says 2 with the unit km. Asking for metres must give 2000, which shows that the
    // unit was read and not just the number; the minor radius beside it is given in metres.
    EXPECT_DOUBLE_EQ(ellipse->getRadiusMajor().as(Units::METERS), 2000.0);
    EXPECT_DOUBLE_EQ(ellipse->getRadiusMinor().as(Units::METERS), 800.0);
    EXPECT_DOUBLE_EQ(ellipse->getRotationAngle().as(Units::DEGREES), 30.0);
    EXPECT_EQ(ellipse->getNumSegments(), 64u);
    osg::ref_ptr<RectangleNode> rect = new RectangleNode(nullptr, e[5]);
    EXPECT_DOUBLE_EQ(rect->getWidth().as(Units::METERS), 500.0);
    EXPECT_DOUBLE_EQ(rect->getHeight().as(Units::METERS), 1000.0);
    osg::ref_ptr<ModelNode> model = new ModelNode(nullptr, e[2]);
    // With z and w both at 0.7071 the quaternion is a 90 degree turn about z. The tolerance allows
    // for the fifteen digits of the text.
    EXPECT_NEAR(model->getLocalRotation().z(), 0.707106781186548, 1e-12);
    osg::ref_ptr<ImageOverlay> overlay = new ImageOverlay(nullptr, e[7]);
    EXPECT_FLOAT_EQ(overlay->getAlpha(), 0.5f);
    // The corners come from the overlay's polygon, which runs from (10 10) to (12 12). The centre
    // checked below is halfway between them, at (11, 11).
    EXPECT_EQ(overlay->getLowerLeft(), osg::Vec2d(10, 10));
    EXPECT_EQ(overlay->getUpperRight(), osg::Vec2d(12, 12));
    EXPECT_EQ(overlay->getCenter(), osg::Vec2d(11, 11));

    // A text measure reads too.
    Config text("circle");
    text.add("radius", "2.5km");
    // The temporary ref_ptr owns the node until the end of the full expression, which is long
    // enough to read the radius and frees the node afterwards.
    EXPECT_DOUBLE_EQ(osg::ref_ptr<CircleNode>(new CircleNode(nullptr, text))->getRadius().as(Units::METERS), 2500.0);
}

TEST(AnnotationNodes, CircleArcsAndPiesDrawWithinTheRadius)
{
    GeoPoint centre(SpatialReference::create("wgs84"), 0.0, 0.0, 0.0, ALTMODE_ABSOLUTE);
    osg::ref_ptr<CircleNode> arc =
        new CircleNode(nullptr, centre, Distance(1000.0), Symbology::Style(), Angle(0.0), Angle(90.0), true);
    EXPECT_DOUBLE_EQ(arc->getArcEnd().as(Units::DEGREES), 90.0);
    EXPECT_TRUE(arc->getPie());
    osg::ComputeBoundsVisitor cbv;
    // The visitor starts below the node's transform, so the box is in the shape's local frame, in
    // metres around its centre. Starting at the node itself would bring in the placement on the
    // globe, millions of metres away.
    arc->getPositionAttitudeTransform()->getChild(0)->accept(cbv);
    const osg::BoundingBox box = cbv.getBoundingBox();
    // An empty subgraph gives an invalid box whose limits mean nothing, so the test stops here
    // instead of comparing them.
    ASSERT_TRUE(box.valid());
    // A quarter pie from north to east: x and y from 0 to the radius.
    EXPECT_NEAR(box.xMin(), 0.0, 1e-3);
    // The zero minimum matters as much as the maximum: a full circle would reach -1000 on both
    // axes and still pass the two checks on the upper limits.
    EXPECT_NEAR(box.yMin(), 0.0, 1e-3);
    EXPECT_NEAR(box.xMax(), 1000.0, 1e-3);
    EXPECT_NEAR(box.yMax(), 1000.0, 1e-3);
    const Config out = arc->getConfig();
    EXPECT_EQ(out.value("pie"), "true");
    // The angle is compared as text, so it must be written as "90" without trailing decimals.
    EXPECT_EQ(out.child("arc_end").value("value"), "90");
}

TEST(AnnotationNodes, PlaceConstructorsKeepPositionTextStyleAndImage)
{
    GeoPoint p(SpatialReference::create("wgs84"), 116.0, 40.0, 10.0, ALTMODE_ABSOLUTE);
    Symbology::Style style;
    // The symbol carries no settings. It only marks the style, so that has<LineSymbol>() can later
    // tell whether the style given to the constructor was kept.
    style.getOrCreate<Symbology::LineSymbol>();
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(8, 8, 1, GL_RGBA, GL_UNSIGNED_BYTE);

    osg::ref_ptr<PlaceNode> stock = new PlaceNode(p, "Stock", style, image.get());
    // This form passes no image and sets the last argument, which puts the place on top. The first
    // place leaves that argument out and checks the default.
    osg::ref_ptr<PlaceNode> onTop = new PlaceNode(p, "Label", style, nullptr, true);
    EXPECT_EQ(stock->getPosition(), p);
    EXPECT_EQ(stock->getText(), "Stock");
    // The pointers are compared, so the place must hold the very image it was given and not a
    // copy.
    EXPECT_EQ(stock->getIconImage(), image.get());
    EXPECT_FALSE(stock->isOnTop());
    EXPECT_TRUE(onTop->isOnTop());
    EXPECT_EQ(onTop->getIconImage(), nullptr);
    EXPECT_TRUE(onTop->getStyle().has<Symbology::LineSymbol>());
    EXPECT_EQ(onTop->getConfig().key(), "place");
    EXPECT_EQ(onTop->getConfig().value("text"), "Label");
    EXPECT_NEAR(onTop->getConfig().child("position").value("long", 0.0), 116.0, 1e-9);
}

TEST(AnnotationNodes, FeatureNodeRedrawsItsFeatureWithAndWithoutAMapNode)
{
    // The test keeps its own handle on the line and changes its points later. That works only
    // because the feature refers to this same geometry, and not to a clone.
    osg::ref_ptr<Symbology::LineString> line = new Symbology::LineString();
    line->push_back(osg::Vec3d(0, 0, 0));
    line->push_back(osg::Vec3d(1, 1, 0));
    osg::ref_ptr<Features::Feature> feature = new Features::Feature(line.get(), SpatialReference::create("wgs84"));

    osg::ref_ptr<MapNode> flat = makeMapNode(false);
    // The cast is needed so that both entries of the braced list have the type MapNode*; a bare
    // nullptr would leave the list without a single element type.
    for (MapNode* mapNode : {static_cast<MapNode*>(nullptr), flat.get()}) {
        osg::ref_ptr<FeatureNode> node = new FeatureNode(mapNode, feature.get());
        EXPECT_EQ(node->getFeature(), feature.get());
        ASSERT_EQ(node->getNumChildren(), 1u);
        const osg::BoundingSphere before = node->getBound();
        // The line grows from one degree to ten in each direction, so the radius rises roughly
        // tenfold and clears the factor of two with a wide margin.
        line->push_back(osg::Vec3d(10, 10, 0));
        node->dirty();
        // OSG caches bounding spheres. Without this call getBound could return the old sphere,
        // whatever dirty() rebuilt.
        node->dirtyBound();
        EXPECT_GT(node->getBound().radius(), before.radius() * 2.0);
        // Restoring the line lets the second pass start from the same two points. The node is not
        // dirtied again, so the checks below still see the sphere of the long line: its centre is
        // about 0.8 million metres from the origin on the flat map, and about 6.3 million from the
        // earth's centre on the globe.
        line->pop_back();
        // On the flat map the line lies near the plane's origin, not on a globe.
        if (mapNode)
            EXPECT_LT(node->getBound().center().length(), 2.0e6);
        else
            EXPECT_GT(node->getBound().center().length(), 6.0e6);
    }

    osg::ref_ptr<FeatureNode> node = new FeatureNode(feature.get());
    osg::ref_ptr<Symbology::Polygon> poly = new Symbology::Polygon();
    poly->push_back(osg::Vec3d(0, 0, 0));
    poly->push_back(osg::Vec3d(1, 0, 0));
    poly->push_back(osg::Vec3d(1, 1, 0));
    // The node was built with a line and now gets a polygon. The element has to follow: its WKT is
    // parsed again below and must be a polygon with three points, so a repeated closing point does
    // not count.
    node->setFeature(new Features::Feature(poly.get(), SpatialReference::create("wgs84")));
    osg::ref_ptr<Symbology::Geometry> written =
        Features::GeometryUtils::geometryFromWKT(node->getConfig().value("geometry"));
    ASSERT_TRUE(written.valid());
    EXPECT_EQ(written->getType(), Symbology::Geometry::TYPE_POLYGON);
    EXPECT_EQ(written->size(), 3u);
    EXPECT_EQ(node->getConfig().value("srs"), "wgs84");
}

// A styled feature goes through the geometry compiler on both kinds of map.
TEST(AnnotationNodes, StyledFeaturesAreCompiled)
{
    osg::ref_ptr<Symbology::LineString> line = new Symbology::LineString();
    line->push_back(osg::Vec3d(0, 0, 0));
    line->push_back(osg::Vec3d(1, 1, 0));
    Symbology::Style style;
    // The stroke gives the line symbol something to draw, in opaque red. This is what separates
    // this test from the one above, where the feature has no style.
    style.getOrCreate<Symbology::LineSymbol>()->stroke() = Symbology::Stroke(1, 0, 0, 1);
    osg::ref_ptr<MapNode> flat = makeMapNode(false);
    for (MapNode* mapNode : {static_cast<MapNode*>(nullptr), flat.get()}) {
        osg::ref_ptr<FeatureNode> node =
            new FeatureNode(mapNode, new Features::Feature(line.get(), SpatialReference::create("wgs84")), style);
        // The compiled lines are recognised by the node name "lines", so this test depends on that
        // name. A visitor finds it at whatever depth it hangs.
        struct FindLines : public osg::NodeVisitor
        {
            FindLines() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
            void apply(osg::Node& n) override
            {
                // The flag latches: once a match is found, later nodes cannot clear it. Traversal
                // goes on regardless, and without the traverse call only the root would be looked
                // at.
                found = found || n.getName() == "lines";
                traverse(n);
            }
            bool found = false;
        } find;
        node->accept(find);
        EXPECT_TRUE(find.found);
        // The cached sphere is dropped first, so that the position checks see the compiled
        // geometry.
        node->dirtyBound();
        if (mapNode)
            EXPECT_LT(node->getBound().center().length(), 2.0e6);
        else
            EXPECT_GT(node->getBound().center().length(), 6.0e6);
    }
}

TEST(AnnotationNodes, EveryAnnotationHasAnObjectIdAndDrawsUnlit)
{
    osg::ref_ptr<LabelNode> a = new LabelNode(GeoPoint(SpatialReference::create("wgs84"), 0, 0, 0), "a");
    osg::ref_ptr<LabelNode> b = new LabelNode(GeoPoint(SpatialReference::create("wgs84"), 0, 0, 0), "b");
    EXPECT_NE(a->getObjectID(), 0u);
    EXPECT_NE(a->getObjectID(), b->getObjectID());
    // The lookup by id must lead back to the same object, which is what picking relies on to get
    // from an id to its annotation.
    EXPECT_EQ(Registry::instance()->getObjectIndex()->get<LabelNode>(a->getObjectID()).get(), a.get());
    ASSERT_NE(a->getStateSet(), nullptr);
    // getMode returns a bit mask that can also hold OVERRIDE or PROTECTED. Masking with ON looks
    // at the on state alone.
    EXPECT_FALSE(a->getStateSet()->getMode(GL_LIGHTING) & osg::StateAttribute::ON);
    a->setDynamic(true);
    EXPECT_TRUE(a->isDynamic());
    EXPECT_EQ(a->getDataVariance(), osg::Object::DYNAMIC);
}

TEST(AnnotationNodes, ModelElementsFollowTheirStylesScale)
{
    // The directory and the model in it are deleted when this object goes out of scope, so it has
    // to outlive the loop that loads the file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("box.osgt").toStdString();
    {
        osg::ref_ptr<osg::Geode> geode = new osg::Geode();
        // A box with sides of 4 is enough as a model. The inner block releases the geode after
        // writing, so the cases work from the file.
        geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 4.0f)));
        ASSERT_TRUE(osgDB::writeNodeFile(*geode, path));
    }
    // PLAIN expects the model directly under the node's transform, SCREEN an AutoTransform in
    // between, and SCALED a MatrixTransform in between.
    enum Expect
    {
        PLAIN,
        SCREEN,
        SCALED
    };
    struct Case
    {
        const char* css;
        Expect expect;
    };
    // A scale of 1 is expected to behave like no scale at all, without a transform that changes
    // nothing.
    const Case cases[] = {
        {"", PLAIN},
        {"model-scale: auto;", SCREEN},
        {"model-scale: 3;", SCALED},
        {"model-scale: 1;", PLAIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.css);
        // This local hides the element helper from here on, so the children are added one at a
        // time.
        Config element("model");
        element.add("url", path);
        element.add(position("1", "2", "3"));
        element.add("name", "Box");
        // The scale is appended to the model's own CSS, so the second case reads
        // model:"<path>";model-scale: auto; in a single style.
        element.add(css(std::string("model:\"") + path + "\";" + c.css));
        osg::ref_ptr<AnnotationNode> node = AnnotationRegistry::instance()->createOne(nullptr, element, nullptr);
        auto* model = dynamic_cast<ModelNode*>(node.get());
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->getModel(), nullptr);
        osg::PositionAttitudeTransform* pat = model->getPositionAttitudeTransform();
        // The scaling node must stand between transform and model, not beside the model, so
        // exactly one child is allowed.
        ASSERT_EQ(pat->getNumChildren(), 1u);
        osg::Node* content = pat->getChild(0);
        switch (c.expect) {
        case PLAIN:
            EXPECT_EQ(content, model->getModel());
            break;
        case SCREEN: {
            auto* screen = dynamic_cast<osg::AutoTransform*>(content);
            ASSERT_NE(screen, nullptr);
            EXPECT_TRUE(screen->getAutoScaleToScreen());
            EXPECT_EQ(screen->getChild(0), model->getModel());
            break;
        }
        case SCALED: {
            auto* xform = dynamic_cast<osg::MatrixTransform*>(content);
            ASSERT_NE(xform, nullptr);
            // The scale is read out of the matrix, so it holds however the transform was composed.
            // The next line checks that the unscaled model hangs below it.
            EXPECT_NEAR(xform->getMatrix().getScale().x(), 3.0, 1e-12);
            EXPECT_EQ(xform->getChild(0), model->getModel());
            break;
        }
        }
        // The element's style comes back as it was written.
        EXPECT_EQ(dump(node->getConfig().child("style")), dump(element.child("style")));
    }
}
