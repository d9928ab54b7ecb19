// The host's "Model" group: its four commands reach the command object and
// open the placing tools beside the scene dock.
#include "AddAnimationPathDlg.h"
#include "AnimationDialog.h"
#include "BuildingEditDialog.h"
#include "MainWindow.h"
#include "PlaceModelDialog.h"
#include "SceneWidget.h"
#include "ScreenPlacement.h"
#include "TestSupport.h"

#include <QAction>
#include <gtest/gtest.h>

TEST(MainWindowPlacement, TheModelCommandsOpenTheirTools)
{
    MainWindow window;
    ASSERT_TRUE(window.openDocument(quorvia_test::dataDir() + "/demo_en_offline.earth"));
    const struct
    {
        const char* action;
        std::function<QWidget*()> tool;
    } commands[] = {
        {"actionAddModel", [&] { return window.findChild<PlaceModelDialog*>(); }},
        {"actionBuildingEdit", [&] { return window.findChild<BuildingEditDialog*>(); }},
        {"actionAnimatedPath", [&] { return window.findChild<AddAnimationPathDlg*>(); }},
        {"actionCameraAnimation", [&] { return window.findChild<AnimationDialog*>(); }},
    };
    for (const auto& c : commands) {
        auto* action = window.findChild<QAction*>(c.action);
        ASSERT_NE(action, nullptr) << c.action;
        EXPECT_TRUE(action->isEnabled()) << c.action;
        EXPECT_EQ(c.tool(), nullptr) << c.action;
        action->trigger();
        QWidget* tool = c.tool();
        ASSERT_NE(tool, nullptr) << c.action;
        EXPECT_TRUE(tool->isVisible()) << c.action;
        EXPECT_EQ(tool->pos(), quorvia_test::onScreen(tool, window.sceneWidget()->mapToGlobal(QPoint(530, 5))))
            << c.action;
    }
    // The dock's own add-model request opens the same dialog.
    window.findChild<PlaceModelDialog*>()->close();
    emit window.sceneWidget()->addSimpleModel();
    EXPECT_TRUE(window.findChild<PlaceModelDialog*>()->isVisible());
    // Each camera path key needs the globe manipulator of the 3D view.
    EXPECT_NE(window.findChild<AnimationDialog*>()->manipulator(), nullptr);
}
