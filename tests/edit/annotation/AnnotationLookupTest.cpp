// Geometry text, vertex parsing, heights, point texts and the export's
// point readers of the annotation panel.
#include "AnnotationFixture.h"

#include "FeatureNodeStruct.h"
#include "qtvariantproperty.h"

#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/FeatureNode>

using osgEarth::Config;

namespace {

// The word decides the brackets: one pair for a line, two for a polygon, and a bare vertex list
// for an empty word.
TEST(AnnotationGeometryText, WritesFifteenDigitsJoinedWithoutBlanks)
{
    const std::vector<osg::Vec3d> points{{1, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(AnnotationProperty::geometryText(points, "LINESTRING"), "LINESTRING(1 2 3,4 5 6)");
    EXPECT_EQ(AnnotationProperty::geometryText(points, "POLYGON"), "POLYGON((1 2 3,4 5 6))");
    EXPECT_EQ(AnnotationProperty::geometryText(points, ""), "1 2 3,4 5 6");
    // The limit counts significant digits, not decimals: 116 uses three of the fifteen, which
    // leaves twelve after the point. Small values come out in exponent form.
    EXPECT_EQ(AnnotationProperty::geometryText({{116.397480123456789, -0.5, 1e-7}}, "LINESTRING"),
              "LINESTRING(116.397480123457 -0.5 1e-07)");
}

TEST(AnnotationGeometryText, ParsesVerticesWithZOnlyForThreeNumbers)
{
    struct Case
    {
        const char* wkt;
        const char* word;
        std::vector<osg::Vec3d> points;
    };
    // Two numbers give a z of 0, and a lone number such as the "6" is dropped. Several blanks
    // count as one. Four numbers are not read as having a z, so "1 2 3 4" becomes (1, 2, 0).
    const std::vector<Case> cases{
        {"LINESTRING(1 2 3,4 5 6)", "LINESTRING", {{1, 2, 3}, {4, 5, 6}}},
        {"POLYGON((1 2,3 4 5,6))", "POLYGON", {{1, 2, 0}, {3, 4, 5}}},
        {"POLYGON((1  2   7, 1 2 3 4))", "POLYGON", {{1, 2, 7}, {1, 2, 0}}},
        {"", "LINESTRING", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnnotationProperty::parseVertices(c.wkt, c.word), c.points) << c.wkt;
    }
    // The text written reads back as the same points.
    const std::vector<osg::Vec3d> points{{116.123456789012, 39.9, 50.25}, {-1e-5, 2, 3}};
    // Exact equality holds because no coordinate here needs more than fifteen significant digits;
    // 116.123456789012 has just that many. A longer value would come back rounded.
    EXPECT_EQ(AnnotationProperty::parseVertices(AnnotationProperty::geometryText(points, "POLYGON"), "POLYGON"),
              points);
}

TEST(AnnotationPointText, ReadsThePositionChildElseTheElementsOwnKeys)
{
    struct Case
    {
        const char* name;
        Config element;
        osg::Vec3d point;
    };
    // Puts the keys either in a "position" child or on the element itself, so that one table
    // covers both layouts.
    auto make = [](std::initializer_list<std::pair<const char*, const char*>> keys, bool child) {
        Config element("place");
        Config holder("position");
        for (const auto& k : keys) {
            (child ? holder : element).add(k.first, k.second);
        }
        if (child) {
            element.add(holder);
            // A decoy on the element itself. The expected x of 1, not 99, shows that the child
            // takes precedence.
            element.add("long", "99");
        }
        return element;
    };
    // Without the child, both long/lat/alt and x/y/z are read from the element, and "hat" can
    // supply the height. Values that are not there count as 0.
    const std::vector<Case> cases{
        {"position child only", make({{"long", "1"}, {"lat", "2"}, {"alt", "3"}}, true), {1, 2, 3}},
        {"own long lat alt", make({{"long", "4"}, {"lat", "5"}, {"alt", "6"}}, false), {4, 5, 6}},
        {"own x y z", make({{"x", "7"}, {"y", "8"}, {"z", "9"}}, false), {7, 8, 9}},
        {"hat", make({{"x", "1"}, {"y", "1"}, {"hat", "12"}}, false), {1, 1, 12}},
        {"nothing", make({}, false), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnnotationProperty::pointText(c.element), c.point) << c.name;
    }
}

TEST_F(AnnotationFixture, HeightsNamesAndLookupsOfTheElements)
{
    open(document({place("a"), feature("f", "POLYGON((0 0 3,1 1 6,2 2 9))")}));
    AnnoAccess* p = panel();
    // The height is the mean of the z values: (3 + 6 + 9) / 3 = 6.
    EXPECT_DOUBLE_EQ(p->getAnnotationHeight(feature("f", "POLYGON((0 0 3,1 1 6,2 2 9))")), 6.0);
    // A vertex without z counts as 0 but still takes part in the mean: (3 + 0) / 2 = 1.5.
    EXPECT_DOUBLE_EQ(p->getAnnotationHeight(feature("f", "LINESTRING(0 0 3,1 1)")), 1.5);
    // Without a geometry word in front, the text gives 0 even though a z of 3 is written in it.
    EXPECT_DOUBLE_EQ(p->getAnnotationHeight(feature("f", "0 0 3")), 0.0);
    EXPECT_DOUBLE_EQ(p->getAnnotationHeight(place("p")), 0.0);
    // A node without descriptions is never matched, even as a child.
    osg::ref_ptr<osg::Group> group = new osg::Group;
    osg::ref_ptr<osg::Node> bare = new osg::Node;
    group->addChild(bare.get());
    EXPECT_EQ(p->getAnnoLayerIndex(group.get(), bare.get()), -2);
    EXPECT_EQ(p->getAnnoLayerIndex(nullptr, bare.get()), -2);
    // The style text without its blanks.
    Config styled = place("s");
    styled.add("style", "  fill: #ff0000; stroke: #00ff00;  ");
    Config doc = document({styled});
    open(doc);
    // The panel is fetched again, because p was taken before the second open().
    EXPECT_EQ(panel()->getCurrntAnnoStyle(0), "fill:#ff0000;stroke:#00ff00;");
}

TEST_F(AnnotationFixture, ExportPointsReadPlacesAsTheNodesDoAndDefaultToWgs84)
{
    // The elements are handed to the readers directly, so the document can stay empty.
    open(document({}));
    QString text;
    Config own("place");
    own.add("text", "x");
    own.add("long", "12.5");
    own.add("lat", "41.9");
    own.add("alt", "30");
    const osgEarth::GeoPoint p = panel()->getPointInfo(own, text);
    EXPECT_EQ(text, "x");
    EXPECT_DOUBLE_EQ(p.x(), 12.5);
    EXPECT_DOUBLE_EQ(p.y(), 41.9);
    EXPECT_DOUBLE_EQ(p.z(), 30.0);
    // The element has no "srs" key, so the geographic system comes from the default.
    ASSERT_NE(p.getSRS(), nullptr);
    EXPECT_TRUE(p.getSRS()->isGeographic());

    QString name;
    // Starts at -1 so that the 0 expected for a line must have been written by the call.
    int kind = -1;
    const QList<osgEarth::GeoPoint> line =
        panel()->getPointListInfo(feature("l", "LINESTRING(1 2 3,4 5 6)"), name, kind);
    EXPECT_EQ(name, "l");
    EXPECT_EQ(kind, 0);
    ASSERT_EQ(line.size(), 2);
    EXPECT_DOUBLE_EQ(line[1].z(), 6.0);
    // A value the call would not produce by chance. For a POINT geometry the kind is left
    // untouched, so a caller has to preset it to notice that case.
    kind = 7;
    panel()->getPointListInfo(feature("n", "POINT(1 2)"), name, kind);
    EXPECT_EQ(kind, 7);
}

// The element is selected and has two vertices, but without a "militarytype" it gives no path
// points.
TEST_F(AnnotationFixture, PathPointsNeedAPlottingLine)
{
    open(document({feature("plain", "LINESTRING(1 2 0,3 4 0)")}));
    select(0);
    EXPECT_TRUE(panel()->getPathCurrentPoints().empty());
}

} // namespace

namespace {

// The document keeps the three control points as they were written, while the scene node carries
// the generated outline with more vertices. Code that needs the control points has to read the
// document and not the node.
TEST_F(AnnotationFixture, PlottingSymbolsShowTheirOutlineAndKeepTheirControlPoints)
{
    const std::string wkt = "POLYGON((110 30 0,111 30 0,111 31 0))";
    open(document({feature("arrow", wkt, {{"militarytype", "arraw_attack"}})}));
    EXPECT_EQ(AnnotationProperty::annotationElements(doc3d()).front().value("geometry"), wkt);
    auto* node = dynamic_cast<osgEarth::Annotation::FeatureNode*>(panel()->annotationGroup3d()->getChild(0));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getFeature(), nullptr);
    EXPECT_GT(node->getFeature()->getGeometry()->size(), 3u);
}

TEST_F(AnnotationFixture, TurningAndScalingASymbolRewritesItsGeometryFirst)
{
    const std::string wkt = "POLYGON((110 30 0,111 30 0,111 31 0))";
    open(document(
        {feature("arrow", wkt, {{"militarytype", "arraw_attack"}, {"rotation_angle", "30"}, {"scale", "0"}})}));
    std::vector<osg::Vec3d> turned = AnnotationProperty::parseVertices(QString::fromStdString(wkt), "POLYGON");
    // The turn is the difference between the new angle and the stored one: 45 - 30 = 15 degrees.
    // Turning by the full 45 would count the stored 30 twice.
    FeatureNodeStruct::setRotatePoints(15, "arraw_attack", turned);
    select(0);
    QtVariantProperty* rotation = property("+rotation_angle@0");
    ASSERT_NE(rotation, nullptr);
    rotation->setValue(45.0);
    Config stored = AnnotationProperty::annotationElements(doc3d()).front();
    EXPECT_EQ(stored.value("rotation_angle"), "45");
    // Compared as text, so the expected points go through the same writer and get the same
    // rounding.
    EXPECT_EQ(stored.value("geometry"), AnnotationProperty::geometryText(turned, "POLYGON").toStdString());
    // A stored scale of 0 scales by the new value itself.
    std::vector<osg::Vec3d> scaled =
        AnnotationProperty::parseVertices(QString::fromStdString(stored.value("geometry")), "POLYGON");
    // Starts from the turned geometry that was just stored, since each change builds on the one
    // before. A ratio of new to old scale would divide by zero here, so the factor is 2 itself.
    FeatureNodeStruct::setScalePoints(2.0, "arraw_attack", scaled);
    // Selecting again builds the property tree anew before the scale entry is looked up.
    select(0);
    QtVariantProperty* scale = property("0+scale@0");
    ASSERT_NE(scale, nullptr);
    scale->setValue(2.0);
    stored = AnnotationProperty::annotationElements(doc3d()).front();
    EXPECT_EQ(stored.value("geometry"), AnnotationProperty::geometryText(scaled, "POLYGON").toStdString());
}

} // namespace
