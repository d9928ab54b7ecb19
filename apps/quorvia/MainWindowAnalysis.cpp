// The host's terrain analysis and styling commands, on the ribbon page
// "Analysis". Each panel is made on its first use with the scene dock as
// parent, kept, initialised with the open map at every use and placed at the
// dock's point (530, 5). A document just opened gets the terrain effects its
// blocks switch on.
#include "MainWindow.h"

#include "FrameScheduler.h"
#include "ImageLayersProperty.h"
#include "LosDialog.h"
#include "PublicProperty.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "SceneWidget.h"
#include "TerrainEffectBlock.h"
#include "ZRStringUtil.h"
#include "colorramp.h"
#include "contourMap.h"
#include "verticalScale.h"

#include <QAction>
#include <QStatusBar>
#include <functional>

namespace {
QWidget* dockContent(SceneWidget* dock)
{
    return dock->widget() ? dock->widget() : dock;
}
} // namespace

void MainWindow::buildAnalysisRibbon()
{
    Qtitan::RibbonPage* page = ribbonPage(ZRStringUtil::getBarTranslate("Analysis"));
    Qtitan::RibbonGroup* styling = page->addGroup(tr("Terrain styling"));
    const struct
    {
        const char* name;
        const char* text;
        std::function<void()> run;
    } actions[] = {
        {"actionContourMap", "Nature Shader", [this] { openContourMap(true); }},
        {"actionVerticalScale", "vertical scale", [this] { openVerticalScale(true); }},
    };
    for (const auto& a : actions) {
        QAction* action = styling->addAction(QIcon(), tr(a.text));
        action->setObjectName(a.name);
        addAction(action);
        connect(action, &QAction::triggered, this, a.run);
    }

    Qtitan::RibbonGroup* ramps = page->addGroup(tr("Colour ramps"));
    const struct
    {
        const char* name;
        const char* text;
        void (colorramp::*add)();
    } presets[] = {
        {"actionAtlasShader", "atlas shader", &colorramp::addAtlasShader},
        {"actionColorRampShader", "colorRamp shader", &colorramp::addColorRampShader},
        {"actionContourmapShader", "contourmap shader", &colorramp::addContourmapShader},
        {"actionGlobalShader", "global shader", &colorramp::addGlobalShader},
        {"actionGradientShader", "gradient shader", &colorramp::addGradientShader},
        {"actionHSVShader", "HSV shader", &colorramp::addHSVShader},
        {"actionNDVIShader", "NDVI shader", &colorramp::addNDVIShader},
        {"actionNDWIShader", "NDWI shader", &colorramp::addNDWIShader},
        {"actionCustomShader", "Custom shader", nullptr},
    };
    for (const auto& p : presets) {
        QAction* action = ramps->addAction(QIcon(), tr(p.text));
        action->setObjectName(p.name);
        addAction(action);
        auto add = p.add;
        connect(action, &QAction::triggered, this, [this, add] { openColorRamp(add); });
    }

    Qtitan::RibbonGroup* analyses = page->addGroup(tr("Analyses"));
    QAction* los = analyses->addAction(QIcon(), tr("line of sight"));
    los->setObjectName("actionIntervisibility");
    addAction(los);
    connect(los, &QAction::triggered, this, &MainWindow::openLineOfSight);

    Qtitan::RibbonGroup* filters = page->addGroup(tr("Image adjustments"));
    const struct
    {
        const char* name;
        const char* text;
        void (ImageLayersProperty::*run)();
    } adjustments[] = {
        {"actionBrightnessContrast", "brightness_contrast", &ImageLayersProperty::on_brightnessContrast},
        {"actionChromaKey", "chroma_key", &ImageLayersProperty::on_chromaKey},
        {"actionCmyk", "cmyk", &ImageLayersProperty::on_cmyk},
        {"actionGamma", "gamma", &ImageLayersProperty::on_gamma},
        {"actionHsl", "hsl", &ImageLayersProperty::on_hsl},
        {"actionRgb", "rgb", &ImageLayersProperty::on_rgb},
        {"actionGlsl", "glsl", &ImageLayersProperty::on_glsl},
    };
    for (const auto& a : adjustments) {
        QAction* action = filters->addAction(QIcon(), PublicProperty::getTranslateString(a.text));
        action->setObjectName(a.name);
        addAction(action);
        auto run = a.run;
        connect(action, &QAction::triggered, this, [this, run] {
            if (m_sceneWidget && m_sceneWidget->imageProperty && m_app._mapNode.valid()) {
                (m_sceneWidget->imageProperty->*run)();
                m_frames->requestFrames();
            } else {
                statusBar()->showMessage(tr("Open a map first."), 5000);
            }
        });
    }
}

void MainWindow::openColorRamp(void (colorramp::*add)())
{
    if (!m_app._mapNode.valid() || !m_sceneWidget) {
        statusBar()->showMessage(tr("Open a map first."), 5000);
        return;
    }
    // Every command makes a new editor; the one before goes.
    if (m_colorRamp) {
        m_colorRamp->close();
        m_colorRamp->deleteLater();
    }
    m_colorRamp = new colorramp(QString(), dockContent(m_sceneWidget));
    m_colorRamp->init(m_sceneWidget->imageProperty, m_sceneWidget, m_app._mapNode);
    if (add) {
        (m_colorRamp->*add)();
        m_frames->requestFrames();
    } else {
        placeAnalysisPanel(m_colorRamp);
    }
}

void MainWindow::placeAnalysisPanel(QWidget* panel)
{
    panel->move(m_sceneWidget->mapToGlobal(QPoint(530, 5)));
    panel->show();
}

void MainWindow::openContourMap(bool show)
{
    if (!m_app._mapNode.valid() || !m_sceneWidget) {
        statusBar()->showMessage(tr("Open a map first."), 5000);
        return;
    }
    if (!m_contourMap) {
        m_contourMap = new contourMap(tr("Nature Shader"), dockContent(m_sceneWidget));
    }
    m_contourMap->init(m_sceneWidget->imageProperty, m_sceneWidget->getTypeItem(SceneImage), m_app._mapNode);
    if (show) {
        placeAnalysisPanel(m_contourMap);
    }
    m_frames->requestFrames();
}

void MainWindow::openVerticalScale(bool show)
{
    if (!m_app._mapNode.valid() || !m_sceneWidget) {
        statusBar()->showMessage(tr("Open a map first."), 5000);
        return;
    }
    if (!m_verticalScale) {
        m_verticalScale = new verticalScale(tr("vertical scale"), dockContent(m_sceneWidget));
    }
    m_verticalScale->init(m_app._mapNode);
    if (show) {
        placeAnalysisPanel(m_verticalScale);
    }
    m_frames->requestFrames();
}

void MainWindow::applyDocumentEffects()
{
    // A panel that exists re-reads the new document (and forgets the effect
    // of the map node before); one that does not is made when its block is on.
    if (m_contourMap || TerrainEffectBlock::isOn(TerrainEffectBlock::read(m_app._mapNode.get(), "contour_map"))) {
        openContourMap(false);
    }
    if (m_verticalScale || TerrainEffectBlock::isOn(TerrainEffectBlock::read(m_app._mapNode.get(), "vertical_scale"))) {
        openVerticalScale(false);
    }
}

void MainWindow::openLineOfSight()
{
    if (!m_app._mapNode.valid() || !m_sceneWidget) {
        statusBar()->showMessage(tr("Open a map first."), 5000);
        return;
    }
    if (!m_losDialog) {
        m_losDialog = new LosDialog(tr("line of sight"), dockContent(m_sceneWidget));
    }
    m_losDialog->init(m_app._mapNode, m_app._root);
    placeAnalysisPanel(m_losDialog);
    ZRStringUtil::setCurID(10);
}
