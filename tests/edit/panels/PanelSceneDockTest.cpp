// Panels built against a recording scene dock instead of the real one: what
// listing, adding and deleting layers and the category menu ask of the dock.
#include "FakeSceneDock.h"
#include "ImageLayersProperty.h"
#include "PanelFixture.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>

namespace {

// Only opens fillItemMenu to the test; the menu is filled by the panel's own code.
class MenuPanel : public BaseLayersProperty
{
public:
    using BaseLayersProperty::fillItemMenu;
};

class PanelSceneDock : public PanelFixture
{
protected:
    // A fixture member outlives the panels, which are locals of the tests and hold a pointer to
    // it. Its call list keeps growing until a test clears it.
    FakeSceneDock dock;
};

TEST_F(PanelSceneDock, ListingFilesEachLayerUnderItsWorkgroupInIndexOrder)
{
    makeScene({image("a"), image("b", {{"workgroup", "group"}})});
    ImageLayersProperty panel;
    panel.initProperty(0, &m_app, &dock);
    panel.readAllLayer();
    // Each entry reads name, category, workgroup, index. Layer "a" has no workgroup, which leaves
    // the two blanks in a row.
    EXPECT_EQ(dock.calls, QStringList({"initImageItem", "addNode a 0  0", "addNode b 0 group 1"}));
}

TEST_F(PanelSceneDock, AnAddedLayerShowsProgressInTheDocksWindowAndFilesItsItem)
{
    makeScene({});
    ImageLayersProperty panel;
    panel.initProperty(0, &m_app, &dock);
    panel.addImageLayer({"c", "gdal", "c.tif", "map_2d_3d", "group"}, -1);
    // The category's item is prepared before the layer is filed, although readAllLayer was not
    // called here.
    EXPECT_EQ(dock.calls, QStringList({"initImageItem", "addNode c 0 group 0"}));
    EXPECT_EQ(dock.window.statusBar()->currentMessage(), "processing data...");
    EXPECT_EQ(names(m_app._map.get()), QStringList{"c"});
}

TEST_F(PanelSceneDock, DeletingTakesTheLayersItemsFromTheDock)
{
    struct Case
    {
        int index;
        QStringList left;
        QStringList calls;
    };
    // Index 1 takes out "b" alone and names category and index to the dock. Index -1 stands for
    // the whole category, so both layers go and the dock gets one call for the group, not one per
    // layer.
    const Case cases[] = {
        {1, {"a"}, {"delNode 0 1"}},
        {-1, {}, {"delLayerItem 0"}},
    };
    // The answer replaces the confirmation dialog, which would otherwise wait for a user. The hook
    // is static, so one call serves both rows.
    BaseLayersProperty::setDeleteQuestion([](QWidget*) { return true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Deleting changes the maps, so each row needs a new scene, and a cleared call list since
        // the dock is shared.
        makeScene({image("a"), image("b")});
        dock.calls.clear();
        TestImagePanel panel;
        panel.initProperty(0, &m_app, &dock);
        panel.setLayIndex(c.index);
        panel.itemChosen = true;
        panel.on_delNode();
        // A layer has to leave the globe and the flat map together.
        EXPECT_EQ(names(m_app._map.get()), c.left);
        EXPECT_EQ(names(m_app._map2d.get()), c.left);
        EXPECT_EQ(dock.calls, c.calls);
    }
}

TEST_F(PanelSceneDock, TheCategoryMenuRunsTheDocksCommandsOfThatCategory)
{
    struct Case
    {
        int category;
        const char* key;
        const char* insert; // null: the category has no "insert" entry
    };
    // Categories 5 and 8 are not in this table.
    const Case cases[] = {
        {0, "imagelayers", "on_addImage"},
        {1, "elevationlayers", "on_addElevation"},
        {2, "featuremodellayers", "on_addFeatureModel"},
        {3, "featuresourcelayers", "on_addFeatureSource"},
        {4, "vectorlayers", "on_addVector"},
        {6, "otherlayers", nullptr},
        {7, "modellist", "on_addSimpleModel"},
        {9, "masklayers", "on_addMask"},
        {10, "viewpoints", "on_addViewPoint"},
    };
    makeScene({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        MenuPanel panel;
        panel.initProperty(c.category, &m_app, &dock);
        QMenu menu;
        panel.fillItemMenu(&menu, QString::fromLatin1(c.key), 0, nullptr);
        QAction* insert = nullptr;
        QAction* hide = nullptr;
        // Entries are found by their key, so neither their order nor their translated text
        // matters.
        for (QAction* action : menu.actions()) {
            if (action->whatsThis() == "insert") {
                insert = action;
            } else if (action->whatsThis() == "hide") {
                hide = action;
            }
        }
        ASSERT_NE(hide, nullptr);
        EXPECT_EQ(insert != nullptr, c.insert != nullptr);
        // Drops the calls made while the panel was set up, so that only the triggered commands
        // remain.
        dock.calls.clear();
        // "hide" goes first because the expected list is ordered. It passes the category number,
        // while each "insert" has a dock command of its own.
        hide->trigger();
        if (insert) {
            insert->trigger();
        }
        QStringList expected{"setHiddenItem " + QString::number(c.category)};
        if (c.insert) {
            expected << QString::fromLatin1(c.insert);
        }
        EXPECT_EQ(dock.calls, expected);
        // The entries have the panel as parent, so the menu would not delete them.
        qDeleteAll(menu.actions());
    }
}

} // namespace
