// Style texts of the drawing dialog: defaults, the style tree, the modes and
// their twins, line stipples and the building values of the front ends.
#include "PublicProperty.h"
#include "ShapeFixture.h"
#include "TestSupport.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <osgEarthSymbology/LineSymbol>

using osgEarth::Config;

namespace {

// The tree of the dialog's style dock.
QTreeWidget* styleTree(ShapeDialog* d)
{
    return d->getStyleDock()->findChild<QTreeWidget*>();
}

// The first row of the style dock that shows text as its name, or null.
QTreeWidgetItem* styleRow(ShapeDialog* d, const QString& text)
{
    for (QTreeWidgetItemIterator it(styleTree(d)); *it; ++it) {
        if ((*it)->text(0) == text) {
            return *it;
        }
    }
    return nullptr;
}

QStringList texts(const QMenu& menu)
{
    QStringList out;
    for (const QAction* a : menu.actions()) {
        out << a->text();
    }
    return out;
}

// The width of the line style the preview is drawn with.
float lineWidth(ShapeDialog* d)
{
    const auto* line = d->getKindStyle(1).get<osgEarth::Symbology::LineSymbol>();
    return line && line->stroke().isSet() ? line->stroke()->width().get() : -1.0f;
}

} // namespace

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
        {"_______", 0xFFFF},         {". . .", 0x1111},          {"____ . ____", 0x27FF},
        {"_____ _ _____", 0x33FF},   {"____ ____ ____", 0x3F3F}, {"____ . . ____", 0x24FF},
        {"____ . . . ____", 0x55FF}, {"__  __  __", 0xFFFF},     {"unknown", 0xFFFF},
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

TEST_F(ShapeDialogStyles, AStyleRowOffersEditStyleOnTheStyleAndDeleteOnAKeyItMayLose)
{
    const QString edit = PublicProperty::getTranslateString("edit style");
    const QString remove = PublicProperty::getTranslateString("delete");
    struct Case
    {
        const char* key;
        const char* row;
        QStringList expected;
    };
    const Case cases[] = {
        {"polyline", "style", {edit}},
        {"polyline", "stroke-width", {remove}},
        {"polyline", "stroke-stipple-pattern", {remove}},
        {"polygon_area", "fill", {remove}},
        {"place", "icon", {remove}},
        {"label", "text-size", {remove}},
        {"circle", "altitude-binding", {remove}},
        // The style's type is required; the root row is the shape itself;
        // a colour's channel rows have no key of their own.
        {"polyline", "type", {}},
        {"polyline", "polyline", {}},
        {"polyline", "Red", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.row);
        ShapeDialog* d = draw(c.key);
        QTreeWidgetItem* row = styleRow(d, c.row);
        ASSERT_NE(row, nullptr);
        QMenu menu;
        EXPECT_EQ(d->fillRowMenu(&menu, row), !c.expected.isEmpty());
        EXPECT_EQ(texts(menu), c.expected);
        qDeleteAll(menu.actions());
    }
}

TEST_F(ShapeDialogStyles, TheStyleRowEntriesDoWhatTheySay)
{
    ShapeDialog* d = draw("polyline");
    ASSERT_FLOAT_EQ(lineWidth(d), 2.0f);
    // A right click on a row of the dock opens its menu; the entry chosen is
    // run on that row.
    auto choose = [&](const QString& rowText) {
        QStringList shown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                poll.stop();
                shown = texts(*menu);
                if (!menu->actions().isEmpty()) {
                    menu->actions().first()->trigger();
                }
                menu->close();
            }
        });
        poll.start(10);
        QTreeWidget* tree = styleTree(d);
        QTreeWidgetItem* row = styleRow(d, rowText);
        EXPECT_NE(row, nullptr) << rowText.toStdString();
        if (tree && row) {
            tree->scrollToItem(row);
            QContextMenuEvent event(QContextMenuEvent::Mouse, tree->visualItemRect(row).center());
            QApplication::sendEvent(tree->viewport(), &event);
        }
        return shown;
    };

    // "delete" takes the key out of the shape's style, its row out of the
    // dock, and the preview goes back to the default width.
    EXPECT_EQ(choose("stroke-width"), QStringList({PublicProperty::getTranslateString("delete")}));
    EXPECT_FALSE(d->getStyleText(1).contains("stroke-width"));
    EXPECT_EQ(styleRow(d, "stroke-width"), nullptr);
    EXPECT_NE(lineWidth(d), 2.0f);

    // "edit style" hands the style block to the style editor; what the editor
    // accepts becomes the shape's style, its rows and its preview.
    std::string strokeSeen;
    BaseLayersProperty::setStyleEditor([&](Config& style) {
        strokeSeen = style.value("stroke");
        style.set("stroke-width", "9px");
        return true;
    });
    EXPECT_EQ(choose("style"), QStringList({PublicProperty::getTranslateString("edit style")}));
    EXPECT_EQ(strokeSeen, "#0f57ff");
    EXPECT_TRUE(d->getStyleText(1).contains("stroke-width:9px;"));
    EXPECT_EQ(d->getBuildingValue("polyline", "stroke-width").toString(), "9px");
    EXPECT_FLOAT_EQ(lineWidth(d), 9.0f);

    // An editor that is cancelled changes nothing.
    BaseLayersProperty::setStyleEditor([](Config& style) {
        style.set("stroke-width", "1px");
        return false;
    });
    choose("style");
    EXPECT_TRUE(d->getStyleText(1).contains("stroke-width:9px;"));
    BaseLayersProperty::setStyleEditor({});

    // The shape saved carries the edited style.
    d->mapMouseClick(geo(110, 30), true, false);
    d->mapMouseClick(geo(110.1, 30), true, false);
    d->close();
    ASSERT_EQ(count(), 1);
    EXPECT_NE(last().child("style").value().find("stroke-width:9px;"), std::string::npos);
}
