// The drawing dialog's type table, its optional rows, the proposed names and
// the front-end operations.
#include "ShapeFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>

using osgEarth::Config;

namespace {

// Checks the static lookups of the type table against sampled rows, then drives dialogs to see
// which form rows a key shows, how names are numbered and when a shape counts as unsaved, saved or
// dropped. Index, key, kind, end rule and twin describe one type from different sides, so a key
// moved in the list breaks several checks at once. The dialog tests open a scene first, then
// select a key with draw() and send clicks. The last ones cover closing early and the removal of
// drawing groups with their dialog.
struct KeyRow
{
    int index;
    const char* key;
    int kind;
    int endsAt; // 0 double click, n the n-th point
    int twin;   // -1 none
};

// A sample of the list, so indices may jump. Paired types appear from both sides, such as 8 with
// 27 and 27 with 8, while the rows below 8 and from 46 on have no twin and give -1.
const KeyRow kKeys[] = {
    {0, "place", 0, 1, -1},
    {1, "polyline", 1, 0, -1},
    {2, "arc_line", 1, 3, -1},
    {4, "sector_search", 1, 2, -1},
    {6, "arrow_straight_line", 1, 2, -1},
    {7, "custom_line", 1, 2, -1},
    {8, "double_polyline", 1, 0, 27},
    {11, "circle_line", 1, 2, 30},
    {17, "gather_place", 1, 3, 36},
    {21, "arraw_attack", 1, 0, 40},
    {24, "double_arraw", 1, 4, 43},
    {25, "three_arrow_line", 1, 5, 44},
    {26, "curve_close_line", 1, 0, 45},
    {27, "double_poly_area", 2, 0, 8},
    {30, "circle_area", 2, 2, 11},
    {40, "arraw_attack_area", 2, 0, 21},
    {44, "three_arrow_area", 2, 5, 25},
    {45, "curve_close_area", 2, 0, 26},
    {46, "label", 4, 1, -1},
    {47, "model", 5, 1, -1},
    {48, "circle", 6, 1, -1},
    {49, "ellipse", 7, 1, -1},
    {50, "imageoverlay", 8, 3, -1},
    {51, "local_geometry", 9, 1, -1},
    {52, "rectangle", 10, 1, -1},
};

} // namespace

// Has no SetUp that opens a scene, because the first test needs only static functions and another
// opens a document of its own. A test that draws must call openScene() itself.
class ShapeDialogTable : public ShapeFixture
{
};

TEST_F(ShapeDialogTable, KeysHaveTheirIndexKindEndRuleAndTwin)
{
    ASSERT_EQ(ShapeDialog::shapeKeys().size(), 53);
    for (const KeyRow& row : kKeys) {
        SCOPED_TRACE(row.key);
        // indexOf gives -1 for a missing key, so this catches a renamed key as well as a moved
        // one.
        EXPECT_EQ(ShapeDialog::shapeKeys().indexOf(row.key), row.index);
        EXPECT_EQ(ShapeDialog::kindOfIndex(row.index), row.kind);
        EXPECT_EQ(ShapeDialog::endPointCount(row.key), row.endsAt);
        EXPECT_EQ(ShapeDialog::twinIndex(row.index), row.twin);
    }
    // Every area is its line twin plus 19 and back.
    for (int line = 8; line <= 26; ++line) {
        EXPECT_EQ(ShapeDialog::twinIndex(ShapeDialog::twinIndex(line)), line);
    }
}

TEST_F(ShapeDialogTable, SelectingAKeyShowsItsRows)
{
    openScene();
    struct Rows
    {
        const char* key;
        int kind;
        // Expected visibility of the optional rows. height stands for two widgets, the height box
        // and the clamping check box, which appear together.
        bool width, mode, radius, height, model, picture, style;
    };
    const Rows rows[] = {
        {"place", 0, false, false, false, false, false, false, true},
        {"polyline", 1, false, true, false, true, false, false, true},
        {"double_curve_area", 2, true, true, false, true, false, false, true},
        {"circle_area", 2, false, true, true, true, false, false, true},
        {"label", 4, false, false, false, false, false, false, true},
        {"model", 5, false, false, false, false, true, false, false},
        {"imageoverlay", 8, false, false, false, false, false, true, false},
        {"rectangle", 10, false, false, false, false, false, false, true},
    };
    for (const Rows& r : rows) {
        SCOPED_TRACE(r.key);
        ShapeDialog* d = draw(r.key);
        EXPECT_EQ(d->getGeometryType(), r.kind);
        EXPECT_EQ(d->getShapeKey(), r.key);
        // Uses isHidden() because isVisible() is also false for a child whose window is not shown,
        // which would confuse a hidden row with a hidden dialog.
        EXPECT_EQ(!widget<QDoubleSpinBox>(d, "doubleSpinBox")->isHidden(), r.width);
        EXPECT_EQ(!widget<QComboBox>(d, "comboBoxbuildingStyles")->isHidden(), r.mode);
        EXPECT_EQ(!widget<QDoubleSpinBox>(d, "radiusSpinBox")->isHidden(), r.radius);
        EXPECT_EQ(!widget<QDoubleSpinBox>(d, "heightSpinBox")->isHidden(), r.height);
        EXPECT_EQ(!widget<QCheckBox>(d, "clampToTerrainCheckBox")->isHidden(), r.height);
        EXPECT_EQ(!d->getModelPicker()->isHidden(), r.model);
        EXPECT_EQ(!d->getPicPicker()->isHidden(), r.picture);
        EXPECT_EQ(!d->getStyleDock()->isHidden(), r.style);
        if (r.height) {
            // In a new dialog clamping can be changed while the height box is locked, for each
            // kind here that shows the two.
            EXPECT_TRUE(widget<QCheckBox>(d, "clampToTerrainCheckBox")->isEnabled());
            EXPECT_FALSE(widget<QDoubleSpinBox>(d, "heightSpinBox")->isEnabled());
        }
    }
}

TEST_F(ShapeDialogTable, AnUnknownKeySelectsNothingAndClicksAddNothing)
{
    openScene();
    ShapeDialog* d = draw("no_such_shape");
    EXPECT_EQ(d->getShapeIndex(), -1);
    // The kind falls back to 1, the same as for lines, so only the index of -1 or the empty key
    // tells that nothing is selected.
    EXPECT_EQ(d->getGeometryType(), 1);
    EXPECT_TRUE(d->getShapeKey().isEmpty());
    d->mapMouseClick(geo(110, 30), true, false);
    d->mapMouseClick(geo(111, 30), true, false);
    d->mapMouseDoubleClick(0);
    settle();
    EXPECT_TRUE(d->getDrawnPoints().empty());
    d->close();
    EXPECT_EQ(count(), 0);
}

TEST_F(ShapeDialogTable, NamesCountOnFromTheAnnotationsOfTheDocument)
{
    std::vector<Config> five;
    for (int i = 0; i < 5; ++i) {
        five.push_back(place("p" + std::to_string(i), 100 + i, 30));
    }
    openScene(document(five));
    ShapeDialog* d = draw("arrow_straight_line");
    // The suffix is the number of annotations of whatever type: the document holds five places and
    // no arrow, yet the first arrow gets 5.
    EXPECT_EQ(d->getCurrentShapeName(), "arrow_straight_line5");
    d->mapMouseClick(geo(110, 30), true, false);
    d->mapMouseClick(geo(110.1, 30), true, false);
    settle();
    // An arrow is complete at its second point but is still pending then. This third click belongs
    // to the next shape.
    d->mapMouseClick(geo(111, 31), true, false); // saves the arrow, starts the next
    EXPECT_EQ(count(), 6);
    EXPECT_EQ(last().value("name"), "arrow_straight_line5");
    EXPECT_EQ(d->getCurrentShapeName(), "arrow_straight_line6");
}

TEST_F(ShapeDialogTable, FrontEndOperationsSetTheForm)
{
    openScene();
    ShapeDialog* d = draw("double_polyline");
    d->setWallWidth(2.5);
    EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>(d, "doubleSpinBox")->value(), 2.5);
    // Both setters write the same spin box, so the later one wins and 3.5 is the width stored
    // below.
    d->setDoubleLineWidth(3.5);
    EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>(d, "doubleSpinBox")->value(), 3.5);
    // The list leaves out modes 0 and 1, plain line and plain area. Entry 0 therefore matches
    // setBuildingStyle(2) and entry 16 matches setBuildingStyle(18).
    EXPECT_EQ(d->getBuildingStyle().size(), 17);
    EXPECT_EQ(d->getBuildingStyle().first(), "wall_1");
    EXPECT_EQ(d->getBuildingStyle().last(), "trees_2");
    EXPECT_FALSE(d->isSaveShape());
    d->mapMouseClick(geo(110, 30), true, false);
    // One point already counts as unsaved work, even though a line needs two to be stored.
    EXPECT_TRUE(d->isSaveShape());
    EXPECT_TRUE(d->getSave());
    d->mapMouseClick(geo(110.1, 30), true, false);
    EXPECT_TRUE(d->saveCurrentShape());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(last().value("doublelinewidth"), "3.500000");
    EXPECT_FALSE(d->isSaveShape());
    // Saving ends the shape but not the drawing, so the next click can start another one with the
    // same dialog.
    EXPECT_TRUE(d->isOpenShape());
    d->mapMouseClick(geo(112, 30), true, false);
    d->deleteShape();
    EXPECT_FALSE(d->isSaveShape());
    d->removeHandler();
    // Removing the handler clears the selection too, leaving the same empty key as an unknown
    // type.
    EXPECT_EQ(d->getSaveOnEnd(), -1);
    EXPECT_TRUE(d->getShapeKey().isEmpty());
    d->close();
    // Still one: the point at (112, 30) was dropped by deleteShape(), so closing has nothing to
    // store.
    EXPECT_EQ(count(), 1);
}

TEST_F(ShapeDialogTable, ClosingSavesAThreePointSymbolWithTwoPoints)
{
    openScene();
    ShapeDialog* d = draw("arc_line");
    d->mapMouseClick(geo(110, 30), true, false);
    d->mapMouseClick(geo(110.2, 30.1), true, false);
    d->close();
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(last().value("militarytype"), "arc_line");
    // The type normally ends at its third point. Closing early stores just the two clicked points
    // and adds no computed arc vertices.
    EXPECT_EQ(vertices(last()).size(), 2u);
}

TEST_F(ShapeDialogTable, ADestroyedDialogTakesItsDrawingGroupsAlong)
{
    openScene();
    // Taken before any dialog exists, as the map nodes may already have children of their own.
    const unsigned before3d = m_app._mapNode->getNumChildren();
    const unsigned before2d = m_app._mapNode2d->getNumChildren();
    draw("polyline");
    EXPECT_EQ(m_app._mapNode->getNumChildren(), before3d + 1);
    EXPECT_EQ(m_app._mapNode2d->getNumChildren(), before2d + 1);
    draw("polyline"); // closes the first, which goes on the next turn
    settle(10);
    // Qt holds back deleteLater() objects until control returns to a suitable event loop, so the
    // deletion is forced here. Without it the closed dialog's groups could still be counted,
    // giving 2 extra children instead of 1.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_app._mapNode->getNumChildren(), before3d + 1);
    EXPECT_EQ(m_app._mapNode2d->getNumChildren(), before2d + 1);
}
