// The host's "Scenario Playback" command and the section tags of its translation.
#include "MainWindow.h"
#include "ScenarioCtrDlg.h"
#include "SceneWidget.h"
#include "TemporaryHost.h"
#include "TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <gtest/gtest.h>

// A second trigger must reuse the first dialog, and closing must empty it without destroying it:
// the same dlg pointer serves from the first opening through close() to the reopening.
TEST(MainWindowScenario, PlaybackWindowIsKeptAndShowsTheScenarioInBothViews)
{
    TemporaryHost host;
    MainWindow& window = host.window;
    // The host's translation carries the six-byte tags of scenario files.
    EXPECT_EQ(QCoreApplication::translate("ScenarioCtrDlg", "[Scenario]"), QStringLiteral("[SCEN]"));
    EXPECT_EQ(QCoreApplication::translate("ScenarioCtrDlg", "[Position]"), QStringLiteral("[POSI]"));
    EXPECT_EQ(QCoreApplication::translate("ScenarioCtrDlg", "[Event]"), QStringLiteral("[EVNT]"));

    auto* action = window.findChild<QAction*>(QStringLiteral("actionScenarioPlayback"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Scenario Playback"));
    action->trigger();
    // If the command built a dialog each time, the search below would find two.
    action->trigger();
    const QList<ScenarioCtrDlg*> dialogs = window.sceneWidget()->findChildren<ScenarioCtrDlg*>();
    ASSERT_EQ(dialogs.size(), 1);
    ScenarioCtrDlg* dlg = dialogs.first();
    EXPECT_TRUE(dlg->isVisible());
    // Being modeless lets trigger() return while the window stays open, so the test can go on
    // driving it.
    EXPECT_FALSE(dlg->isModal());
    osgApp* app = window.sceneRecord();
    // The dialog owns a group for each view, and both must hang in the scene record's roots while
    // it is open.
    EXPECT_TRUE(app->_root->containsNode(dlg->group3d()));
    EXPECT_TRUE(app->_root2d->containsNode(dlg->group2d()));

    dlg->openScn(quorvia_test::dataDir() + "/scenario/sample_scenario.txt");
    EXPECT_TRUE(dlg->isScenarioLoaded());
    EXPECT_EQ(dlg->entities().size(), 3u);

    // Closing detaches both groups and drops the three loaded entities.
    dlg->close();
    EXPECT_FALSE(app->_root->containsNode(dlg->group3d()));
    EXPECT_FALSE(app->_root2d->containsNode(dlg->group2d()));
    EXPECT_TRUE(dlg->entities().empty());
    // No scenario is loaded again here; only the window and its 3D group are expected back.
    action->trigger();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(app->_root->containsNode(dlg->group3d()));
}

TEST(MainWindowScenario, ChineseTextsShowInEnglishUnderAnEnglishInterface)
{
    TemporaryHost host;
    const struct
    {
        const char* context;
        const char* source;
        const char* shown;
    } cases[] = {
        {"AirPlane", "机型：", "Type: "},
        {"AirPlane", "属性信息[distance time]", "Flight[distance time]"}, // the keys stay
        {"ViewPointDialog", "视点设置", "View Point"},
        {"ViewPointDialog", "红方", "Red"},
        {"ScenarioCtrDlg", "速率:", "Rate:"},
        {"PlaceModelDialog", "浏览...", "Browse..."},
        // Texts that scenario files carry are read, not shown: they stay.
        {"ScenarioCtrDlg", "击毁", "击毁"},
        {"ScenarioCtrDlg", "数据融合(跟踪恢复)", "数据融合(跟踪恢复)"},
    };
    for (const auto& c : cases) {
        // translate() returns the source text when it has no translation, so the last two rows
        // hold for a missing entry as well as for one equal to its source.
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), QString::fromUtf8(c.shown)) << c.source;
    }
}
