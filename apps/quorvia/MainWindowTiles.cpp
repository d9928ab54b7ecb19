// The host's tile store tools: ribbon page "Tools", group "Tile stores". The
// command object opens each tool's dialog under the scene dock.
#include "MainWindow.h"

#include "HandleSolts.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"

#include <QAction>

void MainWindow::buildTilesRibbon()
{
    struct Entry
    {
        const char* name;
        const char* text;
        Command command;
    };
    static const Entry commands[] = {
        {"actionTmsToMbtiles", QT_TR_NOOP("TMS To MBTiles"), &HandleSolts::on_tmsToMbtiles},
        {"actionTfsToMbtiles", QT_TR_NOOP("TFS To MBTiles"), &HandleSolts::on_tfsToMbtiles},
        {"actionMbtilesToTms", QT_TR_NOOP("MBTiles To TMS"), &HandleSolts::on_mbtilesToTms},
        {"actionMbtilesToBigTif", QT_TR_NOOP("MBTiles To BigTif"), &HandleSolts::on_mbtilesToBigTif},
        {"actionMbtilesToTfs", QT_TR_NOOP("MBTiles To TFS"), &HandleSolts::on_mbtilesToTfs},
        {"actionMbtilesMerge", QT_TR_NOOP("MBTiles Merge"), &HandleSolts::on_mbtilesMerge},
        {"actionTileStitching", QT_TR_NOOP("Tile Stitching"), &HandleSolts::on_tileStitching},
        {"actionMapTiler", QT_TR_NOOP("Map Tiler"), &HandleSolts::on_mapTiler},
        {"actionTfsPackager", QT_TR_NOOP("Vector Tiler"), &HandleSolts::on_tfsPackager},
    };
    Qtitan::RibbonGroup* group = ribbonPage(tr("Tools"))->addGroup(tr("Tile stores"));
    for (const Entry& c : commands) {
        QAction* action = group->addAction(QIcon(), tr(c.text));
        action->setObjectName(QLatin1String(c.name));
        addAction(action);
        connectCommand(action, c.command);
    }
}
