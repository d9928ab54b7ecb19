// The commands of model placement and camera paths. Each tool is made on its
// first use with the dock's content widget as parent, kept, prepared again
// at every use and shown modeless at the dock's point (530, 5).
#include "HandleSolts.h"

#include "AddAnimationPathDlg.h"
#include "AnimationDialog.h"
#include "BuildingEditDialog.h"
#include "PlaceModelDialog.h"
#include "SceneWidget.h"
#include "ZRStringUtil.h"
#include "osgApp.h"

void HandleSolts::on_addSimpleModel()
{
    const int number = simpleModelNumber();
    if (!placeModelDialog) {
        placeModelDialog = new PlaceModelDialog(number, tr("add model"), app->_mapNode, view, app->_root,
                                                sceneWidget->simpleProperty, contentWidget());
    }
    // A document opened since the dialog was made brings its own map node.
    placeModelDialog->setMapNode(app->_mapNode);
    placeModelDialog->initHandler(number);
    placeModelDialog->move(placeAt(530));
    placeModelDialog->show();
    ZRStringUtil::setCurID(3);
}

void HandleSolts::on_buildingEdit()
{
    if (!buildingEditDialog) {
        buildingEditDialog = new BuildingEditDialog(app, sceneWidget, contentWidget());
    }
    buildingEditDialog->initBuildingEdit();
    buildingEditDialog->move(placeAt(530));
    buildingEditDialog->show();
}

void HandleSolts::on_addAnimation()
{
    if (!animationDialog) {
        animationDialog = new AnimationDialog(view, contentWidget());
    }
    animationDialog->move(placeAt(530));
    animationDialog->show();
}

void HandleSolts::on_addAnnoPath()
{
    if (!animationPathDlg) {
        animationPathDlg = new AddAnimationPathDlg(app, sceneWidget, contentWidget());
    }
    animationPathDlg->initAddAnimationPath();
    animationPathDlg->move(placeAt(530));
    animationPathDlg->show();
}

void HandleSolts::releasePlacementTools(bool first)
{
    if (first) {
        if (placeModelDialog) {
            placeModelDialog->on_okButton_clicked();
            delete placeModelDialog.data();
        }
        delete buildingEditDialog.data();
        return;
    }
    delete animationPathDlg.data();
    delete animationDialog.data();
}
