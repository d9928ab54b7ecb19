// The command object's terrain analysis and styling commands: the nine
// colour-ramp layers, the contour map, the vertical scale, line of sight,
// flood and cut-and-fill. The kept tools are made on first use with the
// scene dock's content widget as parent, bound to the open map at every use
// and placed at the dock's point (530, 5).
#include "HandleSolts.h"

#include "CutFillAnalysis.h"
#include "FloodAnalysis.h"
#include "LosDialog.h"
#include "SceneWidget.h"
#include "TerrainEffectBlock.h"
#include "ZRStringUtil.h"
#include "colorramp.h"
#include "contourMap.h"
#include "osgApp.h"
#include "verticalScale.h"

#include <QMainWindow>
#include <QStatusBar>

bool HandleSolts::hasMap() const
{
    if (app && app->_mapNode.valid() && sceneWidget) {
        return true;
    }
    if (mainWindow) {
        mainWindow->statusBar()->showMessage(tr("Open a map first."), 5000);
    }
    return false;
}

void HandleSolts::newColorRamp(void (colorramp::*add)())
{
    if (!hasMap()) {
        return;
    }
    // Only the latest editor is kept; the one before is closed and freed.
    if (colorRampDlg) {
        colorRampDlg->close();
        colorRampDlg->deleteLater();
    }
    colorRampDlg = new colorramp(tr(""), contentWidget());
    colorRampDlg->init(sceneWidget->getImageProperty(), sceneWidget, app->_mapNode);
    if (add) {
        (colorRampDlg->*add)();
    } else {
        colorRampDlg->show();
    }
}

void HandleSolts::on_HSVShader()
{
    newColorRamp(&colorramp::addHSVShader);
}

void HandleSolts::on_atlasShader()
{
    newColorRamp(&colorramp::addAtlasShader);
}

void HandleSolts::on_globalShader()
{
    newColorRamp(&colorramp::addGlobalShader);
}

void HandleSolts::on_NDVIShader()
{
    newColorRamp(&colorramp::addNDVIShader);
}

void HandleSolts::on_colorRampShader()
{
    newColorRamp(&colorramp::addColorRampShader);
}

void HandleSolts::on_gradientShader()
{
    newColorRamp(&colorramp::addGradientShader);
}

void HandleSolts::on_NDWIShader()
{
    newColorRamp(&colorramp::addNDWIShader);
}

void HandleSolts::on_contourmapShader()
{
    newColorRamp(&colorramp::addContourmapShader);
}

void HandleSolts::on_customShader()
{
    newColorRamp(nullptr);
}

void HandleSolts::openContourMap(bool show)
{
    if (!contourMapDlg) {
        contourMapDlg = new contourMap(tr("Nature Shader"), contentWidget());
    }
    contourMapDlg->init(sceneWidget->getImageProperty(), sceneWidget->getTypeItem(SceneImage), app->_mapNode);
    if (show) {
        contourMapDlg->move(placeAt(530));
        contourMapDlg->show();
    }
}

void HandleSolts::openVerticalScale(bool show)
{
    if (!verticalScaleDlg) {
        verticalScaleDlg = new verticalScale(tr("vertical scale"), contentWidget());
    }
    verticalScaleDlg->init(app->_mapNode);
    if (show) {
        verticalScaleDlg->move(placeAt(530));
        verticalScaleDlg->show();
    }
}

void HandleSolts::on_contourMap()
{
    if (hasMap()) {
        openContourMap(true);
    }
}

void HandleSolts::on_verticalScale()
{
    if (hasMap()) {
        openVerticalScale(true);
    }
}

void HandleSolts::applyDocumentEffects()
{
    if (!app || !app->_mapNode.valid() || !sceneWidget) {
        return;
    }
    // A panel that exists re-reads the new document (and forgets the effect
    // of the map node before); one that does not is made when its block is on.
    if (contourMapDlg || TerrainEffectBlock::isOn(TerrainEffectBlock::read(app->_mapNode.get(), "contour_map"))) {
        openContourMap(false);
    }
    if (verticalScaleDlg || TerrainEffectBlock::isOn(TerrainEffectBlock::read(app->_mapNode.get(), "vertical_scale"))) {
        openVerticalScale(false);
    }
}

contourMap* HandleSolts::getContourMapDlg() const
{
    return contourMapDlg.data();
}

verticalScale* HandleSolts::getVerticalScaleDlg() const
{
    return verticalScaleDlg.data();
}

void HandleSolts::on_intervisibility()
{
    if (!hasMap()) {
        return;
    }
    if (!losDialog) {
        losDialog = new LosDialog(tr("line of sight"), contentWidget());
    }
    losDialog->init(app->_mapNode, app->_root);
    losDialog->move(placeAt(530));
    losDialog->show();
    ZRStringUtil::setCurID(10);
}

void HandleSolts::on_flood()
{
    if (!hasMap()) {
        return;
    }
    if (!floodDlg) {
        floodDlg = new FloodAnalysis(tr("flood analysis"), contentWidget());
    }
    floodDlg->init(app->_mapNode.get(), view.get());
    floodDlg->move(placeAt(530));
    floodDlg->show();
    ZRStringUtil::setCurID(10);
}

void HandleSolts::on_cutFill()
{
    if (!hasMap()) {
        return;
    }
    if (!cutFillDlg) {
        cutFillDlg = new CutFillAnalysis(tr("cut-fill analysis"), contentWidget());
    }
    cutFillDlg->init(app->_mapNode.get(), view.get());
    cutFillDlg->move(placeAt(530));
    cutFillDlg->show();
    ZRStringUtil::setCurID(10);
}
