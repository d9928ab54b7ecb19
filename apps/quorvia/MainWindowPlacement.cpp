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
        const char* slot;
    } actions[] = {{"actionAddModel", "Add model", SLOT(on_addSimpleModel())},
                   {"actionBuildingEdit", "Building edit", SLOT(on_buildingEdit())},
                   {"actionAnimatedPath", "Animated path", SLOT(on_addAnnoPath())},
                   {"actionCameraAnimation", "Camera animation", SLOT(on_addAnimation())}};
    for (const auto& a : actions) {
        QAction* action = group->addAction(QIcon(), ZRStringUtil::getBarTranslate(a.text));
        action->setObjectName(a.name);
        connect(action, SIGNAL(triggered()), m_commands, a.slot);
    }
    connect(m_sceneWidget, SIGNAL(addSimpleModel()), m_commands, SLOT(on_addSimpleModel()));
}
