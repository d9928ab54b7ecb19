// The host's particle effect command: "Particle Effects" in the group
// "Effects" of the "View" page opens the command object's particle tool.
#include "MainWindow.h"

#include "FrameScheduler.h"
#include "HandleSolts.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"

#include <QAction>

void MainWindow::buildParticleRibbon()
{
    Qtitan::RibbonPage* page = ribbonPage(tr("View"));
    Qtitan::RibbonGroup* effects = page->addGroup(tr("Effects"));
    addRibbonCommands(effects, {{"actionParticle", tr("Particle Effects"), &HandleSolts::on_addParticle}});
}
