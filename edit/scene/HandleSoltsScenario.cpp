// The scenario playback command: one playback window, made on the first
// command under the scene dock and kept; every command prepares it, places it
// at the dock's point (530, 5) and shows it beside the globe.
#include "HandleSolts.h"
#include "ScenarioCtrDlg.h"
#include "SceneWidget.h"
#include "osgApp.h"

void HandleSolts::on_scenario()
{
    if (!scenarioDlg) {
        scenarioDlg = new ScenarioCtrDlg(app->_root.get(), app->_mapNode.get(), app->_mapNode2d.get(), contentWidget());
        scenarioDlg->setSceneRoot2d(app->_root2d.get());
    }
    scenarioDlg->initScenario();
    scenarioDlg->move(placeAt(530));
    scenarioDlg->show();
}
