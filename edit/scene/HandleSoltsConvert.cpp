// The conversion and utility tools of the command object. Each command makes
// a new dialog with the dock's content widget as parent, at the dock's point
// (530, 5). A closed dialog is not freed: it lives on under that widget, so a
// conversion or cut under way still ends there.
#include "HandleSolts.h"
#include "LocationDlg.h"
#include "OsgConvDlg.h"
#include "SceneWidget.h"
#include "VectorCuttingDlg.h"

#include <osgEarthAnnotation/PlaceNode>

void HandleSolts::on_location()
{
    auto* dialog = new LocationDlg(contentWidget());
    connect(dialog, &LocationDlg::sentPlaceNode, sceneWidget, &SceneWidget::on_recPlaceNode);
    dialog->move(placeAt(530));
    dialog->show();
}

void HandleSolts::on_vectorCutting()
{
    auto* dialog = new VectorCuttingDlg(contentWidget());
    dialog->move(placeAt(530));
    dialog->exec();
}

void HandleSolts::on_modelConv()
{
    auto* dialog = new OsgConvDlg(0, contentWidget());
    dialog->move(placeAt(530));
    dialog->exec();
}

void HandleSolts::on_imageConv()
{
    auto* dialog = new OsgConvDlg(1, contentWidget());
    dialog->move(placeAt(530));
    dialog->exec();
}
