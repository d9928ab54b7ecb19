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

struct CommandEntry
{
    const char* text;
    MainWindow::Command command; // null: the tool is not part of this build
};

void addCommands(MainWindow* window, Qtitan::RibbonGroup* group, std::initializer_list<CommandEntry> commands)
{
    for (const CommandEntry& c : commands) {
        QAction* action = group->addAction(QIcon(), ZRStringUtil::getBarTranslate(QString::fromLatin1(c.text)));
        action->setObjectName(QStringLiteral("command_") + QString::fromLatin1(c.text).replace(' ', '_'));
        if (c.command) {
            window->connectCommand(action, c.command);
        } else {
            action->setEnabled(false);
        }
    }
}

} // namespace

void MainWindow::connectCommand(QAction* action, Command command)
{
    m_commandTable.emplace_back(action, command);
    if (m_commands) {
        wireCommand(action, command);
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
    addCommands(this, layers->addGroup(ZRStringUtil::getBarTranslate("Add layer")),
                {{"add image", &HandleSolts::on_addImage},
                 {"add elevation", &HandleSolts::on_addElevation},
                 {"add featuremodel", &HandleSolts::on_addFeatureModel},
                 {"add featuresource", &HandleSolts::on_addFeatureSource},
                 {"add vector", &HandleSolts::on_addVector},
                 {"add other layer", &HandleSolts::on_addOtherLayer},
                 {"add extensions", &HandleSolts::on_addExtensions},
                 {"add model", &HandleSolts::on_addSimpleModel}});
    addCommands(this, layers->addGroup(ZRStringUtil::getBarTranslate("Capture")),
                {{"add mask", &HandleSolts::on_addMask}, {"add viewpoint", &HandleSolts::on_addViewPoint}});
    // Online templates: the what's-this holds the words of the template path
    // below ":/earths/image|elevation|model/".
    Qtitan::RibbonGroup* online = layers->addGroup(ZRStringUtil::getBarTranslate("Online"));
    const struct
    {
        const char* text;
        const char* words;
        Command command;
    } templates[] = {{"Blue Marble (offline)", "offline bluemarble", &HandleSolts::on_addOnLineImage},
                     {"OpenStreetMap", "online openstreetmap", &HandleSolts::on_addOnLineImage},
                     {"World Imagery", "online worldimagery", &HandleSolts::on_addOnLineImage},
                     {"Terrain Tiles", "online terrarium", &HandleSolts::on_addOnLineDem},
                     {"Equator and tropics (offline)", "offline equator", &HandleSolts::on_addOnLineModel}};
    for (const auto& t : templates) {
        QAction* action = online->addAction(QIcon(), ZRStringUtil::getBarTranslate(t.text));
        action->setObjectName(QStringLiteral("template_") + QString::fromLatin1(t.words).replace(' ', '_'));
        action->setWhatsThis(QString::fromLatin1(t.words));
        connectCommand(action, t.command);
    }
    addCommands(this, layers->addGroup(ZRStringUtil::getBarTranslate("Import")),
                {{"oblique photograph", &HandleSolts::on_addObliquePhotograph},
                 {"import KML", &HandleSolts::on_importKml},
                 {"import VAPS XT", &HandleSolts::on_importVAPS_XT}});

    Qtitan::RibbonPage* image = m_ribbon->addPage(ZRStringUtil::getBarTranslate("Image"));
    addCommands(this, image->addGroup(ZRStringUtil::getBarTranslate("Adjust")),
                {{"brightness contrast", &HandleSolts::on_brightnessContrast},
                 {"chroma key", &HandleSolts::on_chromaKey},
                 {"cmyk", &HandleSolts::on_cmyk},
                 {"gamma", &HandleSolts::on_gamma},
                 {"hsl", &HandleSolts::on_hsl},
                 {"rgb", &HandleSolts::on_rgb},
                 {"glsl", &HandleSolts::on_glsl},
                 {"night image", nullptr}});
    // The night image command has nothing to do yet: it stays disabled and says so.
    if (QAction* night = image->findChild<QAction*>(QStringLiteral("command_night_image"))) {
        night->setToolTip(tr("Night image: not available in this version"));
    }
    Qtitan::RibbonPage* plotting = m_ribbon->addPage(ZRStringUtil::getBarTranslate("Plotting"));
    addCommands(this, plotting->addGroup(ZRStringUtil::getBarTranslate("Shapes")),
                {{"point", &HandleSolts::on_drawPoint},
                 {"text", &HandleSolts::on_drawText},
                 {"line", &HandleSolts::on_drawLine},
                 {"polygon", &HandleSolts::on_drawPolygon},
                 {"rectangle", &HandleSolts::on_drawRectangle},
                 {"circle", &HandleSolts::on_drawCircle},
                 {"ellipse", &HandleSolts::on_drawEllipse},
                 {"arc", &HandleSolts::on_drawArc},
                 {"sector", &HandleSolts::on_drawSector},
                 {"lune", &HandleSolts::on_drawLune},
                 {"curve", &HandleSolts::on_drawCurve},
                 {"closed curve", &HandleSolts::on_drawCurveCloseArea},
                 {"freehand line", &HandleSolts::on_drawFreehandLine},
                 {"double curve", &HandleSolts::on_drawDoubleCurve},
                 {"double polyline", &HandleSolts::on_drawDoublePolyline},
                 {"picture", &HandleSolts::on_drawPic},
                 {"model", &HandleSolts::on_drawModel},
                 {"custom", &HandleSolts::on_drawCustom}});
    addCommands(this, plotting->addGroup(ZRStringUtil::getBarTranslate("Symbols")),
                {{"straight arrow", &HandleSolts::on_drawArrowStraight},
                 {"fine arrow", &HandleSolts::on_drawArrawFine},
                 {"attack arrow", &HandleSolts::on_drawArrawAttack},
                 {"tailed attack arrow", &HandleSolts::on_drawArrawAttackTailled},
                 {"assault direction", &HandleSolts::on_drawArrawAssaultDirection},
                 {"squad combat arrow", &HandleSolts::on_drawArrawSquadCambat},
                 {"tailed squad combat arrow", &HandleSolts::on_drawArrawTailedSquadCambat},
                 {"double arrow", &HandleSolts::on_drawDoubleArraw},
                 {"three arrows", &HandleSolts::on_drawThreeArrowLine},
                 {"gather place", &HandleSolts::on_drawGather},
                 {"parallel search", &HandleSolts::on_drawParallelSearch},
                 {"sector search", &HandleSolts::on_drawSectorSearch}});

    // The other tools' commands have ribbon groups of their own, next to their
    // subsystems (analysis, placement, scenario, flight dialogs, tile stores,
    // conversions). The terrain section opens the measuring tools' profile;
    // the flight page's two flights start the flight monitor through here.
    addCommands(
        this, ribbonPage(ZRStringUtil::getBarTranslate("Analysis"))->addGroup(ZRStringUtil::getBarTranslate("Terrain")),
        {{"terrain section", &HandleSolts::on_terrainSection}});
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
