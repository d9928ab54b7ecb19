// Selecting annotation elements under the mouse and reopening one in the
// drawing dialog for point editing.
#include "ShapeFixture.h"

#include <QDoubleSpinBox>
#include <QMenu>

using osgEarth::Config;

namespace {

// The panel's menu hook, for the "edit" entry.
class EditAccess : public AnnotationProperty
{
public:
    using AnnotationProperty::editAnnoMenu;
};

// The argument is a copy, so removing the key leaves the caller's Config as it was. The save and
// put-back tests compare elements without "billboard", so a difference in that one key does not
// fail them.
Config withoutBillboard(Config c)
{
    c.remove("billboard");
    return c;
}

} // namespace

// Fetches scene nodes by child index. The tests use one number both for the node and for the
// element's place in the "annotations" block, which works only while each element has one node, in
// document order.
class AnnotationEditing : public ShapeFixture
{
protected:
    osg::Node* node3d(int i) const { return panel()->annotationGroup3d()->getChild(unsigned(i)); }
    osg::Node* node2d(int i) const { return panel()->annotationGroup2d()->getChild(unsigned(i)); }
};

// Picks a node and checks which element indices would move with it. Elements 0 and 2 share the
// workgroup "team_c", so picking either gives {0, 2}. "team" lacks the "_c" ending and "d" has no
// workgroup, so 1 and 3 are selected alone.
TEST_F(AnnotationEditing, AWorkgroupEndingInUnderscoreCIsSelectedWhole)
{
    openScene(document({place("a", 110, 30, {{"workgroup", "team_c"}}), place("b", 111, 30, {{"workgroup", "team"}}),
                        place("c", 112, 30, {{"workgroup", "team_c"}}), place("d", 113, 30)}));
    const struct
    {
        int picked;
        QList<int> moved;
    } rows[] = {{0, {0, 2}}, {2, {0, 2}}, {1, {1}}, {3, {3}}};
    for (const auto& row : rows) {
        panel()->setCurrentIndex(node3d(row.picked), true);
        EXPECT_EQ(panel()->getLayIndex(), row.picked);
        EXPECT_EQ(panel()->getMoveIndices(), row.moved) << row.picked;
    }
    // The same element picked through the 2D group; the flag changes together with the group the
    // node comes from.
    panel()->setCurrentIndex(node2d(1), false);
    EXPECT_EQ(panel()->getMoveIndices(), (QList<int>{1}));
    panel()->setCurrentIndex(nullptr, true);
    // -2 stands for no selection. The index lookup returns the same value for a node it cannot
    // match.
    EXPECT_EQ(panel()->getLayIndex(), -2);
    // A left press selects with the property tree.
    panel()->setCurrentAnnotation(node3d(3), true, false);
    EXPECT_EQ(panel()->getLayIndex(), 3);
    EXPECT_NE(panel()->setAnnotationPropert(), nullptr);
}

// Opens one element at a time and checks what the dialog makes of it. A stored "militarytype"
// becomes the shape key, as for "f1". Without one the key follows the geometry, "polygon_area" for
// a polygon and "polyline" for a line, while places and labels use their own kind.
TEST_F(AnnotationEditing, ElementsReopenWithTheirTypeKeyAndCode)
{
    struct Row
    {
        Config element;
        const char* key;
        // The expected geometry type: 0 for the place, 1 for the line, 2 for the polygons and 4
        // for the label.
        int kind;
        // The expected value of the width box. Only "f3" stores a "doublelinewidth"; the rows
        // without that key expect 0.
        double width;
    };
    const Row rows[] = {
        {feature("f1", "POLYGON((110 30 0,111 30 0,111 31 0))", {{"militarytype", "arraw_attack"}}), "arraw_attack", 2,
         0.0},
        {feature("f2", "POLYGON((110 30 0,111 30 0,111 31 0))"), "polygon_area", 2, 0.0},
        {feature("f3", "LINESTRING(110 30 0,111 30 0)", {{"doublelinewidth", "2.5"}}), "polyline", 1, 2.5},
        {place("p"), "place", 0, 0.0},
        {[] {
             // Built as a place to get a "position" child, which element() would not add. Both
             // kinds keep their name under "text", so changing the key is enough to make it a
             // label.
             Config label = place("l");
             label.key() = "label";
             return label;
         }(),
         "label", 4, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        openScene(document({row.element}));
        panel()->editAnnotationNode(node3d(0), false, true);
        ShapeDialog* d = dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getShapeKey(), row.key);
        EXPECT_EQ(d->getGeometryType(), row.kind);
        EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>(d, "doubleSpinBox")->value(), row.width);
        EXPECT_TRUE(d->isEditMode());
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(panel()->getEditedViewSelector(), "map_2d_3d");
        // The element is out of the document and the tree until it is saved.
        EXPECT_EQ(count(), 0);
        EXPECT_TRUE(treeNames().isEmpty());
        // The handler goes first, because removing it ends the edit and hands the held element
        // back, which needs the dock and panel alive. Only then are the dock and the nodes
        // dropped, so that the next row starts with empty scene roots.
        d->removeHandler();
        m_dock.reset();
        m_properties.reset();
        m_app._root->removeChildren(0, m_app._root->getNumChildren());
        m_app._root2d->removeChildren(0, m_app._root2d->getNumChildren());
    }
}

// Follows one edit from start to end: the element leaves the document, a click saves it, and the
// saved copy is compared with the stored one. "route" is last both before and after, so back() and
// last() give the same element.
TEST_F(AnnotationEditing, APickEditRoundTripGivesTheElementBack)
{
    Config original = feature("route", "LINESTRING(110 30 0,110.5 30.2 0,111 30 0)",
                              {{"militarytype", "polyline"}, {"workgroup", "w"}, {"description", "first"}});
    openScene(document({place("other", 100, 20), original}));
    const Config before = withoutBillboard(AnnotationProperty::annotationElements(doc3d()).back());
    ASSERT_TRUE(panel()->isEditArmed(true));
    panel()->editAnnotationNode(node3d(1), false, true);
    // Arming is kept per view. Starting the edit disarms the view it came from and leaves the
    // other one ready.
    EXPECT_FALSE(panel()->isEditArmed(true));
    EXPECT_TRUE(panel()->isEditArmed(false));
    ASSERT_EQ(count(), 1);
    ShapeDialog* d = dialog();
    EXPECT_EQ(d->getDrawnPoints().size(), 3u);
    EXPECT_EQ(d->getCurrentShapeName(), "route");
    // A second right click in the same view does nothing.
    panel()->editAnnotationNode(node3d(0), false, true);
    // The same pointer shows that no second dialog took the place of the one that is editing
    // "route".
    EXPECT_EQ(dialog(), d);
    // The next click on the globe saves the edited shape and ends editing.
    d->mapMouseClick(geo(120, 10), true, false);
    settle();
    ASSERT_EQ(count(), 2);
    const Config after = withoutBillboard(last());
    EXPECT_EQ(after.value("name"), "route");
    EXPECT_EQ(after.value("workgroup"), "w");
    EXPECT_EQ(after.value("description"), "first");
    // The click at (120, 10) must not become a fourth vertex; the three stored ones have to come
    // back equal.
    EXPECT_EQ(vertices(after), vertices(before));
    EXPECT_FALSE(panel()->holdsEditedElement());
    EXPECT_FALSE(d->isHandlerInstalled(true));
    // Adding an element armed both views again.
    EXPECT_TRUE(panel()->isEditArmed(true));
}

TEST_F(AnnotationEditing, AnEditEndedWithoutSavingPutsTheElementBack)
{
    Config original = place("mark", 110, 30, {{"description", "kept"}, {"icon", "images/junbiao/tank.png"}});
    openScene(document({original, place("other", 100, 20)}));
    const Config before = withoutBillboard(AnnotationProperty::annotationElements(doc3d()).front());
    panel()->editAnnotationNode(node3d(0), false, true);
    // Only "other" is left; "mark" is held by the panel until the edit ends.
    ASSERT_EQ(count(), 1);
    EXPECT_TRUE(panel()->holdsEditedElement());
    // The scene is cleared under the hidden dialog: nothing is saved, the
    // element comes back as it was.
    dialog()->removeHandler();
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(withoutBillboard(last()), before);
    // The element is put back at the end and not at its old index 0, so the order changes from
    // mark, other to other, mark. Indices taken before an edit are therefore not valid after it.
    EXPECT_EQ(treeNames(), (QStringList{"other", "mark"}));
    EXPECT_FALSE(panel()->holdsEditedElement());
    // Closing afterwards adds nothing more.
    dialog()->close();
    // A count of 3 would mean that closing had put the element back a second time.
    EXPECT_EQ(count(), 2);
}

TEST_F(AnnotationEditing, AReopenedPlaceKeepsItsIcon)
{
    openScene(document({place("mark", 110, 30, {{"icon", "images/junbiao/tank.png"}})}));
    panel()->editAnnotationNode(node3d(0), false, true);
    ASSERT_EQ(count(), 0);
    dialog()->mapMouseClick(geo(0, 0), true, false);
    settle();
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(last().value("text"), "mark");
    EXPECT_EQ(last().value("icon"), "images/junbiao/tank.png");
    // The click that ended the edit was at (0, 0). A longitude still at 110 shows that it saved
    // the place without moving it.
    EXPECT_NEAR(AnnotationProperty::pointText(last()).x(), 110.0, 1e-9);
}

TEST_F(AnnotationEditing, TheEditEntryReopensAPlottingSymbolInAShownDialog)
{
    openScene(document({feature("f", "LINESTRING(110 30 0,111 30 0)", {{"militarytype", "arraw_fine_line"}}),
                        feature("g", "LINESTRING(110 30 0,111 30 0)")}));
    auto* access = static_cast<EditAccess*>(static_cast<AnnotationProperty*>(panel()));
    QMenu menu;
    // The element without a plotting type is tried first, while the menu is empty. The single
    // action found later must then belong to index 0.
    panel()->setLayIndex(1);
    access->editAnnoMenu(&menu);
    EXPECT_TRUE(menu.actions().isEmpty()); // no plotting type: no "edit"
    panel()->setLayIndex(0);
    access->editAnnoMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 1);
    menu.actions().first()->trigger();
    ShapeDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isEditMode());
    EXPECT_EQ(d->getShapeKey(), "arraw_fine_line");
    // "g" alone remains while "f" is open in the dialog.
    EXPECT_EQ(count(), 1);
    d->close(); // saves the reopened symbol
    EXPECT_EQ(count(), 2);
    // A saved symbol is appended behind "g", so last() is the reopened one.
    EXPECT_EQ(last().value("militarytype"), "arraw_fine_line");
    EXPECT_FALSE(panel()->holdsEditedElement());
}
