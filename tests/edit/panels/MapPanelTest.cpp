// The map panel: the structure of its tables (rows, order, the rows of the
// terrain driver), the tree of the map's options and edits that reach the
// map's document only.
#include "MapProperty.h"
#include "PanelFixture.h"
#include "PropertyTypes.h"
#include "qtvariantproperty.h"

#include <osgEarth/MapOptions>

using osgEarth::Config;

namespace {

// Checks the map panel at two levels: the static row tables, which need no scene, and the property
// tree and edits of a bound map. The subclass opens protected members so that tests can read the
// driver name, root property and items, and call editLayer directly. For the bound tests, bind()
// puts an options block into a map document, makes a scene without layers and attaches the panel.
// A left press then builds the tree, and edits are read back from the map's document.
class TestMap : public MapProperty
{
public:
    TestMap() : MapProperty(nullptr) {}
    using BaseLayersProperty::driverName;
    using BaseLayersProperty::editLayer;
    using BaseLayersProperty::rootProperty;
    using BaseLayersProperty::variantPropertys;
    using MapProperty::getPropertyMaps;
};

// Keeps the row order, so comparing with a plain list checks order, count and names at once.
QStringList rowNames(const QList<keyPropert>& rows)
{
    QStringList out;
    for (const keyPropert& r : rows) {
        out << r.name;
    }
    return out;
}

} // namespace

class MapPanel : public PanelFixture
{
protected:
    void bind(const Config& options)
    {
        Config doc("map");
        // An empty config adds no block, so the map document then has no options child.
        if (!options.empty()) {
            doc.add(options);
        }
        makeScene({}, doc);
        // Comes after makeScene(), so the panel attaches to the new scene's maps.
        panel.initProperty(100, &m_app, nullptr);
    }
    TestMap panel;
};

TEST_F(MapPanel, TheOptionsGroupHoldsTheMapRowsAndBlocksInOrder)
{
    const PropertyMaps table = MapProperty::initMapPropertyMaps("options", "rex");
    EXPECT_EQ(
        rowNames(table["options"]),
        QStringList({"name", "proxy", "cache_only", "cache_enabled", "lighting", "overlay_warping", "overlay_blending",
                     "overlay_texture_size", "overlay_mipmapping", "overlay_attach_stencil", "overlay_resolution_ratio",
                     "type", "elevation_interpolation", "terrain", "cache", "cache_policy", "profile"}));
    const keyPropert driver = table["terrain"].at(0);
    EXPECT_EQ(driver.name, "driver");
    EXPECT_EQ(driver.type, PropertyTypes::enumType());
    EXPECT_EQ(driver.options, QStringList({"mp", "rex"}));
    EXPECT_EQ(driver.defaultText, "rex");
    EXPECT_EQ(rowNames(table["cache"]), QStringList({"path", "type"}));
    // Position 10, counted from 0, is overlay_resolution_ratio in the list above.
    const keyPropert ratio = table["options"].at(10);
    EXPECT_EQ(ratio.type, PropertyTypes::doubleType());
    EXPECT_EQ(ratio.defaultText, "3.0");
    // Another group name files the map rows and block rows under it.
    const PropertyMaps other = MapProperty::initMapPropertyMaps("mine", "rex");
    EXPECT_EQ(rowNames(other["mine"]), rowNames(table["options"]));
    EXPECT_FALSE(other.contains("options"));
    EXPECT_TRUE(other.contains("terrain"));
}

TEST_F(MapPanel, TheDriverRowsFollowTheTerrainDriverExactly)
{
    struct Case
    {
        const char* driver;
        int extra;
        // Null where there are no extra rows: such a table ends at index 32, so reading row 33
        // would run past it.
        const char* firstExtra;
    } cases[] = {{"rwex", 0, nullptr},
                 {"mp", 3, "incremental_update"},
                 {"rex", 7, "expiration_range"},
                 {"MP", 0, nullptr},
                 {"Rex", 0, nullptr}};
    for (const Case& c : cases) {
        const QList<keyPropert> rows = MapProperty::initMapPropertyMaps("options", c.driver)["terrain"];
        // The first 28 rows end with min_filter at 27, the next 5 with color at 32, and the
        // driver's own rows start at 33. So "mp" gives 36 rows, "rex" 40 and an unmatched name 33.
        EXPECT_EQ(rows.size(), 28 + 5 + c.extra) << c.driver;
        EXPECT_EQ(rows.at(27).name, "min_filter");
        EXPECT_EQ(rows.at(32).name, "color");
        if (c.firstExtra) {
            EXPECT_EQ(rows.at(33).name, c.firstExtra) << c.driver;
        }
    }
}

TEST_F(MapPanel, WithoutATerrainBlockTheDriverIsRwexAndOnlyTheLeftButtonBuilds)
{
    Config options("options");
    options.add("name", "world");
    bind(options);
    // The other buttons are tried first, while rootProperty is still null; after a left press a
    // wrongly built tree could not be told apart.
    panel.mousePressItem(65536, Qt::RightButton, nullptr);
    EXPECT_EQ(panel.rootProperty, nullptr);
    panel.mousePressItem(65536, Qt::MiddleButton, nullptr);
    EXPECT_EQ(panel.rootProperty, nullptr);
    panel.mousePressItem(65536, Qt::LeftButton, nullptr);
    // The fallback name has no rows of its own, so the terrain group holds only the 33 common
    // ones.
    EXPECT_EQ(panel.driverName, "rwex");
    EXPECT_NE(panel.rootProperty, nullptr);
    EXPECT_FALSE(panel.variantPropertys.isEmpty());
}

TEST_F(MapPanel, EditsReachTheMapsDocumentOnlyAndLiveOptionsAreDropped)
{
    Config options("options");
    options.add("name", "world");
    Config terrain("terrain");
    terrain.add("driver", "mp");
    options.add(terrain);
    bind(options);
    // A copy taken before the edit, to show that the map node's document is left as it was.
    const Config nodeDoc = m_app._mapNode->getDocumentConfig();
    panel.mousePressItem(65536, Qt::LeftButton, nullptr);
    EXPECT_EQ(panel.driverName, "mp");
    panel.editLayer("options+name", 65536, QString("renamed"));
    EXPECT_EQ(m_app._map->getDocumentConfig().child("options").value("name"), "renamed");
    EXPECT_EQ(m_app._mapNode->getDocumentConfig(), nodeDoc);
    // Options equal to the live ones keep no block.
    osgEarth::MapOptions named;
    named.name() = "world";
    m_app._map = new osgEarth::Map(named);
    m_app._map->setDocumentConfig(m_app._mapNode->getDocumentConfig());
    // The panel is bound again because m_app now holds a different map.
    panel.initProperty(100, &m_app, nullptr);
    Config world("options");
    // The document starts with a name other than the live "world". The edit below makes the two
    // equal, leaving nothing to store, so the whole options block goes.
    world.add("name", "x");
    Config doc("map");
    doc.add(world);
    m_app._map->setDocumentConfig(doc);
    panel.editLayer("options+name", 65536, QString("world"));
    EXPECT_FALSE(m_app._map->getDocumentConfig().hasChild("options")) << m_app._map->getDocumentConfig().toJSON(true);
}
