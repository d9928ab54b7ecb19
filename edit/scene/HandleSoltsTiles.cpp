// The tile store commands: each opens a new dialog with the scene dock's
// widget as parent, at the dock's point (530, 5), modally. A closed dialog
// is not deleted: a conversion under way goes on under the dock and its end
// still opens the output folder.
#include "HandleSolts.h"

#include "MapTilerDlg.h"
#include "OsgEarthConvDlg.h"
#include "TFSPackagerDlg.h"

void HandleSolts::runTileTool(QDialog* dialog)
{
    dialog->move(placeAt(530));
    dialog->exec();
}

void HandleSolts::openTileConversion(int mode)
{
    runTileTool(new OsgEarthConvDlg(static_cast<ConvType>(mode), contentWidget()));
}

void HandleSolts::on_tmsToMbtiles()
{
    openTileConversion(TmsToMbtiles);
}

void HandleSolts::on_tfsToMbtiles()
{
    openTileConversion(TfsToMbtiles);
}

void HandleSolts::on_mbtilesToTms()
{
    openTileConversion(MbtilesToTms);
}

void HandleSolts::on_mbtilesToBigTif()
{
    openTileConversion(MbtilesToBigTif);
}

void HandleSolts::on_mbtilesToTfs()
{
    openTileConversion(MbtilesToTfs);
}

void HandleSolts::on_mbtilesMerge()
{
    openTileConversion(Merge);
}

void HandleSolts::on_tileStitching()
{
    openTileConversion(TileStitching);
}

void HandleSolts::on_mapTiler()
{
    runTileTool(new MapTilerDlg(contentWidget()));
}

void HandleSolts::on_tfsPackager()
{
    runTileTool(new TFSPackagerDlg(contentWidget()));
}
