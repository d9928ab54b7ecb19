// The host opens a document with a filled polygon annotation: both views show
// it, and clearing its box in the scene dock hides it in both.
#include "AnnotatedMap.h"
#include "BundledMapHost.h"
#include "MainWindow.h"
#include "ResourceTreeView.h"
#include "SceneWidget.h"
#include "TestSupport.h"

#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

// How plainly magenta a colour is: red and blue over green.
int magenta(const QColor& c)
{
    return (c.red() + c.blue()) / 2 - c.green();
}

} // namespace

TEST(MainWindowAnnotationsGl, AFilledPolygonShowsInBothViewsAndItsBoxHidesIt)
{
    BundledMapHost host;
    ASSERT_NO_FATAL_FAILURE(host.open());
    const QString path = quorvia_test::writeAnnotatedMap(host.stores.path());
    ASSERT_FALSE(path.isEmpty());
    MainWindow& window = *host.window;
    ASSERT_TRUE(window.openDocument(path));
    SceneWidget* dock = window.sceneWidget();
    ASSERT_NE(dock->getTypeItem(SceneAnnotation), nullptr);
    QTreeWidgetItem* area = dock->getTypeItem(SceneAnnotation)->child(0);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->toolTip(0), "area");

    ASSERT_NO_FATAL_FAILURE(host.show(40));
    const std::array<QColor, 2> shown = host.centreColours();
    for (const QColor& c : shown) {
        EXPECT_GT(magenta(c), 120) << c.name().toStdString();
    }

    ResourceTreeView* tree = dock->getResourceTree();
    emit tree->mousePressItem(area, Qt::LeftButton);
    area->setCheckState(0, Qt::Unchecked);
    emit tree->mouseReleaseItem(area);
    ASSERT_NO_FATAL_FAILURE(host.render(10));
    for (const QColor& c : host.centreColours()) {
        EXPECT_LT(magenta(c), 60) << c.name().toStdString();
    }
}
