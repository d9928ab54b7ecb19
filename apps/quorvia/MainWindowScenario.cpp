// The host's scenario playback: the action "Scenario Playback" in the
// "Simulation" group of the "Tools" page runs the command object's scenario
// command. The host's interface translation carries the six-byte section tags
// that scenario files start their lines with ([SCEN], [POSI], [EVNT]).
#include "MainWindow.h"

#include "HandleSolts.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "ScenarioCtrDlg.h"
#include "ZRStringUtil.h"

#include <QAction>
#include <QApplication>
#include <QTranslator>

static void initScenarioResources()
{
    Q_INIT_RESOURCE(scenario_lang);
}

void MainWindow::buildScenarioRibbon()
{
    initScenarioResources();
    auto* tags = new QTranslator(this);
    if (tags->load(QStringLiteral(":/lang/scenario_tags.qm"))) {
        QApplication::installTranslator(tags);
    }
    // Texts the libraries show in Chinese get their English form, unless the
    // interface language is Chinese.
    if (!ZRStringUtil::isChinese()) {
        auto* english = new QTranslator(this);
        if (english->load(QStringLiteral(":/lang/quorvia_en.qm"))) {
            QApplication::installTranslator(english);
        }
    }

    Qtitan::RibbonGroup* group = ribbonPage(tr("Tools"))->addGroup(tr("Simulation"));
    addRibbonCommands(group, {{"actionScenarioPlayback", tr("Scenario Playback"), &HandleSolts::on_scenario}});
}

void MainWindow::keepScenarioInScene()
{
    // Opening emptied the scene roots; the playback window hangs its entities
    // under them again (its globe manipulator is looked up when it follows).
    for (ScenarioCtrDlg* dlg : findChildren<ScenarioCtrDlg*>()) {
        if (dlg->isVisible()) {
            dlg->attachToScene();
        }
    }
}
