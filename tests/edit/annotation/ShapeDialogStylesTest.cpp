// Style texts of the drawing dialog: defaults, the style tree, the modes and
// their twins, line stipples and the building values of the front ends.
#include "ShapeFixture.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QCheckBox>
#include <QComboBox>
#include <osgEarthSymbology/LineSymbol>

using osgEarth::Config;

class ShapeDialogStyles : public ShapeFixture
{
protected:
    void SetUp() override
    {
        ShapeFixture::SetUp();
        openScene();
    }
};

TEST_F(ShapeDialogStyles, DefaultTextsPerKind)
{
    EXPECT_TRUE(ShapeDialog::defaultStyleText(1, "curve").contains("stroke-tessellation-segments:1;"));
    EXPECT_TRUE(ShapeDialog::defaultStyleText(1, "polyline").contains("stroke-tessellation-segments:5;"));
    EXPECT_TRUE(ShapeDialog::defaultStyleText(2, "double_curve_area").endsWith("stroke-tessellation-segments:1;"));
    EXPECT_EQ(ShapeDialog::defaultStyleText(4, "label"), "text-fill:#ffff00;text-size:25;text-align:center-center;");
    EXPECT_EQ(ShapeDialog::defaultStyleText(5, "model"), "model:\"/models/tree1.osgb.45.scale\";model-scale: auto;");
    EXPECT_EQ(ShapeDialog::defaultStyleText(10, "rectangle"), ShapeDialog::defaultStyleText(7, "ellipse"));
    EXPECT_TRUE(ShapeDialog::defaultStyleText(8, "imageoverlay").isEmpty());
    // A dialog shows the style of the chosen type as a tree in its dock.
    ShapeDialog* d = draw("polyline");
    EXPECT_TRUE(d->getStyleText(1).startsWith("stroke:#0f57ff;stroke-width:2px;"));
    ASSERT_NE(d->setShapeStylePropert(), nullptr);
    EXPECT_EQ(d->getStyleDock()->browser()->topLevelItems().size(), 1);
    EXPECT_EQ(d->getBuildingValue("polyline", "stroke-width").toString(), "2px");
    EXPECT_FALSE(d->getBuildingValue("polyline", "no-such-key").isValid());
    // An overlay has no style text and an empty tree.
    d = draw("imageoverlay");
    EXPECT_TRUE(d->getStyleText(50).isEmpty());
}

TEST_F(ShapeDialogStyles, AnEditedRowChangesTheStoredText)
{
    ShapeDialog* d = draw("polyline");
    d->editBuildingModel("polyline", "stroke-width", "7px");
    EXPECT_TRUE(d->getStyleText(1).contains("stroke-width:7px;"));
    EXPECT_EQ(d->getBuildingValue("polyline", "stroke-width").toString(), "7px");
    d->mapMouseClick(geo(110, 30), true, false);
    d->mapMouseClick(geo(110.1, 30), true, false);
    d->close();
    ASSERT_EQ(count(), 1);
    EXPECT_NE(last().child("style").value().find("stroke-width:7px;"), std::string::npos);
}

TEST_F(ShapeDialogStyles, ModesSwitchBetweenTwinsAndBuildings)
{
    ShapeDialog* d = draw("arraw_attack");
    auto* mode = widget<QComboBox>(d, "comboBoxbuildingStyles");
    ASSERT_EQ(mode->count(), 19);
    d->setBuildingStyle(1);
    EXPECT_EQ(d->getShapeIndex(), 40);
    EXPECT_EQ(d->getShapeKey(), "arraw_attack_area");
    EXPECT_EQ(d->getGeometryType(), 2);
    EXPECT_EQ(d->getStyleText(40), ShapeDialog::defaultStyleText(2, "arraw_attack_area"));
    EXPECT_EQ(d->getCurrentShapeName(), "arraw_attack_area0");
    d->setBuildingStyle(0);
    EXPECT_EQ(d->getShapeIndex(), 21);
    EXPECT_EQ(d->getGeometryType(), 1);

    // A plain polyline stays itself and is drawn as an area.
    d = draw("polyline");
    d->setBuildingStyle(1);
    EXPECT_EQ(d->getShapeIndex(), 1);
    EXPECT_EQ(d->getGeometryType(), 2);

    // A building: its extrusion, and no clamping.
    d = draw("polygon_area");
    d->setBuildingStyle(11);
    EXPECT_TRUE(d->getStyleText(29).contains("extrusion-height:186;"));
    EXPECT_TRUE(d->getStyleText(29).contains(
        "skin-vertical-img:\"models/resources/textures_us/commercial/45storyglassmodern.jpg\";"));
    EXPECT_FALSE(widget<QCheckBox>(d, "clampToTerrainCheckBox")->isEnabled());
    // The trees follow the line with their model.
    d->setBuildingStyle(18);
    EXPECT_TRUE(d->getStyleText(29).endsWith("model:\"/models/tree3.osgb\";"));
    d->setBuildingStyle(2);
    EXPECT_TRUE(d->getStyleText(29).contains("skin-vertical-img:\"images/wall/wall1.jpg\";"));
    EXPECT_EQ(d->getGeometryType(), 2);
}

TEST_F(ShapeDialogStyles, StipplePatterns)
{
    const std::pair<const char*, unsigned short> rows[] = {
        {"_______", 0xFFFF},        {". . .", 0x1111},          {"____ . ____", 0x27FF},
        {"_____ _ _____", 0x33FF},  {"____ ____ ____", 0x3F3F}, {"____ . . ____", 0x24FF},
        {"____ . . . ____", 0x55FF}, {"__  __  __", 0xFFFF},    {"unknown", 0xFFFF},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ShapeDialog::stipplePattern(row.first), row.second) << row.first;
    }
    ShapeDialog* d = draw("polyline");
    d->editBuildingModel("polyline", "stroke-stipple-pattern", 1); // ". . ."
    const auto* line = d->getKindStyle(1).get<osgEarth::Symbology::LineSymbol>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->stroke()->stipplePattern().get(), 0x1111);
}

TEST_F(ShapeDialogStyles, TheEditModeKeepsThePlaceIconSettings)
{
    ShapeDialog* d = draw("place", true);
    d->setShapeType("place", 0, ShapeDialog::defaultStyleText(0, "place"), "map_2d_3d", 0.0);
    EXPECT_TRUE(d->getStyleText(0).contains("text-fill-opacity:0;icon-align:center-center;icon-scale:0.5;"));
}
