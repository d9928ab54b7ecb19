// The host's model placement and camera path commands: the ribbon group
// "Model" on the plotting page and the scene dock's add-model signal, all
// reaching the command object.
#include "MainWindow.h"

#include "HandleSolts.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "SceneWidget.h"
#include "ZRStringUtil.h"

#include <QAction>

void MainWindow::buildPlacementRibbon()
{
    Qtitan::RibbonGroup* group =
        ribbonPage(ZRStringUtil::getBarTranslate("Plotting"))->addGroup(ZRStringUtil::getBarTranslate("Model"));
    const struct
    {
        const char* name;
        const char* text;
        Command command;
    } actions[] = {{"actionAddModel", "Add model", &HandleSolts::on_addSimpleModel},
                   {"actionBuildingEdit", "Building edit", &HandleSolts::on_buildingEdit},
                   {"actionAnimatedPath", "Animated path", &HandleSolts::on_addAnnoPath},
                   {"actionCameraAnimation", "Camera animation", &HandleSolts::on_addAnimation}};
    for (const auto& a : actions) {
        QAction* action = group->addAction(QIcon(), ZRStringUtil::getBarTranslate(a.text));
        action->setObjectName(a.name);
        connectCommand(action, a.command);
    }
    connect(m_sceneWidget, &SceneWidget::addSimpleModel, m_commands, &HandleSolts::on_addSimpleModel);
}
