// The host's scene dock bound to the bundled map: its image layer is listed
// and clearing its box hides it in both views.
#include "BundledMapHost.h"
#include "MainWindow.h"
#include "ResourceTreeView.h"
#include "SceneWidget.h"
#include "TestSupport.h"
#include <osgEarthQt/ViewWidget>

#include <gtest/gtest.h>

TEST(MainWindowDocksGl, TheImageLayerBoxHidesItInBothViews)
{
    BundledMapHost host;
    ASSERT_NO_FATAL_FAILURE(host.open());
    MainWindow& window = *host.window;
    QTreeWidgetItem* leaf = nullptr;
    ASSERT_NO_FATAL_FAILURE(host.imageLeaf(leaf));
    SceneWidget* dock = window.sceneWidget();
    ASSERT_EQ(dock->getTypeItem(SceneImage)->childCount(), 1);
    EXPECT_EQ(leaf->toolTip(0), "Blue Marble");
    EXPECT_EQ(leaf->checkState(0), Qt::Checked);

    ASSERT_NO_FATAL_FAILURE(host.show(30));
    const std::array<QColor, 2> before = host.centreColours();

    // The user clears the box: a press, the box changing, the release.
    ResourceTreeView* tree = dock->getResourceTree();
    emit tree->mousePressItem(leaf, Qt::LeftButton);
    leaf->setCheckState(0, Qt::Unchecked);
    emit tree->mouseReleaseItem(leaf);
    ASSERT_NO_FATAL_FAILURE(host.render(10));
    host.expectCentresChanged(before);

    // Opening the map again rebuilds the tree for the new document.
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    ASSERT_NE(dock->getTypeItem(SceneImage), nullptr);
    EXPECT_EQ(dock->getTypeItem(SceneImage)->child(0)->checkState(0), Qt::Checked);
}
