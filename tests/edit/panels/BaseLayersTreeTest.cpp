// A Config shown as a property tree: one item per row and kind, the property
// paths, the value conversions and the schema look-ups.
#include "PanelFixture.h"
#include "SchemaTable.h"
#include "qtvariantproperty.h"

#include <QColor>

namespace {

using osgEarth::Config;

// Builds property trees from hand-made Configs and finds the items in variantPropertys by path:
// "layer+elem*1+v@2" is the row v in the second elem block of the layer with index 2. The fixture
// makes an empty scene, binds the panel and then gives it the shared schema table, which decides
// the rows, their types and their defaults. A test has to build a tree before it asks for items;
// item() gives null for a path that has none, and value() turns that null into an invalid
// QVariant. The last test needs no tree and only resolves paths against the table.
class BaseLayersTree : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        makeScene({});
        panel.initProperty(8, &m_app, nullptr);
        panel.table = schemaTable();
    }
    QtVariantProperty* item(const QString& path) { return panel.variantPropertys.value(path); }
    QVariant value(const QString& path)
    {
        QtVariantProperty* found = item(path);
        return found ? found->value() : QVariant();
    }
    TestPanel panel;
};

TEST_F(BaseLayersTree, EveryTypeGetsItsValueAndAttributes)
{
    Config layer("layer");
    layer.add("driver", "gdal");
    layer.add("on", "true");
    layer.add("count", "7");
    layer.add("short", "3");
    layer.add("ratio", "0.25");
    layer.add("colour", "#ff000080");
    layer.add("mode", "z");
    layer.add("file", "/a.png");
    layer.add("present", "whatever");
    panel.build(0, layer);

    // The layer was given no name, so this item and its text come from the schema row alone.
    EXPECT_EQ(value("layer+name@0").toString(), "default");
    EXPECT_TRUE(item("layer+driver@0")->attributeValue("readOnly").toBool());
    EXPECT_TRUE(value("layer+on@0").toBool());
    EXPECT_EQ(value("layer+count@0").toInt(), 7);
    EXPECT_EQ(item("layer+count@0")->attributeValue("maximum").toInt(), 10);
    EXPECT_EQ(value("layer+short@0").toInt(), 3);
    EXPECT_DOUBLE_EQ(value("layer+ratio@0").toDouble(), 0.25);
    EXPECT_EQ(item("layer+ratio@0")->attributeValue("decimals").toInt(), 2);
    const QColor colour = value("layer+colour@0").value<QColor>();
    // Alpha is the last pair here, 0x80 = 128. QColor's own eight-digit form puts alpha first and
    // would read the same text as an opaque dark blue.
    EXPECT_EQ(colour, QColor(255, 0, 0, 128));
    // "z" is none of the options a, b and c, so the first one is shown.
    EXPECT_EQ(value("layer+mode@0").toInt(), 0);
    EXPECT_EQ(item("layer+mode@0")->attributeValue("enumNames").toStringList(), QString("a,b,c").split(','));
    EXPECT_EQ(item("layer+file@0")->attributeValue("filter").toString(), "*.png");
    // A presence row looks only at whether the key exists; its text does not matter.
    EXPECT_TRUE(value("layer+present@0").toBool());
    // Absent rows that are not required make no item.
    EXPECT_EQ(item("layer+url@0"), nullptr);

    Config opaque("layer");
    opaque.add("colour", "#ff0000");
    opaque.add("driver", "x");
    panel.build(1, opaque);
    // Six digits carry no alpha, which then counts as fully opaque.
    EXPECT_EQ(value("layer+colour@1").value<QColor>(), QColor(255, 0, 0, 255));
    EXPECT_FALSE(value("layer+present@1").toBool());
    // Building layer 1 has dropped the items of layer 0, so old paths no longer lead anywhere.
    EXPECT_EQ(item("layer+colour@0"), nullptr);
}

TEST_F(BaseLayersTree, RepeatedRowsAndBlocksNumberTheirElements)
{
    Config layer("layer");
    // Twelve values give ordinals of two digits, so "k*1" and "k*11" can be told apart, and each
    // value equals its own ordinal.
    for (int i = 0; i < 12; ++i) {
        layer.add("k", std::to_string(i));
    }
    Config e0("elem");
    e0.add("v", "first");
    Config e1("elem");
    e1.add("v", "second");
    layer.add(e0);
    // A different key between the two elem blocks: ordinals count equal keys only, so the second
    // elem is still number 1.
    layer.add("other", "x");
    layer.add(e1);
    panel.build(2, layer);
    EXPECT_EQ(value("layer+k*1@2").toString(), "1");
    EXPECT_EQ(value("layer+k*11@2").toString(), "11");
    EXPECT_EQ(value("layer+elem*1+v@2").toString(), "second");
    EXPECT_EQ(value("layer+elem*0+v@2").toString(), "first");
    EXPECT_TRUE(panel.layerPaths.value(2).contains("layer+k*11@2"));
}

TEST_F(BaseLayersTree, ARequiredBlockShowsWithoutChangingTheConfig)
{
    Config layer("layer");
    layer.add("name", "n");
    const Config before = layer;
    panel.build(0, layer);
    // The layer has no "block" child, but a required block is shown with its defaults, nested
    // blocks included. Its row w gets no item.
    EXPECT_EQ(value("layer+block+v@0").toString(), "dv");
    EXPECT_EQ(value("layer+block+inner+deep@0").toString(), "dd");
    EXPECT_EQ(item("layer+block+w@0"), nullptr);
    // Showing defaults must not write them: a user who only looks at a layer would otherwise
    // change the document.
    EXPECT_EQ(layer.toJSON(), before.toJSON());
}

TEST_F(BaseLayersTree, FeatureRowsComeFromTheirDriverOnly)
{
    Config layer("layer");
    Config features("features");
    features.add("driver", "ogr");
    features.add("url", "a.shp");
    layer.add(features);
    // A key behind the features block, to check that handling the driver's rows does not end the
    // build early.
    layer.add("after", "still here");
    panel.build(0, layer);
    EXPECT_EQ(value("layer+features+url@0").toString(), "a.shp");
    EXPECT_EQ(value("layer+after@0").toString(), "still here");
}

TEST_F(BaseLayersTree, PrefixedPathsCarryTheElementIndex)
{
    Config place("place");
    place.add("name", "p");
    panel.deleteProperty();
    panel.rootProperty = nullptr;
    PropertyMaps table;
    table["place"].append(
        keyPropert("name", PropertyTypes::stringType(), keyPropert::Value, {}, "d", true, false, false));
    // Called directly with a prefix. The index 13 then appears twice in the path, as the element's
    // ordinal behind "place" and as the layer index behind "@".
    panel.setKeyNode(13, place, nullptr, "place+", "place", table, "annotations+");
    EXPECT_EQ(value("annotations+place*13+name@13").toString(), "p");
}

TEST_F(BaseLayersTree, LookupsByPath)
{
    const PropertyMaps table = schemaTable();
    EXPECT_EQ(panel.getCurrentKeyPropert("layer+block+v", table).defaultText, "dv");
    EXPECT_EQ(panel.getCurrentKeyPropert("layer+cache_policy+usage", table).name, "usage");
    // Ordinals are ignored in the look-up, because all elements of a repeated block share one
    // schema row.
    EXPECT_EQ(panel.getCurrentKeyPropert("layer+elem*3+v", table).name, "v");
    EXPECT_EQ(panel.getCurrentKeyPropert("layer+k*2", table).name, "k");
    // Paths that name no row inside a block. The result is told from a real row by its empty name,
    // not by its text, since a real row may also have "default" as its text.
    for (const char* path : {"layer", "", "layer+"}) {
        SCOPED_TRACE(path);
        const keyPropert row = panel.getCurrentKeyPropert(path, table);
        EXPECT_TRUE(row.name.isEmpty());
        EXPECT_EQ(row.kind, -1);
        EXPECT_EQ(row.defaultText, "default");
    }
    // The flag decides whether the ordinal stays on the last segment of the path.
    EXPECT_EQ(panel.getCurPropertyName("image+color_filters+gamma*1", false), "gamma");
    EXPECT_EQ(panel.getCurPropertyName("image+color_filters+gamma*1", true), "gamma*1");
}

} // namespace
