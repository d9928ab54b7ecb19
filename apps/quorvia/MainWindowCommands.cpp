// The host's commands: the command object behind the ribbon's layer, image
// and plotting pages, the scene dock's add signals, and per view an object
// picker whose picks select, highlight and move annotations and models.
#include "MainWindow.h"

#include "ExternDllReader.h"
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

struct Command
{
    const char* text;
    const char* slot; // SLOT() signature of HandleSolts, or null: tool not in this build
};

void addCommands(Qtitan::RibbonGroup* group, HandleSolts* target, std::initializer_list<Command> commands)
{
    for (const Command& c : commands) {
        QAction* action = group->addAction(QIcon(), ZRStringUtil::getBarTranslate(QString::fromLatin1(c.text)));
        action->setObjectName(QStringLiteral("command_") + QString::fromLatin1(c.text).replace(' ', '_'));
        if (c.slot) {
            QObject::connect(action, SIGNAL(triggered()), target, c.slot);
        } else {
            action->setEnabled(false);
        }
    }
}

} // namespace

void MainWindow::buildCommands()
{
    initCommandResources();
    ExternDllReader::install();
    m_commands = new HandleSolts(&m_app, view3d(), m_sceneWidget, this);

    Qtitan::RibbonPage* layers = m_ribbon->addPage(ZRStringUtil::getBarTranslate("Layers"));
    addCommands(layers->addGroup(ZRStringUtil::getBarTranslate("Add layer")), m_commands,
                {{"add image", SLOT(on_addImage())},
                 {"add elevation", SLOT(on_addElevation())},
                 {"add featuremodel", SLOT(on_addFeatureModel())},
                 {"add featuresource", SLOT(on_addFeatureSource())},
                 {"add vector", SLOT(on_addVector())},
                 {"add other layer", SLOT(on_addOtherLayer())},
                 {"add extensions", SLOT(on_addExtensions())},
                 {"add model", SLOT(on_addSimpleModel())}});
    addCommands(layers->addGroup(ZRStringUtil::getBarTranslate("Capture")), m_commands,
                {{"add mask", SLOT(on_addMask())}, {"add viewpoint", SLOT(on_addViewPoint())}});
    // Online templates: the what's-this holds the words of the template path
    // below ":/earths/image|elevation|model/".
    Qtitan::RibbonGroup* online = layers->addGroup(ZRStringUtil::getBarTranslate("Online"));
    const struct
    {
        const char* text;
        const char* words;
        const char* slot;
    } templates[] = {{"Blue Marble (offline)", "offline bluemarble", SLOT(on_addOnLineImage())},
                     {"OpenStreetMap", "online openstreetmap", SLOT(on_addOnLineImage())},
                     {"World Imagery", "online worldimagery", SLOT(on_addOnLineImage())},
                     {"Terrain Tiles", "online terrarium", SLOT(on_addOnLineDem())},
                     {"Equator and tropics (offline)", "offline equator", SLOT(on_addOnLineModel())}};
    for (const auto& t : templates) {
        QAction* action = online->addAction(QIcon(), ZRStringUtil::getBarTranslate(t.text));
        action->setObjectName(QStringLiteral("template_") + QString::fromLatin1(t.words).replace(' ', '_'));
        action->setWhatsThis(QString::fromLatin1(t.words));
        connect(action, SIGNAL(triggered()), m_commands, t.slot);
    }
    addCommands(layers->addGroup(ZRStringUtil::getBarTranslate("Import")), m_commands,
                {{"oblique photograph", SLOT(on_addObliquePhotograph())},
                 {"import KML", SLOT(on_importKml())},
                 {"import VAPS XT", SLOT(on_importVAPS_XT())}});

    Qtitan::RibbonPage* image = m_ribbon->addPage(ZRStringUtil::getBarTranslate("Image"));
    addCommands(image->addGroup(ZRStringUtil::getBarTranslate("Adjust")), m_commands,
                {{"brightness contrast", SLOT(on_brightnessContrast())},
                 {"chroma key", SLOT(on_chromaKey())},
                 {"cmyk", SLOT(on_cmyk())},
                 {"gamma", SLOT(on_gamma())},
                 {"hsl", SLOT(on_hsl())},
                 {"rgb", SLOT(on_rgb())},
                 {"glsl", SLOT(on_glsl())},
                 {"night image", nullptr}});
    // The night image command has nothing to do yet: it stays disabled and says so.
    if (QAction* night = image->findChild<QAction*>(QStringLiteral("command_night_image"))) {
        night->setToolTip(tr("Night image: not available in this version"));
    }
    Qtitan::RibbonPage* plotting = m_ribbon->addPage(ZRStringUtil::getBarTranslate("Plotting"));
    addCommands(plotting->addGroup(ZRStringUtil::getBarTranslate("Shapes")), m_commands,
                {{"point", SLOT(on_drawPoint())},
                 {"text", SLOT(on_drawText())},
                 {"line", SLOT(on_drawLine())},
                 {"polygon", SLOT(on_drawPolygon())},
                 {"rectangle", SLOT(on_drawRectangle())},
                 {"circle", SLOT(on_drawCircle())},
                 {"ellipse", SLOT(on_drawEllipse())},
                 {"arc", SLOT(on_drawArc())},
                 {"sector", SLOT(on_drawSector())},
                 {"lune", SLOT(on_drawLune())},
                 {"curve", SLOT(on_drawCurve())},
                 {"closed curve", SLOT(on_drawCurveCloseArea())},
                 {"freehand line", SLOT(on_drawFreehandLine())},
                 {"double curve", SLOT(on_drawDoubleCurve())},
                 {"double polyline", SLOT(on_drawDoublePolyline())},
                 {"picture", SLOT(on_drawPic())},
                 {"model", SLOT(on_drawModel())},
                 {"custom", SLOT(on_drawCustom())}});
    addCommands(plotting->addGroup(ZRStringUtil::getBarTranslate("Symbols")), m_commands,
                {{"straight arrow", SLOT(on_drawArrowStraight())},
                 {"fine arrow", SLOT(on_drawArrawFine())},
                 {"attack arrow", SLOT(on_drawArrawAttack())},
                 {"tailed attack arrow", SLOT(on_drawArrawAttackTailled())},
                 {"assault direction", SLOT(on_drawArrawAssaultDirection())},
                 {"squad combat arrow", SLOT(on_drawArrawSquadCambat())},
                 {"tailed squad combat arrow", SLOT(on_drawArrawTailedSquadCambat())},
                 {"double arrow", SLOT(on_drawDoubleArraw())},
                 {"three arrows", SLOT(on_drawThreeArrowLine())},
                 {"gather place", SLOT(on_drawGather())},
                 {"parallel search", SLOT(on_drawParallelSearch())},
                 {"sector search", SLOT(on_drawSectorSearch())}});

    // The other tools' commands have ribbon groups of their own, next to their
    // subsystems (analysis, placement, scenario, flight dialogs, tile stores,
    // conversions). The terrain section opens the measuring tools' profile;
    // the flight page's two flights start the flight monitor through here.
    addCommands(
        ribbonPage(ZRStringUtil::getBarTranslate("Analysis"))->addGroup(ZRStringUtil::getBarTranslate("Terrain")),
        m_commands, {{"terrain section", SLOT(on_terrainSection())}});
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
        const char* signal;
        const char* slot;
    } dockAdds[] = {{SIGNAL(addImage()), SLOT(on_addImage())},
                    {SIGNAL(addElevation()), SLOT(on_addElevation())},
                    {SIGNAL(addVector()), SLOT(on_addVector())},
                    {SIGNAL(addFeatureModel()), SLOT(on_addFeatureModel())},
                    {SIGNAL(addFeatureSource()), SLOT(on_addFeatureSource())},
                    {SIGNAL(addViewPoint()), SLOT(on_addViewPoint())},
                    {SIGNAL(addMask()), SLOT(on_addMask())},
                    {SIGNAL(addExtensions()), SLOT(on_addExtensions())},
                    {SIGNAL(addOtherLayer()), SLOT(on_addOtherLayer())}};
    // addSimpleModel: MainWindowPlacement.cpp.
    for (const auto& a : dockAdds) {
        connect(m_sceneWidget, a.signal, m_commands, a.slot);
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
