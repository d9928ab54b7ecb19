// The animated model path dialog over recording links and a map of model
// layers: the path types, the clamp and double-line boxes, the model filter,
// and Next writing the animation options into the chosen layer.
#include "AddAnimationPathDlg.h"
#include "PlacementFakes.h"
#include "PluginData.h"
#include "TestSupport.h"
#include "osgApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <memory>
#include <osgDB/Registry>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>

using quorvia_test::formChild;

namespace {

// Builds the Config of one "model" layer. The extras are set after the three fixed keys, so an
// extra with the name of a fixed key would replace it. Nested children such as "geometry" are not
// string pairs, so the callers add them to the returned Config.
osgEarth::Config modelLayer(const std::string& name, const std::string& driver, const std::string& url,
                            std::initializer_list<std::pair<std::string, std::string>> extra = {})
{
    osgEarth::Config conf("model");
    conf.set("name", name);
    conf.set("driver", driver);
    conf.set("url", url);
    for (const auto& e : extra) {
        conf.set(e.first, e.second);
    }
    return conf;
}

// Builds a real map of six model layers and the dialog on top of it, with fakes in place of the
// drawing and the model panel. The tests work the form's widgets by object name, then read what
// the dialog asked of the two fakes.
class AddAnimationPathDlgTest : public ::testing::Test
{
protected:
    // The layers are in the map before the dialog is made and initialised, because the model box
    // is checked straight after SetUp. Of the six, "car" and "truck" pass the filter; the other
    // four each fail it for a different reason: an XML list, a geometry child, an enabled mask and
    // another driver.
    void SetUp() override
    {
        osgEarth::Map* map = new osgEarth::Map;
        osgEarth::Config withGeometry = modelLayer("on a line", "simple", "tree.osgt");
        // The geometry is a child added by hand, which makes this a model placed along a line and
        // not a single one.
        withGeometry.add(osgEarth::Config("geometry", "1 2 0,3 4 0"));
        for (const osgEarth::Config& conf :
             {modelLayer("car", "simple", "car.osgt"), modelLayer("list", "simple", "models/LIST.XML"), withGeometry,
              modelLayer("masked", "simple", "house.osgt", {{"mask_enabled", "true"}}),
              modelLayer("roads", "feature_geom", ""), modelLayer("truck", "simple", "truck.osgt")}) {
            map->addLayer(new osgEarth::ModelLayer(osgEarth::ModelLayerOptions(osgEarth::ConfigOptions(conf))));
        }
        app._map = map;
        app._mapNode = new osgEarth::MapNode(map);
        // The casts hand the fakes over as the two link interfaces the dialog talks to.
        dialog = std::make_unique<AddAnimationPathDlg>(&app, static_cast<ShapeDrawingLink*>(&drawing),
                                                       static_cast<ModelPanelLink*>(&panel));
        dialog->initAddAnimationPath();
    }
    // The texts of the model box in row order. A row is not a layer index; modelLayerIndices gives
    // the index that belongs to each row.
    QStringList models() const
    {
        QStringList items;
        for (int i = 0; i < formChild<QComboBox>(*dialog, "modelComboBox")->count(); ++i) {
            items << formChild<QComboBox>(*dialog, "modelComboBox")->itemText(i);
        }
        return items;
    }

    osgApp app;
    FakeDrawing drawing;
    FakePanel panel;
    // Declared last so that it is destroyed first, while the app and the fakes it holds pointers
    // to still exist.
    std::unique_ptr<AddAnimationPathDlg> dialog;
};

} // namespace

// The filter is tested on bare Configs, without map or form. The cases are variations of one
// accepted layer, so a failure points at the property that was changed.
TEST(AddAnimationPathDlgFilter, SimpleModelsOfAFileOnlyAreListed)
{
    osgEarth::Config withGeometry = modelLayer("g", "simple", "a.osgt");
    withGeometry.add(osgEarth::Config("geometry", "1 2 0"));
    const struct
    {
        osgEarth::Config conf;
        bool listed;
    } cases[] = {{modelLayer("a", "simple", "a.osgt"), true},
                 {modelLayer("a", "simple", "a.xml"), false},
                 {modelLayer("a", "simple", "list.Xml.osgt"), false},
                 {withGeometry, false},
                 {modelLayer("a", "simple", "a.osgt", {{"mask_enabled", "true"}}), false},
                 {modelLayer("a", "simple", "a.osgt", {{"mask_enabled", "false"}}), true},
                 {modelLayer("a", "feature_geom", "a.osgt"), false}};
    for (const auto& c : cases) {
        // The cases have no names, so the Config itself is printed to tell which one failed.
        EXPECT_EQ(AddAnimationPathDlg::isListedModel(c.conf), c.listed) << c.conf.toJSON();
    }
}

TEST_F(AddAnimationPathDlgTest, TheModelBoxListsSimpleModelsOfAFileWithTheirPanelIndices)
{
    EXPECT_EQ(models(), (QStringList{"car", "truck"}));
    // These are the panel's indices and not positions in the map: "truck" is the sixth layer
    // added, at position 5, yet its index is 4. Next must address the panel with this number.
    EXPECT_EQ(dialog->modelLayerIndices(), (QList<int>{0, 4}));
    EXPECT_EQ(formChild<QComboBox>(*dialog, "modelComboBox")->currentIndex(), 0);
}

// Follows one path from the form to the panel: the drawing is saved under the typed name, that
// name is looked up among the panel's path names, and four options are written to the chosen
// layer.
TEST_F(AddAnimationPathDlgTest, NextAttachesTheSavedPathToTheChosenLayer)
{
    // "route" stands at positions 1 and 2 on purpose. The value expected below is 2, so with
    // duplicate names the last one wins, which is where a path just saved would be.
    panel.pathNames = QStringList{"river", "route", "route"};
    formChild<QComboBox>(*dialog, "modelComboBox")->setCurrentIndex(1); // "truck", the panel's layer 4
    formChild<QLineEdit>(*dialog, "nameLineEdit")->setText("route");
    formChild<QDoubleSpinBox>(*dialog, "seedSpinBox")->setValue(250);
    formChild<QCheckBox>(*dialog, "clampToTerrainCheckBox")->click(); // unclamped: the height counts
    formChild<QDoubleSpinBox>(*dialog, "heightSpinBox")->setValue(800);
    // Tells the fake that something was drawn. Without points Next saves and writes nothing, as
    // the second half of the test shows.
    drawing.hasPoints = true;
    formChild<QPushButton>(*dialog, "nextPushButton")->click();
    EXPECT_EQ(drawing.annotations.last(), "route");
    // Stops the test here if the count is wrong, since the loop below indexes four entries.
    ASSERT_EQ(panel.edits.size(), 4u);
    const struct
    {
        // The expected edits in the order they are written. The path goes in as its position in
        // the panel's list and not as its name.
        const char* path;
        QVariant value;
    } expected[] = {{"model+animation+path_name", 2},
                    {"model+animation+speed", 250.0},
                    {"model+animation+clamp_to_terrain", false},
                    {"model+animation+height", 800.0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(panel.edits[i].path, expected[i].path);
        // The panel index from modelLayerIndices. The row chosen in the box was 1, so mixing the
        // two up would show here.
        EXPECT_EQ(panel.edits[i].index, 4) << i;
        EXPECT_EQ(panel.edits[i].value, expected[i].value) << expected[i].path;
    }
    // The name proposed for the next path.
    EXPECT_EQ(formChild<QLineEdit>(*dialog, "nameLineEdit")->text(), drawing.getCurrentShapeName());

    // A path without points writes nothing; an unknown name is position 0.
    formChild<QPushButton>(*dialog, "nextPushButton")->click();
    EXPECT_EQ(panel.edits.size(), 4u);
    // Set again because the earlier save used up the points; the click just above wrote nothing
    // for that reason.
    drawing.hasPoints = true;
    formChild<QLineEdit>(*dialog, "nameLineEdit")->setText("elsewhere");
    formChild<QPushButton>(*dialog, "nextPushButton")->click();
    ASSERT_EQ(panel.edits.size(), 8u);
    // Entry 4 is the first of the second batch of four, the path name. "elsewhere" is not in
    // pathNames, so the position falls back to 0, the same number that "river" has.
    EXPECT_EQ(panel.edits[4].value.toInt(), 0);
}

// The dialog gets at the main window through the plugin data of the osgDB registry, which the
// whole process shares. The test therefore puts its own window there for the click and restores
// the former options afterwards.
TEST_F(AddAnimationPathDlgTest, AttachingSaysTheModelDoesNotMoveAlongThePath)
{
    QMainWindow window;
    osg::ref_ptr<osgDB::Options> before = osgDB::Registry::instance()->getOptions();
    // Works on a copy, so that the window pointer does not end up in the options being restored.
    // There may be no options yet, in which case fresh ones are made.
    osg::ref_ptr<osgDB::Options> options = before.valid() ? new osgDB::Options(*before) : new osgDB::Options;
    options->setPluginData(PluginData::MainWindow, &window);
    osgDB::Registry::instance()->setOptions(options.get());
    formChild<QLineEdit>(*dialog, "nameLineEdit")->setText("route");
    drawing.hasPoints = true;
    formChild<QPushButton>(*dialog, "nextPushButton")->click();
    // Restored before the check and before the window goes out of scope, or later tests would find
    // a pointer to a destroyed window.
    osgDB::Registry::instance()->setOptions(before.get());
    EXPECT_TRUE(window.statusBar()->currentMessage().contains("does not move along it"))
        << window.statusBar()->currentMessage().toStdString();
}

TEST_F(AddAnimationPathDlgTest, PathTypesDoubleLinesAndTheClampBox)
{
    EXPECT_EQ(formChild<QComboBox>(*dialog, "militarytypeComboBox")->count(), 25);
    EXPECT_EQ(AddAnimationPathDlg::pathTypeKeys().at(24), "curve_close_line");
    // The count so far, as setting up the form may already have opened drawing dialogs.
    const int dialogs = drawing.dialogs;
    for (int i = 0; i < 25; ++i) {
        formChild<QComboBox>(*dialog, "militarytypeComboBox")->setCurrentIndex(i);
        const QString key = AddAnimationPathDlg::pathTypeKeys().at(i);
        const bool doubleLine = key == "double_polyline" || key == "double_curve";
        // isVisibleTo asks whether the box would show if the dialog did. The dialog has not been
        // shown here, so isVisible would be false for both kinds of path.
        EXPECT_EQ(formChild<QDoubleSpinBox>(*dialog, "doubleLineSpinBox")->isVisibleTo(dialog.get()), doubleLine)
            << key.toStdString();
        EXPECT_EQ(formChild<QLabel>(*dialog, "doubleLineLabel")->isVisibleTo(dialog.get()), doubleLine)
            << key.toStdString();
    }
    // 25 types but 24 new dialogs: the box starts on index 0, so the first pass of the loop
    // changes nothing and sends no signal.
    EXPECT_EQ(drawing.dialogs, dialogs + 24);
    EXPECT_EQ(drawing.modes.back(), 1);
    EXPECT_EQ(drawing.styleIndices.back(), 0);
    formChild<QComboBox>(*dialog, "militarytypeComboBox")->setCurrentIndex(7);
    formChild<QDoubleSpinBox>(*dialog, "doubleLineSpinBox")->setValue(4);
    EXPECT_EQ(drawing.widths.back(), 4);

    EXPECT_TRUE(formChild<QCheckBox>(*dialog, "clampToTerrainCheckBox")->isChecked());
    EXPECT_FALSE(formChild<QDoubleSpinBox>(*dialog, "heightSpinBox")->isEnabled());
    formChild<QCheckBox>(*dialog, "clampToTerrainCheckBox")->click();
    EXPECT_TRUE(formChild<QDoubleSpinBox>(*dialog, "heightSpinBox")->isEnabled());
    formChild<QCheckBox>(*dialog, "clampToTerrainCheckBox")->click();
    EXPECT_FALSE(formChild<QDoubleSpinBox>(*dialog, "heightSpinBox")->isEnabled());
    // The two clicks, in order: off, then on. An exact match also proves that the 25 type changes
    // above sent no clamp of their own.
    EXPECT_EQ(drawing.clamps, (std::vector<bool>{false, true}));
    // The box is disabled again by now, but a value set from code still reaches the drawing;
    // disabling it stops the user's input, not the signal.
    formChild<QDoubleSpinBox>(*dialog, "heightSpinBox")->setValue(123);
    EXPECT_EQ(drawing.heights.back(), 123);
}

// Cancel drops the points but leaves type and name, so the user can draw again at once. The second
// half covers the two other ways out of a drawing: changing the type and closing the dialog.
TEST_F(AddAnimationPathDlgTest, CancelDiscardsThePathAndKeepsTheForm)
{
    formChild<QComboBox>(*dialog, "militarytypeComboBox")->setCurrentIndex(2);
    formChild<QLineEdit>(*dialog, "nameLineEdit")->setText("my path");
    drawing.hasPoints = true;
    formChild<QPushButton>(*dialog, "cancelPushButton")->click();
    EXPECT_EQ(drawing.discards, 1);
    EXPECT_FALSE(drawing.hasPoints);
    EXPECT_EQ(formChild<QComboBox>(*dialog, "militarytypeComboBox")->currentIndex(), 2);
    EXPECT_EQ(formChild<QLineEdit>(*dialog, "nameLineEdit")->text(), "my path");
    // A type change with points saves the path first; closing ends the drawing.
    drawing.hasPoints = true;
    formChild<QComboBox>(*dialog, "militarytypeComboBox")->setCurrentIndex(3);
    EXPECT_EQ(drawing.annotations.last(), "my path");
    dialog->show();
    dialog->close();
    // Counted over the whole test, so a removal by Cancel or by the type change, on top of the one
    // for closing, would fail here.
    EXPECT_EQ(drawing.removals, 1);
}
