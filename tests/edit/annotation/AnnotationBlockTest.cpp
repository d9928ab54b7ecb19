// The "annotations" block behind the scene dock's annotation panel: block
// rewrites, the four documents, the node groups and their identity.
#include "AnnotationFixture.h"
#include "ZRCommon.h"
#include "qtvariantproperty.h"

#include <functional>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarthAnnotation/AnnotationNode>
#include <osgEarthAnnotation/AnnotationRegistry>
#include <osgEarthAnnotation/RectangleNode>

using osgEarth::Config;

namespace {

// One document, one panel operation and the expected result. The document is a function so that
// its Config is built when the test runs, not when the cases are registered.
struct RewriteCase
{
    // Also the suffix of the generated test name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::function<Config()> document;
    // What the panel does: "add" appends a line, a number deletes that element.
    std::function<void(AnnoAccess*)> operation;
    QStringList firstBlock; // kind:name of the first block's children
    int blocks;             // "annotations" children of the document afterwards
    // A tip is the element's position among the annotation elements. Foreign children don't count,
    // so it can differ from the position in the block.
    QStringList tips;       // status tips of the tree's leaves
};

// The new line is stored as a "feature" child named "new", which is why the cases expect
// "feature:new" at the end of the block.
void addLine(AnnoAccess* panel)
{
    panel->addAutoLine({{1, 2, 0}, {3, 4, 0}}, {"new", "polyline", "", "", "map_2d_3d", ""});
}

// deleteNode() takes no argument and reads layIndex, so the index has to be set first. It is
// captured by value because the returned function outlives this call.
std::function<void(AnnoAccess*)> deleteAt(int index)
{
    return [index](AnnoAccess* panel) {
        panel->layIndex = index;
        panel->deleteNode();
    };
}

// Takes only the parameter interface from gtest, since AnnotationFixture already brings in the
// test base class; TestWithParam would add it a second time.
class AnnotationBlockRewrite : public AnnotationFixture, public ::testing::WithParamInterface<RewriteCase>
{
};

TEST_P(AnnotationBlockRewrite, KeepsTheFourDocumentsTheTreeAndTheGroupsInStep)
{
    const RewriteCase& c = GetParam();
    open(c.document());
    c.operation(panel());

    const Config doc = doc3d();
    EXPECT_EQ(blockNames(doc), c.firstBlock);
    EXPECT_EQ(int(doc.children("annotations").size()), c.blocks);
    EXPECT_EQ(treeTips(), c.tips);
    // Additions and deletions write all four documents.
    for (const Config& other :
         {m_app._mapNode2d->getDocumentConfig(), m_app._map->getDocumentConfig(), m_app._map2d->getDocumentConfig()}) {
        // Comparing the JSON text covers order and values as well as the element names.
        EXPECT_EQ(other.toJSON(), doc.toJSON());
    }
    const int elements = int(AnnotationProperty::annotationElements(doc).size());
    if (elements == 0) {
        // With the last element gone, the category item itself must leave the dock instead of
        // staying empty.
        EXPECT_EQ(m_dock->getTypeItem(SceneAnnotation), nullptr);
    } else {
        ASSERT_NE(panel()->annotationGroup3d(), nullptr);
        // All three groups hold one child per element, in element order. Picking depends on this,
        // because a node's position in its group is taken as the element index.
        EXPECT_EQ(int(panel()->annotationGroup3d()->getNumChildren()), elements);
        EXPECT_EQ(int(panel()->annotationGroup2d()->getNumChildren()), elements);
        EXPECT_EQ(int(panel()->annotationShadowGroup()->getNumChildren()), elements);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnnotationBlockRewrite,
    ::testing::Values(
        RewriteCase{
            "NoBlockGetsOne", [] { return AnnotationFixture::document({}); }, addLine, {"feature:new"}, 1, {"0"}},
        RewriteCase{"ForeignChildStaysOnAdd",
                    [] {
                        // "note" is not an annotation kind the panel handles. It must keep its
                        // place in the block but gets no leaf, so four children give only the tips
                        // 0, 1 and 2.
                        return AnnotationFixture::document({AnnotationFixture::place("a"),
                                                            AnnotationFixture::element("note", "x"),
                                                            AnnotationFixture::place("b")});
                    },
                    addLine,
                    {"place:a", "note:x", "place:b", "feature:new"},
                    1,
                    {"0", "1", "2"}},
        RewriteCase{"ForeignChildStaysOnDelete",
                    [] {
                        // Index 1 counts elements and not children: a is 0 and b is 1, so b is
                        // deleted although "note" is the second child of the block.
                        return AnnotationFixture::document({AnnotationFixture::place("a"),
                                                            AnnotationFixture::element("note", "x"),
                                                            AnnotationFixture::place("b")});
                    },
                    deleteAt(1),
                    {"place:a", "note:x"},
                    1,
                    {"0"}},
        RewriteCase{"DeletingTheOnlyElementDropsTheBlock",
                    [] { return AnnotationFixture::document({AnnotationFixture::place("a")}); },
                    deleteAt(0),
                    {},
                    0,
                    {}},
        RewriteCase{"DeletingAMiddleElementRenumbers",
                    [] {
                        // Once b is gone, c moves from 2 to 1. A leaf that kept its old tip would
                        // point past the end.
                        return AnnotationFixture::document({AnnotationFixture::place("a"),
                                                            AnnotationFixture::place("b"),
                                                            AnnotationFixture::place("c")});
                    },
                    deleteAt(1),
                    {"place:a", "place:c"},
                    1,
                    {"0", "1"}},
        RewriteCase{"TwoBlocksEditTheFirstInPlace",
                    [] {
                        // The new line goes into the first block and the second block stays. The
                        // tree shows leaves for a and the new line only, not for b.
                        Config doc = AnnotationFixture::document({AnnotationFixture::place("a")});
                        Config second("annotations");
                        second.add(AnnotationFixture::place("b"));
                        doc.add(second);
                        return doc;
                    },
                    addLine,
                    {"place:a", "feature:new"},
                    2,
                    {"0", "1"}}),
    [](const ::testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

TEST_F(AnnotationFixture, ReadingListsElementsByDisplayNameAndWorkgroup)
{
    open(document(
        {place("p", 1, 2, {{"workgroup", "team"}}), element("label", "l"), feature("f", "LINESTRING(1 2,3 4)")}));
    EXPECT_EQ(treeNames(), (QStringList{"p", "l", "f"}));
    ASSERT_NE(leaf(0), nullptr);
    // A workgroup adds a level to the tree: leaf, then workgroup item, then category item. The
    // whatsThis text marks such an item.
    EXPECT_EQ(leaf(0)->parent()->whatsThis(0), "workgroup");
    EXPECT_EQ(leaf(0)->parent()->parent(), m_dock->getTypeItem(SceneAnnotation));
    ASSERT_NE(panel()->annotationGroup3d(), nullptr);
    // Each group hangs directly under the map node of its own view.
    EXPECT_EQ(panel()->annotationGroup3d()->getParent(0), m_app._mapNode.get());
    EXPECT_EQ(panel()->annotationGroup2d()->getParent(0), m_app._mapNode2d.get());
}

// Unlike additions and deletions, a property edit reaches the 3D map node and the 3D map, while
// the 2D map node's document must remain as it was.
TEST_F(AnnotationFixture, AnEditWritesOnlyTheThreeDDocumentsAndRenamesTheItem)
{
    open(document({place("a"), place("b")}));
    const std::string before2d = m_app._mapNode2d->getDocumentConfig().toJSON();
    select(1);
    // The number after @ in the property name is the element index, and select() has to come first
    // so that the panel shows that element's properties.
    QtVariantProperty* text = property("+text@1");
    ASSERT_NE(text, nullptr);
    text->setValue(QStringLiteral("renamed"));
    EXPECT_EQ(blockNames(doc3d()), (QStringList{"place:a", "place:renamed"}));
    EXPECT_EQ(blockNames(m_app._map->getDocumentConfig()), (QStringList{"place:a", "place:renamed"}));
    EXPECT_EQ(m_app._mapNode2d->getDocumentConfig().toJSON(), before2d);
    EXPECT_EQ(leaf(1)->text(0), "renamed");
}

TEST_F(AnnotationFixture, AnEditOfOneElementReplacesOnlyItsNodeAndEveryNodeIsPickedAsItsOwn)
{
    open(document({place("a"), place("b"), place("c"), place("d")}));
    osg::Group* group = panel()->annotationGroup3d();
    ASSERT_NE(group, nullptr);
    // Delete element 1: it goes from all three groups, the others stay.
    std::vector<osg::ref_ptr<osg::Node>> kept{group->getChild(0), group->getChild(2), group->getChild(3)};
    panel()->layIndex = 1;
    panel()->deleteNode();
    // Fetched again after each operation, so the test doesn't depend on the panel keeping the same
    // group object.
    group = panel()->annotationGroup3d();
    ASSERT_EQ(group->getNumChildren(), 3u);
    ASSERT_EQ(panel()->annotationShadowGroup()->getNumChildren(), 3u);
    ASSERT_EQ(panel()->annotationGroup2d()->getNumChildren(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(group->getChild(i), kept[i].get()) << i;
    }
    // Edit element 2 ("d"): only its node is new.
    select(2);
    QtVariantProperty* text = property("+text@2");
    ASSERT_NE(text, nullptr);
    text->setValue(QStringLiteral("d2"));
    group = panel()->annotationGroup3d();
    ASSERT_EQ(group->getNumChildren(), 3u);
    EXPECT_EQ(group->getChild(0), kept[0].get());
    EXPECT_EQ(group->getChild(1), kept[1].get());
    // kept still holds a reference to the old node, so the new node can't reuse its address and
    // the comparison is meaningful.
    EXPECT_NE(group->getChild(2), kept[2].get());
    // Every node, kept or rebuilt, in either view, picks its own element.
    for (osg::Group* g : {panel()->annotationGroup3d(), panel()->annotationGroup2d()}) {
        for (unsigned i = 0; i < g->getNumChildren(); ++i) {
            EXPECT_EQ(panel()->getAnnoLayerIndex(g, g->getChild(i)), int(i));
        }
    }
}

TEST_F(AnnotationFixture, ARebuildWithoutANewElementDoesNotRepeatTheLastNode)
{
    open(document({place("a"), place("b")}));
    // No element was added before this rebuild. Two elements must give two nodes; a third would be
    // the last one built twice.
    panel()->layIndex = -2;
    panel()->updataAllLayer();
    EXPECT_EQ(panel()->annotationGroup3d()->getNumChildren(), 2u);
}

TEST_F(AnnotationFixture, AnElementTheRegistryCannotBuildKeepsItsPlace)
{
    auto* registry = osgEarth::Annotation::AnnotationRegistry::instance();
    // Makes the builder return null for "rectangle", to imitate an element that can't be built.
    registry->add("rectangle", [](osgEarth::MapNode*, const Config&, const osgDB::Options*) {
        return static_cast<osgEarth::Annotation::AnnotationNode*>(nullptr);
    });
    open(document({place("a"), element("rectangle", "r"), place("c")}));
    // The registry is shared by the whole test program, so the real builder goes back before the
    // first ASSERT. A failing ASSERT leaves the test at once and would otherwise leave the null
    // builder in place for later tests.
    registry->add("rectangle", [](osgEarth::MapNode* m, const Config& c, const osgDB::Options* o) {
        return new osgEarth::Annotation::RectangleNode(m, c, o);
    });
    osg::Group* group = panel()->annotationGroup3d();
    ASSERT_EQ(group->getNumChildren(), 3u);
    EXPECT_EQ(dynamic_cast<osgEarth::Annotation::AnnotationNode*>(group->getChild(1)), nullptr);
    EXPECT_NE(dynamic_cast<osgEarth::Annotation::AnnotationNode*>(group->getChild(2)), nullptr);
    EXPECT_EQ(panel()->getAnnoLayerIndex(group, group->getChild(2)), 2);
}

TEST_F(AnnotationFixture, AnElementShowsOnlyInTheMapsItsSelectorNames)
{
    // Per element of a group: its node ('+'), or the empty group that keeps
    // the place of an element left out of that map ('-').
    auto built = [&](osg::Group* group) {
        std::string out;
        // A null group gives an empty string, so a missing group shows up as a failed comparison
        // instead of a crash.
        for (unsigned i = 0; group && i < group->getNumChildren(); ++i)
            out += dynamic_cast<osgEarth::Annotation::AnnotationNode*>(group->getChild(i)) ? '+' : '-';
        return out;
    };
    const std::string line = "LINESTRING(110 30 0,111 31 0)";
    open(document({feature("none", line), feature("both", line, {{"is2d3d", "map_2d_3d"}}),
                   feature("flat", line, {{"is2d3d", "map_2d"}}), feature("globe", line, {{"is2d3d", "map_3d"}})}));
    // The elements are none, both, flat and globe, in that order. An element without a selector
    // shows in both maps, flat is left out of 3D and globe is left out of 2D.
    EXPECT_EQ(built(panel()->annotationGroup3d()), "++-+");
    EXPECT_EQ(built(panel()->annotationGroup2d()), "+++-");
    // A rebuild after an element is added keeps the rule; the new line is "map_2d_3d".
    addLine(panel());
    EXPECT_EQ(built(panel()->annotationGroup3d()), "++-++");
    EXPECT_EQ(built(panel()->annotationGroup2d()), "+++-+");
    // The left-out places still count: picking the last node finds element 4.
    osg::Group* flat = panel()->annotationGroup2d();
    EXPECT_EQ(panel()->getAnnoLayerIndex(flat, flat->getChild(4)), 4);
}

TEST_F(AnnotationFixture, NewElementsGetTheDefaultBillboardOrThePendingOne)
{
    open(document({place("a")}));
    addLine(panel());
    // Copies the last child within this one statement, because the temporaries that doc3d() and
    // child() return may be gone after it. The block is known to have a child, since a line was
    // just added.
    const Config added = *std::prev(doc3d().child("annotations").children().end());
    // Collects "key=value" in stored order, so the comparison also fails when a key is moved,
    // missing or added.
    QStringList keys;
    for (const Config& c : added.child("billboard").children()) {
        keys << QString::fromStdString(c.key()) + "=" + QString::fromUtf8(c.value().c_str());
    }
    EXPECT_EQ(keys, (QStringList{"enabled=false", "properties=" + ZRCommon::g_Properties(),
                                 "background_color=#00ff007f", "line_color=#ffff00ff", "offset_pixel=50 150",
                                 "follow=true", "url=", "width=100", "height=20"}));
    // A pending billboard goes to the next element and is used up.
    Config pending("billboard");
    pending.add("enabled", "true");
    // Set before the add, which takes this billboard instead of the default and then empties the
    // member, so later elements get the default again.
    panel()->pendingBillboard = pending;
    addLine(panel());
    const Config last = *std::prev(doc3d().child("annotations").children().end());
    EXPECT_EQ(last.child("billboard").value("enabled"), "true");
    EXPECT_TRUE(panel()->pendingBillboard.empty());
}

TEST_F(AnnotationFixture, WorkgroupAndCategoryDeletionsTakeEveryLeaf)
{
    // The two members of the workgroup, a and c, are elements 0 and 2 with b between them.
    // Deleting a moves c to 1, so a deletion that went on using the old indexes would miss c or
    // remove b.
    open(document({place("a", 1, 1, {{"workgroup", "g"}}), place("b"), place("c", 1, 1, {{"workgroup", "g"}})}));
    // With layIndex at -1 no single element is chosen, and deleteNode() works from currentItem and
    // takes the leaves below it.
    panel()->layIndex = -1;
    panel()->currentItem = leaf(0)->parent();
    panel()->deleteNode();
    EXPECT_EQ(blockNames(doc3d()), QStringList{"place:b"});
    EXPECT_EQ(treeNames(), QStringList{"b"});
}

TEST_F(AnnotationFixture, DeletingFromTheCategoryItemTakesGroupedAndPlainLeaves)
{
    // One leaf sits below a workgroup item and the other directly below the category, so the
    // deletion has to reach both levels before the block can go.
    open(document({place("a", 1, 1, {{"workgroup", "g"}}), place("b")}));
    panel()->layIndex = -1;
    panel()->currentItem = m_dock->getTypeItem(SceneAnnotation);
    panel()->deleteNode();
    EXPECT_FALSE(doc3d().hasChild("annotations"));
}

} // namespace
