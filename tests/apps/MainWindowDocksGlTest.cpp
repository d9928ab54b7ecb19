// The host's scene dock bound to the bundled map: its image layer is listed
// and clearing its box hides it in both views.
#include "MainWindow.h"
#include "ResourceTreeView.h"
#include "SceneWidget.h"
#include "TestSupport.h"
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

} // namespace

TEST(MainWindowDocksGl, TheImageLayerBoxHidesItInBothViews)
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
    ASSERT_EQ(dock->itemImage->childCount(), 1);
    QTreeWidgetItem* leaf = dock->itemImage->child(0);
    EXPECT_EQ(leaf->toolTip(0), "Blue Marble");
    EXPECT_EQ(leaf->checkState(0), Qt::Checked);

    window.show();
    ASSERT_TRUE(quorvia_test::waitUntil([&] { return window.viewsReady(); }, 10000));
    render(window, 30);
    QColor before[2];
    int i = 0;
    for (osgEarth::QtGui::ViewWidget* w : {window.viewWidget3d(), window.viewWidget2d()}) {
        const QImage image = w->grabFramebuffer();
        before[i++] = quorvia_test::meanColor(image, image.width() / 2, image.height() / 2, 4);
    }

    // The user clears the box: a press, the box changing, the release.
    ResourceTreeView* tree = dock->getResourceTree();
    emit tree->mousePressItem(leaf, Qt::LeftButton);
    leaf->setCheckState(0, Qt::Unchecked);
    emit tree->mouseReleaseItem(leaf);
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

    // Opening the map again rebuilds the tree for the new document.
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    ASSERT_NE(dock->itemImage, nullptr);
    EXPECT_EQ(dock->itemImage->child(0)->checkState(0), Qt::Checked);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::homePath() + "/.config");
}
