// The host's tile store tools: ribbon page "Tools", group "Tile stores". The
// command object opens each tool's dialog under the scene dock.
#include "MainWindow.h"

#include "HandleSolts.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"

#include <QAction>

// These tools are handled wholly by the command object: the window keeps no run, result or
// progress for them, unlike the tile export on the same page.
void MainWindow::buildTilesRibbon()
{
    Qtitan::RibbonGroup* group = ribbonPage(tr("Tools"))->addGroup(tr("Tile stores"));
    // A row holds a fixed name, the shown text and the slot to call. Only the text goes through
    // tr, so the name is the same in every language. The two can differ: actionTfsPackager is
    // shown as "Vector Tiler".
    addRibbonCommands(group, {
                                 {"actionTmsToMbtiles", tr("TMS To MBTiles"), &HandleSolts::on_tmsToMbtiles},
                                 {"actionTfsToMbtiles", tr("TFS To MBTiles"), &HandleSolts::on_tfsToMbtiles},
                                 {"actionMbtilesToTms", tr("MBTiles To TMS"), &HandleSolts::on_mbtilesToTms},
                                 {"actionMbtilesToBigTif", tr("MBTiles To BigTif"), &HandleSolts::on_mbtilesToBigTif},
                                 {"actionMbtilesToTfs", tr("MBTiles To TFS"), &HandleSolts::on_mbtilesToTfs},
                                 {"actionMbtilesMerge", tr("MBTiles Merge"), &HandleSolts::on_mbtilesMerge},
                                 {"actionTileStitching", tr("Tile Stitching"), &HandleSolts::on_tileStitching},
                                 {"actionMapTiler", tr("Map Tiler"), &HandleSolts::on_mapTiler},
                                 {"actionTfsPackager", tr("Vector Tiler"), &HandleSolts::on_tfsPackager},
                             });
}
