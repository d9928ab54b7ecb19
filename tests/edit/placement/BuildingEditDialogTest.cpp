// The building editor over a recording drawing link: types and style
// indices, the style values, saving on a type change, Next and OK, and Undo
// limited to the buildings it saved.
#include "BuildingEditDialog.h"
#include "PlacementFakes.h"
#include "PublicProperty.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using quorvia_test::formChild;

namespace {

// Each test gets a fresh dialog wired to a FakeDrawing. The tests act on the form's widgets by
// object name and read what the dialog sent from the fake's fields and lists, so renaming a widget
// in the form breaks them. The drawing is declared before the dialog, so the dialog, which was
// given a pointer to it, is destroyed first.
class BuildingEditDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two buildings exist before the preparation, which is why the tests expect a start count
        // of 2 and a first proposed name ending in 3.
        drawing.annotations = QStringList{"old1", "old2"};
        dialog = std::make_unique<BuildingEditDialog>(nullptr, static_cast<ShapeDrawingLink*>(&drawing));
        dialog->initBuildingEdit();
    }
    // The chooser is static and outlives the dialog, so one set by a test would still answer in
    // the next test if it were not reset here.
    void TearDown() override { BuildingEditDialog::setTextureChooser(nullptr); }
    QStringList styleBox() const
    {
        QStringList items;
        for (int i = 0; i < formChild<QComboBox>(*dialog, "buildingStyleComboBox")->count(); ++i) {
            items << formChild<QComboBox>(*dialog, "buildingStyleComboBox")->itemText(i);
        }
        return items;
    }
    // Saves one building as a user would. The points are set on every call because a shape without
    // points is not saved, and the name goes in before the click because Next saves under the name
    // the form holds at that moment.
    void draw(const QString& name)
    {
        drawing.hasPoints = true;
        formChild<QLineEdit>(*dialog, "nameLineEdit")->setText(name);
        formChild<QPushButton>(*dialog, "nextPushButton")->click();
    }
    // Searches from the newest edit backwards, so later edits of other keys do not hide the one
    // asked for. A key that was not sent gives an invalid QVariant, which reads as 0 or false, so
    // a check against those values would not show that an edit happened.
    QVariant lastEdit(const QString& styleKey) const
    {
        for (auto it = drawing.styleEdits.rbegin(); it != drawing.styleEdits.rend(); ++it) {
            if (it->styleKey == styleKey) {
                return it->value;
            }
        }
        return QVariant();
    }

    FakeDrawing drawing;
    std::unique_ptr<BuildingEditDialog> dialog;
};

} // namespace

TEST_F(BuildingEditDialogTest, PreparedForAPolygonBuildingWithTheFirstBuildingStyle)
{
    // The openings are kept in call order: preparation first opens a polyline with true, and the
    // last opening, once the polygon type is chosen, carries false.
    EXPECT_EQ(drawing.opened.front(), std::make_pair(QString("polyline"), true));
    EXPECT_EQ(formChild<QComboBox>(*dialog, "buildingTypeComboBox")->currentIndex(), 2);
    EXPECT_EQ(drawing.shapeKey, "polygon_area");
    EXPECT_EQ(drawing.opened.back().second, false);
    EXPECT_EQ(drawing.modes.back(), 1);
    EXPECT_EQ(dialog->wallStyleNames().size(), 5);
    EXPECT_EQ(styleBox(), dialog->buildingStyleNames());
    EXPECT_EQ(styleBox().size(), 12);
    // The drawing numbers walls and buildings in one run that begins at 2. The five wall styles
    // take 2 to 6, so the first building style, at combo index 0, is 0 + 5 + 2 = 7.
    EXPECT_EQ(drawing.styleIndices.back(), 5 + 2);
    // The dialog has not been shown, so isVisible() would be false for every widget. isVisibleTo()
    // asks whether the box would appear if the dialog did.
    EXPECT_FALSE(formChild<QDoubleSpinBox>(*dialog, "wallWidthSpinBox")->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->startCount(), 2);
    // The proposed name carries the type's text in place of the translated key.
    EXPECT_EQ(formChild<QLineEdit>(*dialog, "nameLineEdit")->text(),
              formChild<QComboBox>(*dialog, "buildingTypeComboBox")->currentText() + "3");
}

TEST_F(BuildingEditDialogTest, WallsShowTheirWidthAndCountStylesFromTwo)
{
    // Type 2 is missing because preparation has already selected it. Each row differs from the
    // type before it, so every setCurrentIndex is a real change and the combo box signals it.
    const struct
    {
        int type;
        const char* key;
        bool wall;
        int firstStyle;
    } types[] = {{0, "double_poly_area", true, 2}, {1, "double_curve_area", true, 2},
                 {3, "circle_area", false, 7},     {4, "ellipse_area", false, 7},
                 {5, "rect_area", false, 7},       {6, "curve_close_area", false, 7}};
    for (const auto& t : types) {
        // Emptied for each type, so that a width found afterwards was sent by this change and not
        // by an earlier wall.
        drawing.widths.clear();
        formChild<QComboBox>(*dialog, "buildingTypeComboBox")->setCurrentIndex(t.type);
        EXPECT_EQ(drawing.shapeKey, t.key);
        EXPECT_EQ(formChild<QDoubleSpinBox>(*dialog, "wallWidthSpinBox")->isVisibleTo(dialog.get()), t.wall) << t.key;
        EXPECT_EQ(formChild<QLabel>(*dialog, "wallWidthLabel")->isVisibleTo(dialog.get()), t.wall) << t.key;
        EXPECT_EQ(styleBox().size(), t.wall ? 5 : 12) << t.key;
        EXPECT_EQ(drawing.styleIndices.back(), t.firstStyle) << t.key;
        EXPECT_EQ(drawing.widths.empty(), !t.wall) << t.key;
    }
    formChild<QComboBox>(*dialog, "buildingTypeComboBox")->setCurrentIndex(0);
    formChild<QComboBox>(*dialog, "buildingStyleComboBox")->setCurrentIndex(4);
    // A wall counts without the five: the last wall style, at index 4, is 6.
    EXPECT_EQ(drawing.styleIndices.back(), 4 + 2);
    formChild<QComboBox>(*dialog, "buildingTypeComboBox")->setCurrentIndex(2);
    formChild<QComboBox>(*dialog, "buildingStyleComboBox")->setCurrentIndex(11);
    // The last building style, at index 11, is 18, the end of the run.
    EXPECT_EQ(drawing.styleIndices.back(), 11 + 5 + 2);
    // The type is a polygon here and the width box is hidden, yet a change of its value still
    // reaches the drawing.
    formChild<QDoubleSpinBox>(*dialog, "wallWidthSpinBox")->setValue(1.5);
    EXPECT_EQ(drawing.widths.back(), 1.5);
}

TEST_F(BuildingEditDialogTest, TheStyleValuesComeFromTheShapeAndEditsGoBack)
{
    // The expected height is asked from the fake and not written as a number, so the test follows
    // the fake's own values.
    const double height = drawing.getBuildingValue("polygon_area", "extrusion-height").toDouble();
    EXPECT_DOUBLE_EQ(formChild<QDoubleSpinBox>(*dialog, "heightSpinBox")->value(), height);
    EXPECT_EQ(formChild<QLineEdit>(*dialog, "wallTexLineEdit")->text(), "polygon_area/skin-vertical-img.jpg");
    EXPECT_FALSE(formChild<QCheckBox>(*dialog, "tiledCheckBox")->isChecked());
    EXPECT_DOUBLE_EQ(lastEdit("extrusion-height").toDouble(), height); // written back as loaded

    formChild<QDoubleSpinBox>(*dialog, "heightSpinBox")->setValue(33);
    EXPECT_EQ(drawing.styleEdits.back().shapeKey, "polygon_area");
    EXPECT_EQ(drawing.styleEdits.back().styleKey, "extrusion-height");
    EXPECT_DOUBLE_EQ(drawing.styleEdits.back().value.toDouble(), 33);
    const struct
    {
        QDoubleSpinBox* box;
        const char* key;
    } boxes[] = {{formChild<QDoubleSpinBox>(*dialog, "wallTexWidthSpinBox"), "skin-vertical-width"},
                 {formChild<QDoubleSpinBox>(*dialog, "wallTexHeightSpinBox"), "skin-vertical-height"},
                 {formChild<QDoubleSpinBox>(*dialog, "topTexWidthSpinBox"), "skin-horizontal-width"},
                 {formChild<QDoubleSpinBox>(*dialog, "topTexHeightSpinBox"), "skin-horizontal-height"}};
    for (const auto& b : boxes) {
        // A spin box signals only a changed value, so the test adds to whatever was loaded. A
        // fixed number could equal the loaded one and send nothing.
        b.box->setValue(b.box->value() + 2);
        EXPECT_EQ(drawing.styleEdits.back().styleKey, b.key);
    }
    // The box was found unchecked above, so one click turns it on and true must be sent.
    formChild<QCheckBox>(*dialog, "tiledCheckBox")->click();
    EXPECT_EQ(lastEdit("skin-tiled").toBool(), true);
    formChild<QLineEdit>(*dialog, "topTexLineEdit")->setText("roof.png");
    // setText() does not emit editingFinished, which normally comes from Return or from leaving
    // the field, so the test emits it itself.
    emit formChild<QLineEdit>(*dialog, "topTexLineEdit")->editingFinished();
    EXPECT_EQ(lastEdit("skin-horizontal-img").toString(), "roof.png");
    // The chooser stands in for the file dialog, which would otherwise wait for a user.
    BuildingEditDialog::setTextureChooser([](QWidget*) { return QString("bricks.jpg"); });
    formChild<QPushButton>(*dialog, "chooseWallTexButton")->click();
    EXPECT_EQ(formChild<QLineEdit>(*dialog, "wallTexLineEdit")->text(), "bricks.jpg");
    EXPECT_EQ(lastEdit("skin-vertical-img").toString(), "bricks.jpg");
    BuildingEditDialog::setTextureChooser([](QWidget*) { return QString(); }); // cancelled
    // The number of edits is compared, not the last value, so that sending the old texture again
    // would also fail the test.
    const size_t edits = drawing.styleEdits.size();
    formChild<QPushButton>(*dialog, "chooseTopTexButton")->click();
    EXPECT_EQ(drawing.styleEdits.size(), edits);
}

TEST_F(BuildingEditDialogTest, NextSavesUnderTheFormsNameAndATypeChangeSavesTheShapeFirst)
{
    formChild<QComboBox>(*dialog, "is2d3dComboBox")->setCurrentIndex(0);
    formChild<QLineEdit>(*dialog, "workgroupLineEdit")->setText("district");
    draw("town hall");
    EXPECT_EQ(drawing.annotations.last(), "town hall");
    // The drawing receives the translated text of the entry, not its index or its key.
    EXPECT_EQ(drawing.is2d3d, PublicProperty::getTranslateString("map_2d_3d"));
    EXPECT_EQ(drawing.workgroup, "district");
    // The two old buildings and the town hall make three, so the next proposal ends in 4.
    EXPECT_EQ(formChild<QLineEdit>(*dialog, "nameLineEdit")->text(),
              formChild<QComboBox>(*dialog, "buildingTypeComboBox")->currentText() + "4");

    drawing.hasPoints = true;
    formChild<QLineEdit>(*dialog, "nameLineEdit")->setText("half drawn");
    const int dialogs = drawing.dialogs;
    // The half drawn shape has to be saved before the new type's shape dialog replaces it, or its
    // points would be lost. The change opens exactly one dialog.
    formChild<QComboBox>(*dialog, "buildingTypeComboBox")->setCurrentIndex(5);
    EXPECT_EQ(drawing.annotations.last(), "half drawn");
    EXPECT_EQ(drawing.dialogs, dialogs + 1);
    EXPECT_EQ(drawing.shapeKey, "rect_area");

    // Without points nothing is saved; OK closes the shape dialog too.
    dialog->show();
    formChild<QPushButton>(*dialog, "okPushButton")->click();
    // Two old ones, the town hall and the half drawn one make four: OK has added nothing.
    EXPECT_EQ(drawing.annotations.size(), 4);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(drawing.closes, 1);
}

TEST_F(BuildingEditDialogTest, UndoDeletesOnlyTheBuildingsSavedHereNewestFirst)
{
    // The saved buildings take positions 2 and 3, behind the two old ones, and the foreign one
    // then takes 4. Undo must therefore delete position 3 and not simply the last.
    draw("b1");
    draw("b2");
    drawing.annotations << "made elsewhere"; // after them, by another tool
    formChild<QPushButton>(*dialog, "undoPushButton")->click();
    EXPECT_EQ(drawing.annotations, (QStringList{"old1", "old2", "b1", "made elsewhere"}));
    // This moves b1 from position 2 to 1, so a position remembered when it was saved would now
    // point at the foreign building.
    drawing.annotations.removeAt(0); // an older one deleted elsewhere: positions shift
    formChild<QPushButton>(*dialog, "undoPushButton")->click();
    EXPECT_EQ(drawing.annotations, (QStringList{"old2", "made elsewhere"}));
    // Nothing saved here is left, so a third press must leave the list alone. The deleted
    // positions stay 3 and 1.
    formChild<QPushButton>(*dialog, "undoPushButton")->click();
    EXPECT_EQ(drawing.annotations, (QStringList{"old2", "made elsewhere"}));
    EXPECT_EQ(drawing.deleted, (std::vector<int>{3, 1}));
    // A new preparation forgets the earlier buildings.
    draw("b3");
    // The second preparation starts the record anew, so b3 counts as an existing building and Undo
    // leaves it.
    dialog->initBuildingEdit();
    formChild<QPushButton>(*dialog, "undoPushButton")->click();
    EXPECT_EQ(drawing.annotations.last(), "b3");
}
