// The contour map and vertical scale panels: their document blocks, the one
// effect each keeps in the terrain engine, and the image layers the contour map
// leaves as the user set them.
#include "PanelFixture.h"
#include "TerrainEffectBlock.h"
#include "contourMap.h"
#include "verticalScale.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <osgEarth/TerrainEngineNode>
#include <osgEarthUtil/ContourMap>
#include <osgEarthUtil/VerticalScale>

using osgEarth::Config;

// Slider positions are hundredths. The document keeps two significant digits and the label keeps
// more: 1234 is stored as "12" but labelled "12.34".
TEST(TerrainEffectBlock, FormatsAndReadsSliderValues)
{
    const struct
    {
        int v;
        const char* stored;
        const char* label;
    } cases[] = {
        {55, "0.55", "0.55"}, {7, "0.07", "0.07"},   {100, "1", "1"},    {0, "0", "0"},
        {150, "1.5", "1.5"},  {1234, "12", "12.34"}, {2000, "20", "20"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerrainEffectBlock::storedText(c.v), c.stored) << c.v;
        EXPECT_EQ(TerrainEffectBlock::labelText(c.v), c.label) << c.v;
    }
    // Reading has to round: 0.29 * 100 is slightly below 29 in binary floating point, and cutting
    // off the fraction would give 28.
    EXPECT_EQ(TerrainEffectBlock::sliderPosition("0.29"), 29);
    EXPECT_EQ(TerrainEffectBlock::sliderPosition("12"), 1200);
    EXPECT_EQ(TerrainEffectBlock::sliderPosition("1.0"), 100);
    // Text that isn't a number gives position 0 instead of an error.
    EXPECT_EQ(TerrainEffectBlock::sliderPosition("much"), 0);
    EXPECT_EQ(TerrainEffectBlock::sliderPosition(""), 0);
}

// A block without an "enabled" child counts as on, while an empty Config counts as off. Once
// "enabled" is present its text decides, and "yes" is not accepted as true.
TEST(TerrainEffectBlock, ReadsOnAndOff)
{
    Config none;
    Config bare("contour_map");
    bare.add("opacity", "0.5");
    Config on("contour_map");
    on.add("enabled", "true");
    Config off("contour_map");
    off.add("enabled", "false");
    Config odd("contour_map");
    odd.add("enabled", "yes");
    EXPECT_FALSE(TerrainEffectBlock::isOn(none));
    EXPECT_TRUE(TerrainEffectBlock::isOn(bare));
    EXPECT_TRUE(TerrainEffectBlock::isOn(on));
    EXPECT_FALSE(TerrainEffectBlock::isOn(off));
    EXPECT_FALSE(TerrainEffectBlock::isOn(odd));
}

// Shared scene for both panels. Each test calls open() first, since the map nodes, the image panel
// and the category item are set up there and not in the constructor.
class TerrainEffectPanels : public PanelFixture
{
protected:
    // Two image layers (one 2D-only) and the document given; the image panel
    // and a category item with one child per layer.
    void open(const Config& document)
    {
        makeScene({image("base"), image("flat", {{"is2d3d", "map_2d"}})}, document);
        panel.initProperty(0, &m_app, nullptr);
        // The tree owns the category item, and the item owns its children, so nothing here is
        // deleted by hand. Child i stands for image layer i.
        category = new QTreeWidgetItem(&tree);
        for (int i = 0; i < 2; ++i) {
            auto* child = new QTreeWidgetItem(category);
            child->setCheckState(0, Qt::Checked);
        }
        category->setCheckState(0, Qt::Checked);
    }
    osgEarth::TerrainEngineNode* engine() { return m_app._mapNode->getTerrainEngine(); }
    // Returns the first block with this key, or an empty Config when there is none, so value() on
    // a missing block yields an empty string. Use blocks() to detect duplicates.
    Config block(const char* key) { return m_app._mapNode->getDocumentConfig().child(key); }
    int blocks(const char* key)
    {
        int n = 0;
        // The named copy keeps the children alive for the whole loop.
        const Config doc = m_app._mapNode->getDocumentConfig();
        for (const Config& c : doc.children()) {
            n += c.key() == key ? 1 : 0;
        }
        return n;
    }

    TestImagePanel panel;
    QTreeWidget tree;
    QTreeWidgetItem* category = nullptr;
};

// Opening the dialog on a document without the block must have no side effects: no effect is
// installed, no block is written and the image layer stays visible.
TEST_F(TerrainEffectPanels, ContourMapWithoutBlockStaysOffAndLeavesImagesAlone)
{
    open(Config());
    contourMap dialog("Nature Shader");
    dialog.init(&panel, category, m_app._mapNode);
    EXPECT_FALSE(dialog.checkGroup()->isChecked());
    EXPECT_FALSE(dialog.slider()->isEnabled());
    EXPECT_EQ(engine()->getNumEffects(), 0u);
    EXPECT_TRUE(imageAt(m_app._map.get(), 0)->getVisible());
    EXPECT_FALSE(m_app._mapNode->getDocumentConfig().hasChild("contour_map"));
}

TEST_F(TerrainEffectPanels, ContourMapBlockWithoutEnabledIsOnAndLeavesTheImagesShown)
{
    // The block has no "enabled" child, so it counts as on and init() must take both settings from
    // it: opacity 0.29 becomes slider position 29, and the effect gets the same opacity.
    Config doc("map");
    Config contour("contour_map");
    contour.add("opacity", "0.29");
    contour.add("grayscale", "true");
    doc.add(contour);
    open(doc);
    contourMap dialog("Nature Shader");
    dialog.init(&panel, category, m_app._mapNode);
    EXPECT_TRUE(dialog.checkGroup()->isChecked());
    EXPECT_EQ(dialog.slider()->value(), 29);
    EXPECT_EQ(dialog.valueLabel()->text(), "0.29");
    EXPECT_TRUE(dialog.grayscaleBox()->isChecked());
    ASSERT_NE(dialog.effect(), nullptr);
    EXPECT_TRUE(dialog.effect()->getGrayscale());
    EXPECT_NEAR(dialog.effect()->getOpacity(), 0.29f, 1e-6);
    // Both maps are checked because each has its own layer objects; the tree's check marks are a
    // third state that must stay unchanged too.
    for (osgEarth::Map* map : {m_app._map.get(), m_app._map2d.get()}) {
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(imageAt(map, i)->getVisible()) << i;
        }
    }
    EXPECT_EQ(category->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(category->child(1)->checkState(0), Qt::Checked);

    dialog.init(&panel, category, m_app._mapNode); // a second opening
    // Opening again must reuse or replace the effect; a second one in the engine would make this
    // count 2.
    EXPECT_EQ(engine()->getNumEffects(), 1u);
}

TEST_F(TerrainEffectPanels, ContourMapSliderStoresTwoDigitsAndOnOffKeepsTheUsersVisibility)
{
    open(Config());
    // Layer 1 is hidden in both maps and unchecked in the tree, while layer 0 stays shown. With
    // the two in different states, a dialog that hides or shows all layers fails in one direction
    // or the other.
    imageAt(m_app._map.get(), 1)->setVisible(false); // hidden by the user before the contour map
    imageAt(m_app._map2d.get(), 1)->setVisible(false);
    category->child(1)->setCheckState(0, Qt::Unchecked);
    // Run after switching on and again after switching off, with the step named in the failure
    // text.
    const auto expectAsTheUserSetThem = [&](const char* when) {
        for (osgEarth::Map* map : {m_app._map.get(), m_app._map2d.get()}) {
            EXPECT_TRUE(imageAt(map, 0)->getVisible()) << when;
            EXPECT_FALSE(imageAt(map, 1)->getVisible()) << when;
        }
        EXPECT_EQ(category->child(0)->checkState(0), Qt::Checked) << when;
        EXPECT_EQ(category->child(1)->checkState(0), Qt::Unchecked) << when;
    };
    contourMap dialog("Nature Shader");
    dialog.init(&panel, category, m_app._mapNode);
    dialog.checkGroup()->setChecked(true);
    expectAsTheUserSetThem("on");
    // Switching on writes "1.0", whereas a slider move to 100 writes "1" below. The texts differ,
    // but both read back as position 100.
    EXPECT_EQ(block("contour_map").value("opacity"), "1.0");
    EXPECT_EQ(block("contour_map").value("grayscale"), "false");
    dialog.slider()->setValue(55);
    EXPECT_EQ(block("contour_map").value("opacity"), "0.55");
    EXPECT_EQ(dialog.valueLabel()->text(), "0.55");
    // QSlider signals only a changed value; coming from 55 makes sure that this move is written.
    dialog.slider()->setValue(100);
    EXPECT_EQ(block("contour_map").value("opacity"), "1");
    // After switching on and two slider moves there is still one effect and one block: each change
    // updates what is there instead of adding to it.
    EXPECT_EQ(engine()->getNumEffects(), 1u);
    EXPECT_EQ(blocks("contour_map"), 1);

    dialog.checkGroup()->setChecked(false);
    EXPECT_FALSE(m_app._mapNode->getDocumentConfig().hasChild("contour_map"));
    EXPECT_EQ(engine()->getNumEffects(), 0u);
    expectAsTheUserSetThem("off");
}

TEST_F(TerrainEffectPanels, ContourMapResetWhileOffSwitchesOnAtFullOpacity)
{
    open(Config());
    contourMap dialog("Nature Shader");
    dialog.init(&panel, category, m_app._mapNode);
    // Grayscale is ticked while the effect is off, so the "false" expected below has to come from
    // the reset.
    dialog.grayscaleBox()->setChecked(true);
    dialog.on_resetPushButton_clicked();
    EXPECT_TRUE(dialog.checkGroup()->isChecked());
    EXPECT_EQ(blocks("contour_map"), 1);
    EXPECT_EQ(block("contour_map").value("opacity"), "1");
    EXPECT_EQ(block("contour_map").value("grayscale"), "false");
    EXPECT_EQ(engine()->getNumEffects(), 1u);
}

// The label shows the exact position, but the document and the effect take the rounded value.
// Position 1234 shows "12.34", is stored as "12" and scales by 12.
TEST_F(TerrainEffectPanels, VerticalScaleStoresTwoSignificantDigitsAndReopensThere)
{
    open(Config());
    verticalScale dialog("vertical scale");
    dialog.init(m_app._mapNode);
    EXPECT_FALSE(dialog.checkGroup()->isChecked());
    dialog.checkGroup()->setChecked(true);
    dialog.slider()->setValue(1234);
    EXPECT_EQ(dialog.valueLabel()->text(), "12.34");
    EXPECT_EQ(block("vertical_scale").value("scale"), "12");
    ASSERT_NE(dialog.effect(), nullptr);
    EXPECT_FLOAT_EQ(dialog.effect()->getOptions().scale().get(), 12.f);

    // Reopening reads the stored "12", so the slider moves from 1234 to 1200 and the finer digits
    // are gone.
    dialog.init(m_app._mapNode);
    EXPECT_EQ(dialog.slider()->value(), 1200);
    EXPECT_EQ(dialog.valueLabel()->text(), "12");
    EXPECT_EQ(engine()->getNumEffects(), 1u);

    dialog.checkGroup()->setChecked(false);
    EXPECT_FALSE(m_app._mapNode->getDocumentConfig().hasChild("vertical_scale"));
    EXPECT_EQ(engine()->getNumEffects(), 0u);
    // Reset while off switches the effect on again and writes a new block at scale 1.
    dialog.on_resetPushButton_clicked();
    EXPECT_EQ(blocks("vertical_scale"), 1);
    EXPECT_EQ(block("vertical_scale").value("scale"), "1");
}

TEST_F(TerrainEffectPanels, VerticalScaleEnabledWithoutScaleOpensAtOne)
{
    Config doc("map");
    Config scale("vertical_scale");
    scale.add("enabled", "true");
    doc.add(scale);
    open(doc);
    verticalScale dialog("vertical scale");
    // Leaves the slider at a position other than the default, so that the 100 expected after
    // init() can't be a leftover. A block without "scale" must open at 1, not at 0 or at the last
    // position.
    dialog.slider()->setValue(500);
    dialog.init(m_app._mapNode);
    EXPECT_EQ(dialog.slider()->value(), 100);
    ASSERT_NE(dialog.effect(), nullptr);
    EXPECT_FLOAT_EQ(dialog.effect()->getOptions().scale().get(), 1.f);
}
