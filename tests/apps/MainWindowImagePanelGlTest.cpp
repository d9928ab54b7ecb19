// The host's image panel on the bundled map: a click on the image layer shows
// its properties in the property dock, and an edit there rebuilds the layer
// in both views.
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

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void render(MainWindow& window, int frames)
{
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(window.frame());
        quorvia_test::spin(10);
    }
}

int sum(const QColor& c)
{
    return c.red() + c.green() + c.blue();
}

osgEarth::ImageLayer* firstImage(osgEarth::Map* map)
{
    osgEarth::ImageLayerVector layers;
    map->getImageLayers(layers);
    return layers.empty() ? nullptr : layers.front().get();
}

} // namespace

TEST(MainWindowImagePanelGl, AClickShowsTheLayerAndAnEditRebuildsItInBothViews)
{
    QTemporaryDir stores;
    ASSERT_TRUE(stores.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, stores.path());

    MainWindow window;
    window.setRendering(false);
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    SceneWidget* dock = window.sceneWidget();
    ASSERT_NE(dock, nullptr);
    ASSERT_NE(dock->itemImage, nullptr);
    QTreeWidgetItem* leaf = dock->itemImage->child(0);
    ASSERT_NE(leaf, nullptr);

    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    render(window, 30);
    QColor before[2];
    int i = 0;
    for (osgEarth::QtGui::ViewWidget* w : {window.viewWidget3d(), window.viewWidget2d()}) {
        const QImage image = w->grabFramebuffer();
        before[i++] = quorvia_test::meanColor(image, image.width() / 2, image.height() / 2, 4);
    }

    ResourceTreeView* tree = dock->getResourceTree();
    tree->setCurrentItem(leaf);
    emit tree->mousePressItem(leaf, Qt::LeftButton);
    emit tree->mouseReleaseItem(leaf);
    ImageLayersProperty* panel = dock->imageProperty;
    ASSERT_NE(panel->setImageLayersPropert(), nullptr);
    const QList<QtBrowserItem*> shown = window.propertyWidget()->getBrowser()->topLevelItems();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->property(), panel->setImageLayersPropert());
    QtVariantProperty* enabled = panel->getQtVariantPropertys().value("image+enabled@0");
    ASSERT_NE(enabled, nullptr);
    EXPECT_TRUE(enabled->value().toBool());

    osg::ref_ptr<osgEarth::ImageLayer> old3d = firstImage(dock->app->_map.get());
    osg::ref_ptr<osgEarth::ImageLayer> old2d = firstImage(dock->app->_map2d.get());
    enabled->setValue(false);
    EXPECT_NE(firstImage(dock->app->_map.get()), old3d.get());
    EXPECT_NE(firstImage(dock->app->_map2d.get()), old2d.get());
    EXPECT_FALSE(firstImage(dock->app->_map.get())->getEnabled());
    render(window, 10);
    i = 0;
    for (osgEarth::QtGui::ViewWidget* w : {window.viewWidget3d(), window.viewWidget2d()}) {
        const QImage image = w->grabFramebuffer();
        const QColor after = quorvia_test::meanColor(image, image.width() / 2, image.height() / 2, 4);
        EXPECT_GT(std::abs(sum(after) - sum(before[i])) + std::abs(after.blue() - before[i].blue()), 30)
            << w->objectName().toStdString() << " before " << before[i].name().toStdString() << " after "
            << after.name().toStdString();
        ++i;
    }
    // The property dock shows the rebuilt layer's tree.
    const QList<QtBrowserItem*> rebuilt = window.propertyWidget()->getBrowser()->topLevelItems();
    ASSERT_EQ(rebuilt.size(), 1);
    EXPECT_EQ(rebuilt.first()->property(), panel->setImageLayersPropert());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::homePath() + "/.config");
}
