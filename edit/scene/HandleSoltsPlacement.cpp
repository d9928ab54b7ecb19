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

namespace {

// The kept tool, made on first use.
template <class Tool, class Make>
Tool* kept(QPointer<Tool>& tool, Make make)
{
    if (!tool) {
        tool = make();
    }
    return tool.data();
}

void showAt(QWidget* tool, const QPoint& place)
{
    tool->move(place);
    tool->show();
}

} // namespace

void HandleSolts::on_addSimpleModel()
{
    const int number = simpleModelNumber();
    PlaceModelDialog* dialog = kept(placeModelDialog, [&] {
        return new PlaceModelDialog(number, tr("add model"), app->_mapNode, view, app->_root,
                                    sceneWidget->getSimpleProperty(), contentWidget());
    });
    // A document opened since the dialog was made brings its own map node.
    dialog->setMapNode(app->_mapNode);
    dialog->initHandler(number);
    showAt(dialog, placeAt(530));
    ZRStringUtil::setCurID(3);
}

void HandleSolts::on_buildingEdit()
{
    BuildingEditDialog* dialog =
        kept(buildingEditDialog, [this] { return new BuildingEditDialog(app, sceneWidget, contentWidget()); });
    dialog->initBuildingEdit();
    showAt(dialog, placeAt(530));
}

void HandleSolts::on_addAnimation()
{
    showAt(kept(animationDialog, [this] { return new AnimationDialog(view, contentWidget()); }), placeAt(530));
}

void HandleSolts::on_addAnnoPath()
{
    AddAnimationPathDlg* dialog =
        kept(animationPathDlg, [this] { return new AddAnimationPathDlg(app, sceneWidget, contentWidget()); });
    dialog->initAddAnimationPath();
    showAt(dialog, placeAt(530));
}

void HandleSolts::releasePlacementTools()
{
    if (placeModelDialog) {
        placeModelDialog->on_okButton_clicked();
        delete placeModelDialog.data();
    }
    delete buildingEditDialog.data();
}
