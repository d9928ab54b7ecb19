// The host's commands: the command object behind the ribbon's layer, image
// and plotting pages, the scene dock's add signals, and per view an object
// picker whose picks select, highlight and move annotations and models.
#include "MainWindow.h"

#include "ExternDllReader.h"
#include "FrameScheduler.h"
#include "HandleSolts.h"
#include "MeasureHost.h"
#include "PropertyWidget.h"
#include "RTTPickCallback.h"
#include "SceneWidget.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"

#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include <QAction>
#include <osgEarth/VirtualProgram>
#include <osgEarthUtil/Controls>
#include <osgEarthUtil/RTTPicker>

static void initCommandResources()
{
    Q_INIT_RESOURCE(commands);
    // The program's logo (dialog title rows, the about box) and the title
    // row's close button in its three states.
    Q_INIT_RESOURCE(about);
}

namespace {

// A row of the bar's own tables: the text, in the bar's translation, also
// names the action ("command_" and the text with underscores).
MainWindow::RibbonCommand barCommand(const char* text, MainWindow::Command command)
{
    const QString key = QString::fromLatin1(text);
    return {QStringLiteral("command_") + QString(key).replace(' ', '_'),
            ZRStringUtil::getBarTranslate(key),
            command,
            {},
            QString()};
}

// An online template: the what's-this holds the words of the template path.
MainWindow::RibbonCommand templateCommand(const char* text, const char* words, MainWindow::Command command)
{
    const QString path = QString::fromLatin1(words);
    return {QStringLiteral("template_") + QString(path).replace(' ', '_'),
            ZRStringUtil::getBarTranslate(QString::fromLatin1(text)),
            command,
            {},
            path};
}

} // namespace

void MainWindow::connectCommand(QAction* action, Command command)
{
    m_commandTable.emplace_back(action, command);
    if (m_commands) {
        wireCommand(action, command);
    }
}

void MainWindow::addRibbonCommands(Qtitan::RibbonGroup* group, const std::vector<RibbonCommand>& rows)
{
    for (const RibbonCommand& row : rows) {
        QAction* action = group->addAction(QIcon(), row.text);
        action->setObjectName(row.name);
        if (!row.whatsThis.isEmpty()) {
            action->setWhatsThis(row.whatsThis);
        }
        addAction(action);
        if (row.command) {
            connectCommand(action, row.command);
        } else if (row.run) {
            connect(action, &QAction::triggered, this, row.run);
        } else {
            action->setEnabled(false);
        }
    }
}

void MainWindow::wireCommand(QAction* action, Command command)
{
    // Straight to the command object, which reads the action it was sent
    // by (the online templates' what's-this), then frames to show the result.
    connect(action, &QAction::triggered, m_commands, command);
    connect(action, &QAction::triggered, this, [this] {
        if (m_frames) {
            m_frames->requestFrames();
        }
    });
}

MainWindow::Command MainWindow::commandOf(const QAction* action) const
{
    for (const auto& entry : m_commandTable) {
        if (entry.first == action) {
            return entry.second;
        }
    }
    return nullptr;
}

void MainWindow::buildCommands()
{
    initCommandResources();
    ExternDllReader::install();
    m_commands = new HandleSolts(&m_app, view3d(), m_sceneWidget, this);
    // The pages built before the command object get their commands now.
    for (const auto& entry : m_commandTable) {
        wireCommand(entry.first, entry.second);
    }

    Qtitan::RibbonPage* layers = m_ribbon->addPage(ZRStringUtil::getBarTranslate("Layers"));
    addRibbonCommands(layers->addGroup(ZRStringUtil::getBarTranslate("Add layer")),
                      {barCommand("add image", &HandleSolts::on_addImage),
                       barCommand("add elevation", &HandleSolts::on_addElevation),
                       barCommand("add featuremodel", &HandleSolts::on_addFeatureModel),
                       barCommand("add featuresource", &HandleSolts::on_addFeatureSource),
                       barCommand("add vector", &HandleSolts::on_addVector),
                       barCommand("add other layer", &HandleSolts::on_addOtherLayer),
                       barCommand("add extensions", &HandleSolts::on_addExtensions),
                       barCommand("add model", &HandleSolts::on_addSimpleModel)});
    addRibbonCommands(
        layers->addGroup(ZRStringUtil::getBarTranslate("Capture")),
        {barCommand("add mask", &HandleSolts::on_addMask), barCommand("add viewpoint", &HandleSolts::on_addViewPoint)});
    // Online templates: the what's-this holds the words of the template path
    // below ":/earths/image|elevation|model/".
    Qtitan::RibbonGroup* online = layers->addGroup(ZRStringUtil::getBarTranslate("Online"));
    addRibbonCommands(
        online, {templateCommand("Blue Marble (offline)", "offline bluemarble", &HandleSolts::on_addOnLineImage),
                 templateCommand("OpenStreetMap", "online openstreetmap", &HandleSolts::on_addOnLineImage),
                 templateCommand("World Imagery", "online worldimagery", &HandleSolts::on_addOnLineImage),
                 templateCommand("Terrain Tiles", "online terrarium", &HandleSolts::on_addOnLineDem),
                 templateCommand("Equator and tropics (offline)", "offline equator", &HandleSolts::on_addOnLineModel)});
    addRibbonCommands(layers->addGroup(ZRStringUtil::getBarTranslate("Import")),
                      {barCommand("oblique photograph", &HandleSolts::on_addObliquePhotograph),
                       barCommand("import KML", &HandleSolts::on_importKml),
                       barCommand("import VAPS XT", &HandleSolts::on_importVAPS_XT)});

    Qtitan::RibbonPage* image = m_ribbon->addPage(ZRStringUtil::getBarTranslate("Image"));
    addRibbonCommands(image->addGroup(ZRStringUtil::getBarTranslate("Adjust")),
                      {barCommand("brightness contrast", &HandleSolts::on_brightnessContrast),
                       barCommand("chroma key", &HandleSolts::on_chromaKey), barCommand("cmyk", &HandleSolts::on_cmyk),
                       barCommand("gamma", &HandleSolts::on_gamma), barCommand("hsl", &HandleSolts::on_hsl),
                       barCommand("rgb", &HandleSolts::on_rgb), barCommand("glsl", &HandleSolts::on_glsl),
                       barCommand("night image", nullptr)});
    // The night image command has nothing to do yet: it stays disabled and says so.
    if (QAction* night = image->findChild<QAction*>(QStringLiteral("command_night_image"))) {
        night->setToolTip(tr("Night image: not available in this version"));
    }
    Qtitan::RibbonPage* plotting = m_ribbon->addPage(ZRStringUtil::getBarTranslate("Plotting"));
    addRibbonCommands(
        plotting->addGroup(ZRStringUtil::getBarTranslate("Shapes")),
        {barCommand("point", &HandleSolts::on_drawPoint), barCommand("text", &HandleSolts::on_drawText),
         barCommand("line", &HandleSolts::on_drawLine), barCommand("polygon", &HandleSolts::on_drawPolygon),
         barCommand("rectangle", &HandleSolts::on_drawRectangle), barCommand("circle", &HandleSolts::on_drawCircle),
         barCommand("ellipse", &HandleSolts::on_drawEllipse), barCommand("arc", &HandleSolts::on_drawArc),
         barCommand("sector", &HandleSolts::on_drawSector), barCommand("lune", &HandleSolts::on_drawLune),
         barCommand("curve", &HandleSolts::on_drawCurve),
         barCommand("closed curve", &HandleSolts::on_drawCurveCloseArea),
         barCommand("freehand line", &HandleSolts::on_drawFreehandLine),
         barCommand("double curve", &HandleSolts::on_drawDoubleCurve),
         barCommand("double polyline", &HandleSolts::on_drawDoublePolyline),
         barCommand("picture", &HandleSolts::on_drawPic), barCommand("model", &HandleSolts::on_drawModel),
         barCommand("custom", &HandleSolts::on_drawCustom)});
    addRibbonCommands(plotting->addGroup(ZRStringUtil::getBarTranslate("Symbols")),
                      {barCommand("straight arrow", &HandleSolts::on_drawArrowStraight),
                       barCommand("fine arrow", &HandleSolts::on_drawArrawFine),
                       barCommand("attack arrow", &HandleSolts::on_drawArrawAttack),
                       barCommand("tailed attack arrow", &HandleSolts::on_drawArrawAttackTailled),
                       barCommand("assault direction", &HandleSolts::on_drawArrawAssaultDirection),
                       barCommand("squad combat arrow", &HandleSolts::on_drawArrawSquadCambat),
                       barCommand("tailed squad combat arrow", &HandleSolts::on_drawArrawTailedSquadCambat),
                       barCommand("double arrow", &HandleSolts::on_drawDoubleArraw),
                       barCommand("three arrows", &HandleSolts::on_drawThreeArrowLine),
                       barCommand("gather place", &HandleSolts::on_drawGather),
                       barCommand("parallel search", &HandleSolts::on_drawParallelSearch),
                       barCommand("sector search", &HandleSolts::on_drawSectorSearch)});

    // The other tools' commands have ribbon groups of their own, next to their
    // subsystems (analysis, placement, scenario, flight dialogs, tile stores,
    // conversions). The terrain section opens the measuring tools' profile;
    // the flight page's two flights start the flight monitor through here.
    addRibbonCommands(
        ribbonPage(ZRStringUtil::getBarTranslate("Analysis"))->addGroup(ZRStringUtil::getBarTranslate("Terrain")),
        {barCommand("terrain section", &HandleSolts::on_terrainSection)});
    connect(m_commands, &HandleSolts::terrainProfile, this, [this] {
        if (m_measure && m_measure->profileAction()) {
            m_measure->profileAction()->setChecked(true);
        }
    });
    connect(m_commands, &HandleSolts::addEarthFly, this, [this] { startFlight(true); });
    connect(m_commands, &HandleSolts::udpFlight, this, [this] { startFlight(false); });

    // The dock's Insert key and root menu open the same dialogs.
    const struct
    {
        void (SceneWidget::*signal)();
        Command command;
    } dockAdds[] = {{&SceneWidget::addImage, &HandleSolts::on_addImage},
                    {&SceneWidget::addElevation, &HandleSolts::on_addElevation},
                    {&SceneWidget::addVector, &HandleSolts::on_addVector},
                    {&SceneWidget::addFeatureModel, &HandleSolts::on_addFeatureModel},
                    {&SceneWidget::addFeatureSource, &HandleSolts::on_addFeatureSource},
                    {&SceneWidget::addViewPoint, &HandleSolts::on_addViewPoint},
                    {&SceneWidget::addMask, &HandleSolts::on_addMask},
                    {&SceneWidget::addExtensions, &HandleSolts::on_addExtensions},
                    {&SceneWidget::addOtherLayer, &HandleSolts::on_addOtherLayer}};
    // addSimpleModel: MainWindowPlacement.cpp.
    for (const auto& a : dockAdds) {
        connect(m_sceneWidget, a.signal, m_commands, a.command);
    }

    // The highlight of the picked object, on each scene root.
    for (auto pair :
         {std::make_pair(m_app._root.get(), &m_highlight3d), std::make_pair(m_app._root2d.get(), &m_highlight2d)}) {
        osg::StateSet* state = pair.first->getOrCreateStateSet();
        osgEarth::VirtualProgram* vp = osgEarth::VirtualProgram::getOrCreate(state);
        vp->setFunction("checkForHighLight", ZRCommon::highLightVert, osgEarth::VirtualProgram::LOCATION_VERTEX_VIEW);
        vp->setFunction("highLightFragment", ZRCommon::highLightFrag,
                        osgEarth::VirtualProgram::LOCATION_FRAGMENT_COLORING);
        *pair.second = new osg::Uniform("objectid_to_highlight", 0u);
        state->addUniform(pair.second->get());
    }
}

void MainWindow::installPickers()
{
    // A new document starts without the last one's KML list and display.
    if (m_sceneWidget) {
        m_sceneWidget->removeKml();
        m_sceneWidget->removeVAPS_XT();
    }
    // One picker per view, made anew for each document's map nodes.
    const struct
    {
        osgViewer::View* view;
        osg::ref_ptr<osgEarth::Util::RTTPicker>* picker;
        osg::Uniform* uniform;
        osgEarth::MapNode* mapNode;
        bool is3D;
    } views[] = {{view3d(), &m_picker3d, m_highlight3d.get(), m_app._mapNode.get(), true},
                 {view2d(), &m_picker2d, m_highlight2d.get(), m_app._mapNode2d.get(), false}};
    for (const auto& v : views) {
        if (v.picker->valid()) {
            v.view->removeEventHandler(v.picker->get());
        }
        *v.picker = new osgEarth::Util::RTTPicker;
        (*v.picker)->setDefaultCallback(new RTTPickCallback(osgEarth::Util::Controls::ControlCanvas::get(v.view),
                                                            v.uniform, v.mapNode, m_sceneWidget, m_propertyWidget,
                                                            v.is3D));
        v.view->addEventHandler(v.picker->get());
        if (v.uniform) {
            v.uniform->set(0u);
        }
    }
}
