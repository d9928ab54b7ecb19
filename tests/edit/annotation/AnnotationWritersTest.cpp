// The element writers: the keys each writes, in order, from its value list.
#include "AnnotationFixture.h"

#include <functional>
#include <osgEarth/MapNode>
#include <osgEarthAnnotation/CircleNode>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthAnnotation/ImageOverlay>
#include <osgEarthAnnotation/LabelNode>
#include <osgEarthAnnotation/PlaceNode>

using osgEarth::Config;
namespace A = osgEarth::Annotation;

namespace {

// One row of the parameterised test below. The closure calls a single writer on an already opened
// document, and the two lists say what the appended element must hold and must lack. The name
// becomes part of the generated test's name, so it has to be unique among the rows and made of
// letters, digits or underscores.
struct WriterCase
{
    const char* name;
    std::function<void(AnnoAccess*, osgEarth::MapNode*)> write;
    // The written keys with their values ("key=value"), the tail of the new
    // element before its billboard.
    QStringList tail;
    // Keys that must be missing from the whole element, not just from its tail, such as an
    // optional value that was passed empty.
    QStringList absent;
};

// The node carries a text and an icon that differ from what the marker cases pass, so a value
// copied from the node would show. With "shop" passed as text, finding "node text" in the element
// is a failure.
Config placeConf()
{
    Config c = AnnotationFixture::place("node text");
    c.add("icon", "/old.png");
    return c;
}

// The WKT here has no heights, while the cases pass their points with a z. That tells the two
// sources apart: heights in the written geometry can come only from the points handed to the
// writer.
osg::ref_ptr<A::FeatureNode> featureNode(osgEarth::MapNode* m, const char* wkt)
{
    return new A::FeatureNode(m, AnnotationFixture::feature("f", wkt));
}

// Flattens an element's children to "key=value" strings and returns the last count of them. If the
// element has fewer keys than asked for, the result is shorter than the expected tail, so the
// comparison fails.
QStringList tailOf(const Config& element, int count)
{
    QStringList keys;
    for (const Config& c : element.children()) {
        // The billboard is skipped so that it takes no place in the count; the test checks for its
        // presence on its own.
        if (c.key() == "billboard") {
            continue;
        }
        keys << QString::fromStdString(c.key()) + "=" + QString::fromUtf8(c.value().c_str());
    }
    // With seven keys and a count of four the cut starts at index 3, which drops the first three
    // and keeps the writer's own.
    return keys.mid(keys.size() - count);
}

// TEST_P needs both bases: the fixture supplies the document and the panel, the interface supplies
// GetParam().
class AnnotationWriter : public AnnotationFixture, public ::testing::WithParamInterface<WriterCase>
{
};

TEST_P(AnnotationWriter, WritesItsKeysInOrderAfterTheNodesOwn)
{
    const WriterCase& c = GetParam();
    // One place is stored beforehand, so the writer has to append behind it and must leave it in
    // place.
    open(document({place("first")}));
    c.write(panel(), m_app._mapNode.get());
    const osgEarth::ConfigSet elements = AnnotationProperty::annotationElements(doc3d());
    // This stops the test early, because with one element back() would be the old place and the
    // checks below would look at the wrong element.
    ASSERT_EQ(elements.size(), 2u);
    const Config added = elements.back();
    EXPECT_EQ(tailOf(added, c.tail.size()), c.tail);
    for (const QString& key : c.absent) {
        EXPECT_FALSE(added.hasChild(key.toStdString())) << key.toStdString();
    }
    EXPECT_TRUE(added.hasChild("billboard"));
    // The tree gained an item for the new element, and the tips number the two from zero.
    EXPECT_EQ(treeTips(), (QStringList{"0", "1"}));
    EXPECT_EQ(panel()->annotationGroup3d()->getNumChildren(), 2u);
}

// The writers read their value lists by position, and the order differs between them. A marker
// takes style, is2d3d, workgroup, text and description; a line takes name, militarytype, width,
// style, is2d3d, workgroup and description. The order of the written keys is a separate matter,
// fixed by the tails.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnnotationWriter,
    ::testing::Values(
        WriterCase{"MarkerWithoutIconOrGroup",
                   [](AnnoAccess* p, osgEarth::MapNode* m) {
                       // Empty values are treated in two ways: an empty style is replaced by the
                       // default text, while an empty icon, workgroup or description leaves its
                       // key out. The icon of the node's own config must not remain either.
                       p->addMarker(new A::PlaceNode(m, placeConf()), "", {"", "map_3d", "", "shop", ""});
                   },
                   {"text=shop", "is2d3d=map_3d", "militarytype=place",
                    "style=altitude-clamping:terrain;text-declutter:false;text-size:25;"},
                   {"icon", "workgroup", "description"}},
        WriterCase{"MarkerWithEverything",
                   [](AnnoAccess* p, osgEarth::MapNode* m) {
                       // The icon is an argument of its own, not part of the value list, yet it is
                       // written between is2d3d and militarytype.
                       p->addMarker(new A::PlaceNode(m, placeConf()), "/new.svg",
                                    {"fill:#ff0000;", "map_2d", "team", "shop", "about"});
                   },
                   {"text=shop", "is2d3d=map_2d", "icon=/new.svg", "militarytype=place", "workgroup=team",
                    "description=about", "style=fill:#ff0000;"},
                   {}},
        WriterCase{"LabelWithoutSymbolsKeepsItsStyle",
                   [](AnnoAccess* p, osgEarth::MapNode* m) {
                       // The style passed here does not reach the element, and the empty is2d3d is
                       // still written, as a key with no text.
                       p->addLabel(new A::LabelNode(m, AnnotationFixture::element("label", "words")),
                                   {"fill:#ff0000;", "", "", ""});
                   },
                   {"text=words", "is2d3d=", "militarytype=label"},
                   {"style", "workgroup"}},
        WriterCase{
            "Circle",
            [](AnnoAccess* p, osgEarth::MapNode* m) {
                p->addCircle(new A::CircleNode(m, AnnotationFixture::place("c")), {"ring", "", "map_2d_3d", "", "d"});
            },
            {"name=ring", "is2d3d=map_2d_3d", "description=d",
             "style=stroke:#ffffff;stroke-width:2px;altitude-clamping:terrain-gpu;altitude-binding:vertex;"},
            {"militarytype"}},
        WriterCase{"PlainLineHasNoWidth",
                   [](AnnoAccess* p, osgEarth::MapNode* m) {
                       // The width "7" is passed but dropped, since a polyline has no
                       // doublelinewidth. The 5 in "3 4 5" comes from the second point.
                       p->addLine({{1, 2, 0}, {3, 4, 5}}, featureNode(m, "LINESTRING(1 2,3 4)"),
                                  {"road", "polyline", "7", "", "map_3d", "", ""});
                   },
                   {"name=road", "srs=wgs84", "is2d3d=map_3d", "geointerp=rhumbline", "militarytype=polyline",
                    "geometry=LINESTRING(1 2 0,3 4 5)",
                    "style=stroke:#0f57ff;stroke-width:3px;stroke-tessellation-segments:12;altitude-clamping:"
                    "terrain-gpu;"},
                   {"doublelinewidth"}},
        WriterCase{"DoubleCurveHasItsWidth",
                   [](AnnoAccess* p, osgEarth::MapNode* m) {
                       // The same position in the list is written here because the type is
                       // double_curve. A style that is given replaces the default one entirely.
                       p->addLine({{1, 2, 0}, {3, 4, 0}}, featureNode(m, "LINESTRING(1 2,3 4)"),
                                  {"dc", "double_curve", "0.5", "stroke:#000000;", "map_3d", "g", "x"});
                   },
                   {"militarytype=double_curve", "doublelinewidth=0.5", "workgroup=g", "description=x",
                    "geometry=LINESTRING(1 2 0,3 4 0)", "style=stroke:#000000;"},
                   {}},
        WriterCase{"Polygon",
                   [](AnnoAccess* p, osgEarth::MapNode* m) {
                       // The ring is written with its three points as passed; the first is not
                       // repeated at the end.
                       p->addPoly({{1, 2, 0}, {3, 4, 0}, {5, 2, 0}}, featureNode(m, "POLYGON((1 2,3 4,5 2))"),
                                  {"area", "polygon_area", "", "", "map_3d", "", ""});
                   },
                   {"geometry=POLYGON((1 2 0,3 4 0,5 2 0))",
                    "style=fill:#00ffff;stroke:#0f57ff;stroke-width:3px;altitude-clamping:terrain-drape;"},
                   {}},
        WriterCase{"AutoLine",
                   [](AnnoAccess* p, osgEarth::MapNode*) {
                       // This writer takes no node and a list of six values instead of seven.
                       p->addAutoLine({{1, 2, 3}, {4, 5, 6}}, {"auto", "polyline", "", "", "map_3d", ""});
                   },
                   {"name=auto", "ID=1", "srs=wgs84", "is2d3d=map_3d", "geointerp=rhumbline", "militarytype=polyline",
                    "geometry=LINESTRING(1 2 3,4 5 6)",
                    "style=stroke:#0f57ff;stroke-width:3px;stroke-tessellation-segments:12;altitude-clamping:"
                    "terrain-gpu;"},
                   {}}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// Three ways to fail: a null marker node, a line whose node holds a point, and a polygon whose
// node holds a line. Each call must leave both the document and the tree as they were.
TEST_F(AnnotationFixture, WritersAddNothingWithoutAFittingNode)
{
    open(document({place("first")}));
    panel()->addMarker(osg::ref_ptr<A::PlaceNode>(), "", {"", "", "", "x", ""});
    panel()->addLine({}, featureNode(m_app._mapNode.get(), "POINT(1 2)"), {"l", "polyline", "", "", "", "", ""});
    panel()->addPoly({}, featureNode(m_app._mapNode.get(), "LINESTRING(1 2,3 4)"),
                     {"l", "polygon_area", "", "", "", "", ""});
    EXPECT_EQ(AnnotationProperty::annotationElements(doc3d()).size(), 1u);
    EXPECT_EQ(treeTips(), QStringList{"0"});
}

TEST_F(AnnotationFixture, SeveralPlacesBecomeOneElementEach)
{
    open(document({}));
    std::vector<A::PlaceNode*> nodes;
    // These references own the nodes. The list passed to the writer holds raw pointers, which keep
    // nothing alive by themselves.
    std::vector<osg::ref_ptr<A::PlaceNode>> hold;
    for (int i = 0; i < 3; ++i) {
        hold.push_back(new A::PlaceNode(m_app._mapNode.get(), place("p", i, i)));
        nodes.push_back(hold.back().get());
    }
    // A single call shares one value list among the nodes, so the three elements get the same name
    // and no check for duplicates stops them.
    panel()->addMarker(nodes, "", {"", "map_3d", "", "same", ""});
    EXPECT_EQ(blockNames(doc3d()), (QStringList{"place:same", "place:same", "place:same"}));
    EXPECT_EQ(treeTips(), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(panel()->annotationGroup3d()->getNumChildren(), 3u);
    // The 2D group receives its three nodes as well, although is2d3d is "map_3d".
    EXPECT_EQ(panel()->annotationGroup2d()->getNumChildren(), 3u);
}

TEST_F(AnnotationFixture, AnImageOverlayKeepsItsCornersAndNoStyle)
{
    open(document({}));
    Config conf("imageoverlay");
    conf.add("geometry", "POLYGON((0 0,1 0,1 1,0 1))");
    // The four corners go in ring order. Their zero heights appear in the written polygon, which
    // the WKT of the node's config lacks. No default style is filled in, unlike for a polygon.
    panel()->addImageoverlay({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                             new A::ImageOverlay(m_app._mapNode.get(), conf), {"pic.png", "map_3d", "", "ov", ""});
    const Config added = AnnotationProperty::annotationElements(doc3d()).back();
    EXPECT_EQ(added.value("geometry"), "POLYGON((0 0 0,1 0 0,1 1 0,0 1 0))");
    EXPECT_EQ(added.value("url"), "pic.png");
    EXPECT_FALSE(added.hasChild("style"));
}

} // namespace
