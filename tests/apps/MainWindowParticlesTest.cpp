// The host's particle effect command: the ribbon opens the command object's
// one particle tool beside the scene dock, with its click handler on the 3D view.
#include "MainWindow.h"
#include "ParticleDialog.h"
#include "ParticleMouseHandler.h"
#include "SceneWidget.h"
#include "ScreenPlacement.h"
#include "TestSupport.h"
#include "ZRStringUtil.h"

#include <QAction>
#include <QDockWidget>
#include <gtest/gtest.h>
#include <osgEarth/GeoTransform>
#include <osgViewer/View>

namespace {
unsigned particleHandlers(osgViewer::View* view)
{
    unsigned n = 0;
    for (const auto& h : view->getEventHandlers()) {
        n += dynamic_cast<ParticleMouseHandler*>(h.get()) ? 1 : 0;
    }
    return n;
}
} // namespace

TEST(MainWindowParticles, ActionOpensTheKeptTool)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    QAction* action = window.findChild<QAction*>("actionParticle");
    ASSERT_NE(action, nullptr);
    action->trigger();
    auto* dialog = window.findChild<ParticleDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), window.sceneWidget()->widget());
    EXPECT_EQ(dialog->pos(), quorvia_test::onScreen(dialog, window.sceneWidget()->mapToGlobal(QPoint(530, 5))));
    EXPECT_EQ(ZRStringUtil::getCurID(), 7);
    EXPECT_EQ(particleHandlers(window.view3d()), 1u);

    // A second use shows the same tool; still one handler.
    action->trigger();
    EXPECT_EQ(window.findChildren<ParticleDialog*>().size(), 1);
    EXPECT_EQ(particleHandlers(window.view3d()), 1u);

    // A click point reaches the scene root of the open map.
    const unsigned before = window.sceneRecord()->_root->getNumChildren();
    dialog->buildParticleSystem(osgEarth::GeoPoint(window.sceneRecord()->_mapNode->getMapSRS(), 10, 45, 0));
    EXPECT_EQ(window.sceneRecord()->_root->getNumChildren(), before + 1);

    dialog->close();
    EXPECT_EQ(particleHandlers(window.view3d()), 0u);
    EXPECT_EQ(ZRStringUtil::getCurID(), 0);
}
