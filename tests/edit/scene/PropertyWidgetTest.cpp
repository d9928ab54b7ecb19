// The property dock: the depth rule with colour properties, routing of
// right-button requests by the top row's what's-this, requests before any
// show, a panel that hands back the root shown already, and translucency.
#include "PropertyWidget.h"
#include "ImageLayersProperty.h"
#include "MapProperty.h"
#include "ProgramFolder.h"
#include "SimpleLayersProperty.h"
#include "ZRStringUtil.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A panel whose tree is root > {name, colour > (r, g, b, a), style > fill > {width}}.
template <class Panel>
class TreePanel : public Panel
{
public:
    TreePanel() : Panel(nullptr) {}
    // Makes a new tree on each call and points the members at it, so a test must not expect color,
    // style, fill or width to mean the earlier one. The tag ends up on the top row, where the dock
    // reads it to route requests.
    QtProperty* build(const QString& tag)
    {
        // The base class depends on the template parameter, so its members are found only through
        // this->.
        QtVariantPropertyManager* m = this->variantManager;
        QtProperty* root = m->addProperty(QtVariantPropertyManager::groupTypeId(), "root");
        root->setWhatsThis(tag);
        root->addSubProperty(m->addProperty(QVariant::String, "name"));
        // The variant manager adds the four channel sub-properties itself, which makes this a
        // branch that could be opened.
        color = m->addProperty(QVariant::Color, "colour");
        root->addSubProperty(color);
        style = m->addProperty(QtVariantPropertyManager::groupTypeId(), "style");
        fill = m->addProperty(QtVariantPropertyManager::groupTypeId(), "fill");
        width = m->addProperty(QVariant::Double, "width");
        fill->addSubProperty(width);
        style->addSubProperty(fill);
        root->addSubProperty(style);
        this->rootProperty = root;
        return root;
    }
    // Records the call in place of a menu, so a test can see who was asked and for which row.
    void rightButtonMenu(QTreeWidgetItem* row) override
    {
        ++requests;
        lastRow = row;
    }
    QtProperty* color = nullptr;
    QtProperty* style = nullptr;
    QtProperty* fill = nullptr;
    QtProperty* width = nullptr;
    int requests = 0;
    QTreeWidgetItem* lastRow = nullptr;
};

class ImagePanel : public TreePanel<ImageLayersProperty>
{
};
class SimplePanel : public TreePanel<SimpleLayersProperty>
{
};
class MapPanel : public MapProperty
{
public:
    MapPanel() : MapProperty(nullptr, nullptr) {}
    QtProperty* build()
    {
        rootProperty = variantManager->addProperty(QtVariantPropertyManager::groupTypeId(), "map");
        rootProperty->setWhatsThis("scene");
        return rootProperty;
    }
    void rightButtonMenu(QTreeWidgetItem*) override { ++requests; }
    int requests = 0;
};

class PropertyDock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ProgramFolder::setPath(m_dir.path());
    }
    // The folder path is shared by the whole process and would otherwise outlive the temporary
    // folder it names.
    void TearDown() override { ProgramFolder::setPath(QString()); }

    // Null when the browser does not show the property; otherwise its first item.
    QtBrowserItem* itemOf(PropertyWidget& dock, QtProperty* p)
    {
        const QList<QtBrowserItem*> items = dock.getBrowser()->items(p);
        return items.isEmpty() ? nullptr : items.first();
    }
    bool open(PropertyWidget& dock, QtProperty* p) { return dock.getBrowser()->isExpanded(itemOf(dock, p)); }
    // The browser's own row of a property.
    QTreeWidgetItem* row(PropertyWidget& dock, const QString& text)
    {
        auto* tree = dock.getBrowser()->findChild<QTreeWidget*>();
        // The recursive flag is needed for nested rows such as "width", which lies three levels
        // below the top.
        const QList<QTreeWidgetItem*> rows = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return rows.isEmpty() ? nullptr : rows.first();
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PropertyDock, OpensToTheDepthOfThePanelKindAndKeepsColoursClosed)
{
    PropertyWidget dock;
    ImagePanel image;
    QtProperty* root = image.build("imagelayers@0");
    dock.addSceneProperty(&image);
    EXPECT_TRUE(open(dock, root));
    EXPECT_TRUE(open(dock, image.style));
    // For this panel root and style open and fill stays shut; the simple panel below goes one
    // level deeper and opens fill too.
    EXPECT_FALSE(open(dock, image.fill));
    EXPECT_FALSE(open(dock, image.color));

    SimplePanel simple;
    simple.build("modellist@0");
    dock.addSceneProperty(&simple);
    EXPECT_TRUE(open(dock, simple.style));
    EXPECT_TRUE(open(dock, simple.fill));
    EXPECT_FALSE(open(dock, simple.color));
    // Showing the simple panel removed the image panel's root.
    EXPECT_EQ(dock.getBrowser()->topLevelItems().size(), 1);
}

TEST_F(PropertyDock, ABranchOpenedByHandIsClosedAgainOnTheNextShow)
{
    PropertyWidget dock;
    ImagePanel image;
    image.build("imagelayers@0");
    dock.addSceneProperty(&image);
    dock.getBrowser()->setExpanded(itemOf(dock, image.fill), true);
    image.build("imagelayers@0");
    dock.addSceneProperty(&image);
    // build() has replaced image.fill, so this looks at the new branch, not the one opened by
    // hand.
    EXPECT_FALSE(open(dock, image.fill));
}

TEST_F(PropertyDock, RightButtonRequestsGoToThePanelOfTheTopRow)
{
    PropertyWidget dock;
    ImagePanel image;
    MapPanel map;
    // Before any show nothing is routed.
    image.build("imagelayers@0");
    map.build();
    QtTreePropertyBrowser* browser = dock.getBrowser();
    // Belongs to no tree and has no parent, so it counts as its own top row.
    QTreeWidgetItem stray;
    stray.setWhatsThis(0, "imagelayers@0");
    emit browser->rightButtonMenu(&stray);
    emit browser->rightButtonMenu(nullptr);
    EXPECT_EQ(image.requests, 0);

    dock.addSceneProperty(&map);
    emit browser->rightButtonMenu(row(dock, "map"));
    EXPECT_EQ(map.requests, 1);

    dock.addSceneProperty(&image);
    QTreeWidgetItem* width = row(dock, "width");
    ASSERT_NE(width, nullptr);
    // Only the root carries a tag. The request from "width" finds the image panel by going up to
    // the top row, yet the panel receives the row that was clicked.
    emit browser->rightButtonMenu(width);
    EXPECT_EQ(image.requests, 1);
    EXPECT_EQ(image.lastRow, width);
    // The map panel, shown before, still takes rows whose top is "scene".
    emit browser->rightButtonMenu(&stray);
    // The stray row is tagged for the image panel, so its count rises to 2 and the map's stays at
    // 1.
    EXPECT_EQ(image.requests, 2);
    EXPECT_EQ(map.requests, 1);
}

TEST_F(PropertyDock, APanelThatDidNotRebuildShowsItsRootAgain)
{
    PropertyWidget dock;
    ImagePanel image;
    QtProperty* root = image.build("imagelayers@0");
    dock.addSceneProperty(&image);
    // The same root again: it must survive the clearing and be shown once.
    dock.addSceneProperty(&image);
    ASSERT_EQ(dock.getBrowser()->topLevelItems().size(), 1);
    EXPECT_EQ(dock.getBrowser()->topLevelItems().first()->property(), root);
    // Reading the name shows that the property itself is still alive, not just its pointer.
    EXPECT_EQ(root->propertyName(), "root");
    dock.deleteProperty();
    EXPECT_TRUE(dock.getBrowser()->topLevelItems().isEmpty());
}

TEST_F(PropertyDock, TranslucencyFollowsTheMainSettings)
{
    {
        PropertyWidget dock;
        EXPECT_FALSE(dock.windowFlags() & Qt::WindowContextHelpButtonHint);
        EXPECT_DOUBLE_EQ(dock.windowOpacity(), 1.0);
    }
    // Set before the second dock is constructed; the first one, made without it, was opaque.
    ZRStringUtil::setSettingVal("dockwidgetOpacity", true);
    PropertyWidget dock;
    // The mask leaves the window type alone and drops the hint bits, which would spoil the
    // comparison.
    EXPECT_EQ(dock.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    // Qt stores the opacity in steps of 1/255, about 0.004, so an exact match with 0.6 is not
    // certain.
    EXPECT_NEAR(dock.windowOpacity(), 0.6, 0.01);
    EXPECT_EQ(dock.palette().color(QPalette::Window), QColor(0, 0, 0));
}
