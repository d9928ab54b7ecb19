// The host's image panel on the bundled map: a click on the image layer shows
// its properties in the property dock, and an edit there rebuilds the layer
// in both views.
#include "BundledMapHost.h"
#include "ImageLayersProperty.h"
#include "MainWindow.h"
#include "PropertyWidget.h"
#include "ResourceTreeView.h"
#include "SceneWidget.h"
#include "TestSupport.h"
#include "osgApp.h"
#include "qttreepropertybrowser.h"
#include "qtvariantproperty.h"
#include <osgEarth/ImageLayer>
#include <osgEarthQt/ViewWidget>

#include <gtest/gtest.h>

namespace {

// The returned pointer is borrowed: the local vector drops its references on return, so the map
// must go on holding the layer. A map without image layers gives null.
osgEarth::ImageLayer* firstImage(osgEarth::Map* map)
{
    osgEarth::ImageLayerVector layers;
    map->getImageLayers(layers);
    return layers.empty() ? nullptr : layers.front().get();
}

} // namespace

TEST(MainWindowImagePanelGl, AClickShowsTheLayerAndAnEditRebuildsItInBothViews)
{
    BundledMapHost host;
    ASSERT_NO_FATAL_FAILURE(host.open());
    MainWindow& window = *host.window;
    QTreeWidgetItem* leaf = nullptr;
    ASSERT_NO_FATAL_FAILURE(host.imageLeaf(leaf));
    SceneWidget* dock = window.sceneWidget();

    ASSERT_NO_FATAL_FAILURE(host.show(30));
    const std::array<QColor, 2> before = host.centreColours();

    ResourceTreeView* tree = dock->getResourceTree();
    tree->setCurrentItem(leaf);
    // The tree's signals are emitted by hand, press before release, so the click needs no pixel
    // position of the row.
    emit tree->mousePressItem(leaf, Qt::LeftButton);
    emit tree->mouseReleaseItem(leaf);
    ImageLayersProperty* panel = dock->getImageProperty();
    ASSERT_NE(panel->setImageLayersPropert(), nullptr);
    const QList<QtBrowserItem*> shown = window.propertyWidget()->getBrowser()->topLevelItems();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->property(), panel->setImageLayersPropert());
    // A lookup with an unknown key yields null, which the assertion below turns into a test
    // failure before the pointer is used.
    QtVariantProperty* enabled = panel->getQtVariantPropertys().value("image+enabled@0");
    ASSERT_NE(enabled, nullptr);
    EXPECT_TRUE(enabled->value().toBool());

    // These references keep both old layers alive through the rebuild. Without them a new layer
    // could be allocated at a freed address and compare equal to the old one.
    osg::ref_ptr<osgEarth::ImageLayer> old3d = firstImage(dock->getApp()->_map.get());
    osg::ref_ptr<osgEarth::ImageLayer> old2d = firstImage(dock->getApp()->_map2d.get());
    // No frame is rendered before the next checks, so the edit has to replace the layer in both
    // maps before this call returns.
    enabled->setValue(false);
    EXPECT_NE(firstImage(dock->getApp()->_map.get()), old3d.get());
    EXPECT_NE(firstImage(dock->getApp()->_map2d.get()), old2d.get());
    EXPECT_FALSE(firstImage(dock->getApp()->_map.get())->getEnabled());
    ASSERT_NO_FATAL_FAILURE(host.render(10));
    host.expectCentresChanged(before);
    // The property dock shows the rebuilt layer's tree.
    const QList<QtBrowserItem*> rebuilt = window.propertyWidget()->getBrowser()->topLevelItems();
    ASSERT_EQ(rebuilt.size(), 1);
    EXPECT_EQ(rebuilt.first()->property(), panel->setImageLayersPropert());
}
