// The colour filter editor: the layer it targets in each view, the keys it
// writes through the image panel and the loading that writes nothing.
#include "ColorFiltersDlg.h"
#include "PanelFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTextEdit>

using osgEarth::Config;

namespace {
// The image panel with every property write recorded.
class RecordingPanel : public TestImagePanel
{
public:
    // One entry for each write, as path@index=value in order of arrival; a test that expects no
    // edits checks that it is empty.
    QStringList writes;
    // Notes the write and then carries it out, so a test can check both the request and what it
    // did to the maps.
    void editLayer(QString path, int index, const QVariant& value) override
    {
        writes << QString("%1@%2=%3").arg(path).arg(index).arg(value.toString());
        BaseLayersProperty::editLayer(path, index, value);
    }
};

// The layer block is taken by value, so the caller's own block is not changed.
Config withFilters(Config layer, const Config& filters)
{
    layer.add(filters);
    return layer;
}
} // namespace

class ColorFilters : public PanelFixture
{
protected:
    // The scene is made before the panel is given the app, and both come before a dialog, which
    // finds its layers through the panel.
    void open(const std::vector<Config>& layers)
    {
        makeScene(layers);
        panel.initProperty(0, &m_app, nullptr);
    }
    // The layer must exist, as its pointer is used unchecked. A layer without filters gives an
    // empty block.
    Config filtersOf(osgEarth::Map* map, int index) { return imageAt(map, index)->getConfig().child("color_filters"); }

    RecordingPanel panel;
};

TEST_F(ColorFilters, ChannelTableAndPaths)
{
    // Channels are numbered in one run across all filters, 0 to 16, and slider() and label() take
    // the same number. Filters have a numbering of their own, in which 6 is glsl.
    ASSERT_EQ(ColorFiltersDlg::channels().size(), 17u);
    EXPECT_EQ(ColorFiltersDlg::channelPath(0), "image+color_filters+brightness_contrast+b@");
    EXPECT_EQ(ColorFiltersDlg::channelPath(5), "image+color_filters+chroma_key+distance@");
    EXPECT_EQ(ColorFiltersDlg::channelPath(10), "image+color_filters+gamma+rgb@");
    EXPECT_EQ(ColorFiltersDlg::channelPath(16), "image+color_filters+rgb+b@");
    EXPECT_EQ(ColorFiltersDlg::filterKey(6), "glsl");
}

TEST_F(ColorFilters, BrightnessGoesToTheTopMostLayerOfTheView)
{
    open({image("low"), image("high")});
    ColorFiltersDlg dialog(0, "brightness_contrast", &panel);
    EXPECT_TRUE(panel.writes.isEmpty());
    // This slider counts in tenths: 15 becomes 1.5 in the label, in the write and in the layer's
    // block.
    dialog.slider(0)->setValue(15);
    EXPECT_EQ(dialog.label(0)->text(), "1.5");
    ASSERT_EQ(panel.writes.size(), 1);
    EXPECT_TRUE(panel.writes[0].startsWith("image+color_filters+brightness_contrast+b@1=1.5"))
        << panel.writes[0].toStdString();
    EXPECT_DOUBLE_EQ(filtersOf(m_app._map.get(), 1).child("brightness_contrast").value("b", 0.0), 1.5);
    // The single write recorded above has to reach the 2D map as well as the 3D map.
    EXPECT_DOUBLE_EQ(filtersOf(m_app._map2d.get(), 1).child("brightness_contrast").value("b", 0.0), 1.5);
    EXPECT_TRUE(filtersOf(m_app._map.get(), 0).empty());
}

TEST_F(ColorFilters, A2dOnlyTopLayerIsSkippedIn3dAndEditedIn2d)
{
    open({image("low"), image("flat", {{"is2d3d", "map_2d"}})});
    ColorFiltersDlg dialog(3, "gamma", &panel);
    // No view has been chosen yet and the dialog starts in 3D, where the upper layer is left out,
    // so the edit goes to index 0.
    dialog.slider(10)->setValue(20);
    EXPECT_DOUBLE_EQ(filtersOf(m_app._map.get(), 0).child("gamma").value("rgb", 0.0), 2.0);
    dialog.viewBox()->setCurrentIndex(1); // map_2d
    dialog.slider(10)->setValue(5);
    EXPECT_DOUBLE_EQ(filtersOf(m_app._map2d.get(), 1).child("gamma").value("rgb", 0.0), 0.5);
}

TEST_F(ColorFilters, LoadingSetsTheControlsAndWritesNothing)
{
    Config filters("color_filters");
    Config rgb("rgb");
    rgb.add("r", "0.29");
    filters.add(rgb);
    Config glsl("glsl");
    glsl.add("name", "tint");
    glsl.add("function", "tintFn");
    glsl.add("type", "vertex");
    // The shader code is the value of the glsl block itself, while name, function and type are
    // children of it.
    glsl.setValue("void tintFn(inout vec4 c) {}");
    filters.add(glsl);
    open({withFilters(image("only"), filters)});
    ColorFiltersDlg rgbDialog(5, "rgb", &panel);
    // The rgb sliders count in hundredths. In binary, 0.29 * 100 falls just short of 29, so the
    // position has to be rounded; cutting it off would give 28.
    EXPECT_EQ(rgbDialog.slider(14)->value(), 29);
    EXPECT_EQ(rgbDialog.label(14)->text(), "0.29");
    EXPECT_EQ(rgbDialog.slider(0)->value(), 10); // no brightness_contrast child: start
    ColorFiltersDlg glslDialog(6, "glsl", &panel);
    EXPECT_EQ(glslDialog.nameEdit()->text(), "tint");
    EXPECT_EQ(glslDialog.functionEdit()->text(), "tintFn");
    EXPECT_EQ(glslDialog.typeBox()->currentText(), "vertex");
    EXPECT_EQ(glslDialog.codeEdit()->toPlainText(), "void tintFn(inout vec4 c) {}");
    // Filling a control changes its value just as a user does, so the dialogs have to keep their
    // own loading apart from edits.
    EXPECT_TRUE(panel.writes.isEmpty()) << panel.writes.join(" ").toStdString();

    glslDialog.typeBox()->setCurrentText("fragment"); // a choice of fragment writes now
    ASSERT_EQ(panel.writes.size(), 1);
    EXPECT_TRUE(panel.writes[0].startsWith("image+color_filters+glsl+type@0="));
    EXPECT_EQ(filtersOf(m_app._map.get(), 0).child("glsl").value("type"), "fragment");
    glslDialog.codeEdit()->setPlainText("changed");
    EXPECT_EQ(panel.writes.size(), 1); // the code goes only with Submit
    glslDialog.on_submit();
    EXPECT_EQ(panel.writes.size(), 2);
}

TEST_F(ColorFilters, BothViewsResetsToTheStartAndWritesTheShownFilterOnly)
{
    Config filters("color_filters");
    Config bc("brightness_contrast");
    bc.add("b", "2.5");
    filters.add(bc);
    open({withFilters(image("only"), filters)});
    ColorFiltersDlg dialog(0, "brightness_contrast", &panel);
    EXPECT_EQ(dialog.slider(0)->value(), 25);
    dialog.viewBox()->setCurrentIndex(0); // map_2d_3d
    EXPECT_EQ(dialog.slider(0)->value(), 10);
    // The stored 2.5 is given up: the slider goes back to 10, which is 1.0, and that start value
    // is written once, for the one filter shown.
    ASSERT_EQ(panel.writes.size(), 1);
    EXPECT_TRUE(panel.writes[0].startsWith("image+color_filters+brightness_contrast+b@0=1"));
}

TEST_F(ColorFilters, NoImageLayerChangesOnlyTheLabel)
{
    open({});
    ColorFiltersDlg dialog(2, "cmyk", &panel);
    // Without a target layer the label still follows the slider. The sign has to be kept although
    // the whole part of -0.5 is 0.
    dialog.slider(6)->setValue(-5);
    EXPECT_EQ(dialog.label(6)->text(), "-0.5");
    EXPECT_TRUE(panel.writes.isEmpty());
}

TEST_F(ColorFilters, TheDialogNamesTheLayerItEditsInTheChosenView)
{
    // The top-most layer is edited even when it draws nothing (a colour ramp
    // without elevation): the dialog says which one it is.
    open({image("Blue Marble"), image("ramp", {{"is2d3d", "map_3d"}})});
    ColorFiltersDlg dialog(0, "brightness_contrast", &panel);
    EXPECT_EQ(dialog.targetLabel()->text(), "ramp");
    dialog.viewBox()->setCurrentIndex(1); // map_2d: the ramp is not in the 2D map's choice
    EXPECT_EQ(dialog.targetLabel()->text(), "Blue Marble");
    // Going back to map_3d finds the ramp again, so the target is looked up anew with each change
    // of view.
    dialog.viewBox()->setCurrentIndex(2);
    EXPECT_EQ(dialog.targetLabel()->text(), "ramp");

    open({});
    // A new dialog is made for the scene without layers, so the name shown is the one found on
    // opening.
    ColorFiltersDlg empty(0, "brightness_contrast", &panel);
    EXPECT_EQ(empty.targetLabel()->text(), "no image layer");
}
