// The host's annotation commands: the shapefile export on the "Plotting"
// page, and the symbol style editor behind the panels' "edit style".
#include "BaseLayersProperty.h"
#include "HandleSolts.h"
#include "MainWindow.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "ZRStringUtil.h"
#include "stylesPropert.h"

#include <QAction>

void MainWindow::buildAnnotationCommands()
{
    BaseLayersProperty::setStyleEditor(&stylesPropert::editStyle);
    Qtitan::RibbonPage* plotting = ribbonPage(ZRStringUtil::getBarTranslate("Plotting"));
    Qtitan::RibbonGroup* group = plotting->addGroup(ZRStringUtil::getBarTranslate("Annotations"));
    addRibbonCommands(group, {{"command_export_shapefile", ZRStringUtil::getBarTranslate("export shapefile"),
                               &HandleSolts::on_exportAnnotations}});
}
