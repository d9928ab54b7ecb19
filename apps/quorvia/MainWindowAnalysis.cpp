// The host's terrain analysis and styling commands, on the ribbon page
// "Analysis". Each action runs its command object slot (the panels are kept
// there, made on first use with the scene dock as parent and placed at the
// dock's point (530, 5)); the image adjustments act on the image panel. A
// document just opened gets the terrain effects its blocks switch on.
#include "MainWindow.h"

#include "BaseLayersProperty.h"
#include "FrameScheduler.h"
#include "HandleSolts.h"
#include "ImageLayersProperty.h"
#include "PublicProperty.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "SceneWidget.h"
#include "ZRStringUtil.h"
#include "splatParametersDialog.h"

#include <QLabel>
#include <QLayout>

#include <QAction>
#include <QStatusBar>

void MainWindow::buildAnalysisRibbon()
{
    // "set parameters" on a splat item of the scene tree opens the splat tuning.
    BaseLayersProperty::setParametersDialogFactory([](osg::ref_ptr<osg::Group> root3d, osg::ref_ptr<osg::Group> root2d,
                                                      QWidget* parent) -> QWidget* {
        auto* dialog = new splatParametersDialog(root3d, root2d, parent);
        // The values reach the scene, but the globe has no splat or land
        // cover renderer to read them: say so where they are set.
        auto* note =
            new QLabel(tr("This globe has no splat or land cover renderer: the values are set in the scene but change "
                          "nothing on screen."),
                       dialog);
        note->setObjectName(QStringLiteral("inertNote"));
        note->setWordWrap(true);
        if (dialog->layout()) {
            dialog->layout()->addWidget(note);
        }
        return dialog;
    });
    Qtitan::RibbonPage* page = ribbonPage(ZRStringUtil::getBarTranslate("Analysis"));
    addRibbonCommands(page->addGroup(tr("Terrain styling")),
                      {{"actionContourMap", tr("Nature Shader"), &HandleSolts::on_contourMap},
                       {"actionVerticalScale", tr("vertical scale"), &HandleSolts::on_verticalScale}});
    addRibbonCommands(page->addGroup(tr("Colour ramps")),
                      {{"actionAtlasShader", tr("atlas shader"), &HandleSolts::on_atlasShader},
                       {"actionColorRampShader", tr("colorRamp shader"), &HandleSolts::on_colorRampShader},
                       {"actionContourmapShader", tr("contourmap shader"), &HandleSolts::on_contourmapShader},
                       {"actionGlobalShader", tr("global shader"), &HandleSolts::on_globalShader},
                       {"actionGradientShader", tr("gradient shader"), &HandleSolts::on_gradientShader},
                       {"actionHSVShader", tr("HSV shader"), &HandleSolts::on_HSVShader},
                       {"actionNDVIShader", tr("NDVI shader"), &HandleSolts::on_NDVIShader},
                       {"actionNDWIShader", tr("NDWI shader"), &HandleSolts::on_NDWIShader},
                       {"actionCustomShader", tr("Custom shader"), &HandleSolts::on_customShader}});
    addRibbonCommands(page->addGroup(tr("Analyses")),
                      {{"actionIntervisibility", tr("line of sight"), &HandleSolts::on_intervisibility},
                       {"actionFlood", tr("flood analysis"), &HandleSolts::on_flood},
                       {"actionCutFill", tr("cut-fill analysis"), &HandleSolts::on_cutFill}});
    // The image adjustments live on the Image page's "Adjust" group, through
    // the command object like every other command.
}

void MainWindow::applyDocumentEffects()
{
    if (m_commands) {
        m_commands->applyDocumentEffects();
    }
}
