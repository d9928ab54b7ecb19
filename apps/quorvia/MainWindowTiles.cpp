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
    struct Command
    {
        const char* name;
        const char* text;
        const char* slot;
    };
    static const Command commands[] = {
        {"actionTmsToMbtiles", QT_TR_NOOP("TMS To MBTiles"), SLOT(on_tmsToMbtiles())},
        {"actionTfsToMbtiles", QT_TR_NOOP("TFS To MBTiles"), SLOT(on_tfsToMbtiles())},
        {"actionMbtilesToTms", QT_TR_NOOP("MBTiles To TMS"), SLOT(on_mbtilesToTms())},
        {"actionMbtilesToBigTif", QT_TR_NOOP("MBTiles To BigTif"), SLOT(on_mbtilesToBigTif())},
        {"actionMbtilesToTfs", QT_TR_NOOP("MBTiles To TFS"), SLOT(on_mbtilesToTfs())},
        {"actionMbtilesMerge", QT_TR_NOOP("MBTiles Merge"), SLOT(on_mbtilesMerge())},
        {"actionTileStitching", QT_TR_NOOP("Tile Stitching"), SLOT(on_tileStitching())},
        {"actionMapTiler", QT_TR_NOOP("Map Tiler"), SLOT(on_mapTiler())},
        {"actionTfsPackager", QT_TR_NOOP("Vector Tiler"), SLOT(on_tfsPackager())},
    };
    Qtitan::RibbonGroup* group = ribbonPage(tr("Tools"))->addGroup(tr("Tile stores"));
    for (const Command& c : commands) {
        QAction* action = group->addAction(QIcon(), tr(c.text));
        action->setObjectName(QLatin1String(c.name));
        addAction(action);
        // the command object's slots are private: connected by their signatures
        connect(action, SIGNAL(triggered()), m_commands, c.slot);
    }
}
