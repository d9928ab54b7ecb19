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
    addRibbonCommands(
        group,
        {{"actionAddModel", ZRStringUtil::getBarTranslate("Add model"), &HandleSolts::on_addSimpleModel},
         {"actionBuildingEdit", ZRStringUtil::getBarTranslate("Building edit"), &HandleSolts::on_buildingEdit},
         {"actionAnimatedPath", ZRStringUtil::getBarTranslate("Animated path"), &HandleSolts::on_addAnnoPath},
         {"actionCameraAnimation", ZRStringUtil::getBarTranslate("Camera animation"), &HandleSolts::on_addAnimation}});
    connect(m_sceneWidget, &SceneWidget::addSimpleModel, m_commands, &HandleSolts::on_addSimpleModel);
}
