// The host's "View" page: compass and minimap on the 3D view, the sky
// manipulator, rain and snow.
#include "MainWindowView.h"

#include "Compass.h"
#include "MainWindow.h"
#include "Minimap.h"
#include "PrecipitationEffect_zr.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "SkyManipulator.h"
#include "ZRManip.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <algorithm>
#include <osgEarth/MapNode>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthQt/ViewWidget>
#include <osgEarthUtil/Fog>

namespace {

// Plate and needle fill the compass square: parts of size 100 centred at the
// origin, the needle over the plate.
constexpr float CompassPart = 100.0f;

// The weather's grid is set upright again once the camera's focal point has
// moved this far (metres): near enough for the rain to fall plumb.
constexpr double WeatherReanchor = 100000.0;

} // namespace

// The host is a static library: its resources are registered by hand.
static void initViewResources()
{
    Q_INIT_RESOURCE(view);
}

MainWindowView::MainWindowView(MainWindow* window) : QObject(window), m_window(window)
{
    initViewResources();

    m_compass = new Compass(window->viewWidget3d());
    m_compass->setMainCamera(window->view3d()->getCamera());
    m_compass->setProjectionMatrixAsOrtho(-CompassPart / 2, CompassPart / 2, -CompassPart / 2, CompassPart / 2, -10.0,
                                          10.0);
    m_compass->setViewMatrix(osg::Matrixd::identity());
    m_compass->createPlate(":/view/compass_plate.png", CompassPart, 0.0f);
    m_compass->createNeedle(":/view/compass_needle.png", CompassPart, 1.0f);

    m_precipitation = new PrecipitationEffect_zr;
    m_weatherFrame = new osg::MatrixTransform;
    m_weatherFrame->addChild(m_precipitation.get());
    m_fog = new osgEarth::Util::FogEffect;
    m_fog->attach(window->sceneRecord()->_mapNode.get());

    window->viewWidget3d()->installEventFilter(this);
    m_minimapTimer.setInterval(100);
    connect(&m_minimapTimer, &QTimer::timeout, this, &MainWindowView::tick);
    m_minimapTimer.start();

    buildPage();
    attachToScene();
}

MainWindowView::~MainWindowView()
{
    m_minimapTimer.stop();
}

void MainWindowView::buildPage()
{
    Qtitan::RibbonPage* page = m_window->ribbon()->addPage(tr("View"));

    Qtitan::RibbonGroup* overlays = page->addGroup(tr("Overlays"));
    m_compassAction = overlays->addAction(QIcon(), tr("Compass"));
    m_compassAction->setObjectName("actionCompass");
    m_compassAction->setCheckable(true);
    m_compassAction->setChecked(m_compassShown);
    connect(m_compassAction, &QAction::toggled, this, &MainWindowView::setCompassShown);
    m_minimapAction = overlays->addAction(QIcon(), tr("Minimap"));
    m_minimapAction->setObjectName("actionMinimap");
    m_minimapAction->setCheckable(true);
    m_minimapAction->setChecked(m_minimapShown);
    connect(m_minimapAction, &QAction::toggled, this, &MainWindowView::setMinimapShown);

    Qtitan::RibbonGroup* camera = page->addGroup(tr("Camera"));
    m_skyAction = camera->addAction(QIcon(), tr("Sky"));
    m_skyAction->setObjectName("actionSky");
    m_skyAction->setCheckable(true);
    m_skyAction->setToolTip(tr("Look at the sky from inside the globe; the globe camera is kept for later"));
    connect(m_skyAction, &QAction::toggled, this, &MainWindowView::setSkyManipulator);

    Qtitan::RibbonGroup* weather = page->addGroup(tr("Weather"));
    const struct
    {
        Weather kind;
        const char* name;
        const char* text;
    } kinds[] = {{Weather::Rain, "actionRain", "Rain"}, {Weather::Snow, "actionSnow", "Snow"}};
    const struct
    {
        const char* name;
        const char* text;
        float intensity;
    } levels[] = {{"Light", "Light", 0.25f}, {"Moderate", "Moderate", 0.5f}, {"Heavy", "Heavy", 1.0f}};
    for (const auto& k : kinds) {
        auto* menu = new QMenu(m_window);
        for (const auto& l : levels) {
            QAction* level = menu->addAction(tr(l.text));
            level->setObjectName(QString(k.name) + l.name);
            const Weather kind = k.kind;
            const float intensity = l.intensity;
            connect(level, &QAction::triggered, this, [this, kind, intensity] { startWeather(kind, intensity); });
        }
        QAction* action = weather->addAction(QIcon(), tr(k.text), Qt::ToolButtonTextUnderIcon, menu);
        action->setObjectName(k.name);
        const Weather kind = k.kind;
        // The button itself starts the weather at the intensity chosen last.
        connect(action, &QAction::triggered, this, [this, kind] { startWeather(kind, m_intensity); });
    }
    QAction* stop = weather->addAction(QIcon(), tr("Stop"));
    stop->setObjectName("actionStopWeather");
    connect(stop, &QAction::triggered, this, &MainWindowView::stopWeather);
}

void MainWindowView::attachToScene()
{
    osg::Group* root = m_window->sceneRecord()->_root.get();
    if (!root) {
        return;
    }
    if (!root->containsNode(m_compass.get())) {
        root->addChild(m_compass.get());
    }
    const bool raining = root->containsNode(m_weatherFrame.get());
    if (m_weather != Weather::None && !raining) {
        root->addChild(m_weatherFrame.get());
    } else if (m_weather == Weather::None && raining) {
        root->removeChild(m_weatherFrame.get());
    }
}

void MainWindowView::documentOpened(osgEarth::MapNode* mapNode3d)
{
    // The document brought a new globe manipulator; the sky one is dropped.
    m_sky = nullptr;
    m_keptManipulator = nullptr;
    if (m_skyAction) {
        const QSignalBlocker block(m_skyAction);
        m_skyAction->setChecked(false);
    }
    attachToScene();
    m_fog->attach(mapNode3d);
    followFocalPoint(true);

    if (m_minimap.valid()) {
        // The old minimap goes: its scene's GL objects go with it.
        m_window->compositeViewer()->removeView(m_minimap.get());
        m_minimap->getCamera()->setGraphicsContext(nullptr);
    }
    // The minimap joins the 3D view's context when made and stays on it.
    m_minimap = new Minimap(mapNode3d, m_window->view3d());
    m_minimapClearMask = m_minimap->getCamera()->getClearMask();
    m_minimapCullMask = m_minimap->getCamera()->getCullMask();
    showMinimap(m_minimapShown);
    m_minimap->on_runTimer(m_window->view3d());
}

void MainWindowView::setCompassShown(bool on)
{
    m_compassShown = on;
    m_compass->setNodeMask(on ? ~0u : 0u);
    if (m_compassAction && m_compassAction->isChecked() != on) {
        m_compassAction->setChecked(on);
    }
    m_window->view3d()->requestRedraw();
}

void MainWindowView::setMinimapShown(bool on)
{
    const bool was = m_minimapShown;
    m_minimapShown = on;
    if (m_minimapAction && m_minimapAction->isChecked() != on) {
        m_minimapAction->setChecked(on);
    }
    if (m_minimap.valid() && was != on) {
        showMinimap(on);
    }
    m_window->view3d()->requestRedraw();
}

void MainWindowView::showMinimap(bool on)
{
    // A context draws every camera attached to it, and a camera that leaves
    // its context or a view that leaves the viewer loses its tiles' textures,
    // which keep no image to upload again (the minimap came back white). So
    // the minimap stays on the 3D view's context and in the viewer; hidden,
    // it culls and clears nothing and takes no input.
    osgViewer::CompositeViewer* viewer = m_window->compositeViewer();
    osg::Camera* camera = m_minimap->getCamera();
    camera->setAllowEventFocus(on);
    if (on) {
        camera->setGraphicsContext(m_window->view3d()->getCamera()->getGraphicsContext());
        camera->setClearMask(m_minimapClearMask);
        camera->setCullMask(m_minimapCullMask);
        placeMinimap();
        bool inViewer = false;
        for (unsigned i = 0; i < viewer->getNumViews(); ++i) {
            inViewer = inViewer || viewer->getView(i) == m_minimap.get();
        }
        if (!inViewer) {
            viewer->addView(m_minimap.get());
        }
    } else {
        camera->setClearMask(0);
        camera->setCullMask(0);
    }
}

void MainWindowView::setSkyManipulator(bool on)
{
    osgViewer::View* view = m_window->view3d();
    if (on && !m_sky.valid()) {
        m_keptManipulator = view->getCameraManipulator();
        m_sky = new SkyManipulator;
        view->setCameraManipulator(m_sky.get());
    } else if (!on && m_sky.valid()) {
        m_sky = nullptr;
        // Giving the scene to a manipulator starts it afresh: put the globe
        // camera back where it was.
        auto* globe = dynamic_cast<ZRManip*>(m_keptManipulator.get());
        const osgEarth::Viewpoint vp = globe ? globe->getViewpoint() : osgEarth::Viewpoint();
        view->setCameraManipulator(m_keptManipulator.get(), false);
        if (globe && vp.focalPoint().isSet()) {
            globe->setViewpoint(vp, 0.0);
        }
        m_keptManipulator = nullptr;
    }
    if (m_skyAction && m_skyAction->isChecked() != on) {
        m_skyAction->setChecked(on);
    }
    view->requestRedraw();
}

void MainWindowView::startWeather(Weather weather, float intensity)
{
    if (weather == Weather::None) {
        stopWeather();
        return;
    }
    m_intensity = std::clamp(intensity, 0.0f, 1.0f);
    m_weather = weather;
    if (weather == Weather::Rain) {
        m_precipitation->rain(m_intensity);
    } else {
        m_precipitation->snow(m_intensity);
    }
    // The presets make the fog for the host to apply: the globe near the
    // ground fades into it, an eye high above sees none.
    m_fog->setFog(m_precipitation->getFog());
    attachToScene();
    followFocalPoint(true);
    m_weatherFrames.setRunning(true);
    m_window->view3d()->requestRedraw();
}

void MainWindowView::stopWeather()
{
    m_weather = Weather::None;
    m_fog->setFog(nullptr);
    attachToScene();
    m_weatherFrames.setRunning(false);
    m_window->view3d()->requestRedraw();
}

void MainWindowView::followFocalPoint(bool force)
{
    osgGA::CameraManipulator* current =
        m_sky.valid() ? m_keptManipulator.get() : m_window->view3d()->getCameraManipulator();
    auto* globe = dynamic_cast<ZRManip*>(current);
    if (!globe || m_weather == Weather::None) {
        return;
    }
    const osgEarth::Viewpoint vp = globe->getViewpoint();
    if (!vp.focalPoint().isSet()) {
        return;
    }
    const osgEarth::GeoPoint& focal = vp.focalPoint().get();
    osg::Vec3d at, was;
    if (!focal.toWorld(at)) {
        return;
    }
    if (!force && m_weatherPlace.isValid() && m_weatherPlace.toWorld(was) && (at - was).length() < WeatherReanchor) {
        return;
    }
    osg::Matrixd frame;
    if (focal.createLocalToWorld(frame)) {
        m_weatherPlace = focal;
        m_weatherFrame->setMatrix(frame);
    }
}

void MainWindowView::placeMinimap()
{
    const osg::Viewport* main = m_window->view3d()->getCamera()->getViewport();
    if (m_minimap.valid() && main) {
        m_minimap->getCamera()->setViewport(static_cast<int>(main->width()) - Minimap::Width, 0, Minimap::Width,
                                            Minimap::Height);
    }
}

void MainWindowView::tick()
{
    if (m_minimap.valid() && m_minimapShown) {
        // Draws again only when the marker moved, so an idle window stays idle.
        osgEarth::Annotation::PlaceNode* marker = m_minimap->getMarker();
        const osgEarth::GeoPoint before = marker ? marker->getPosition() : osgEarth::GeoPoint();
        m_minimap->on_runTimer(m_window->view3d());
        const osgEarth::GeoPoint after = marker ? marker->getPosition() : osgEarth::GeoPoint();
        if (after.x() != before.x() || after.y() != before.y())
            m_window->view3d()->requestRedraw();
    }
    followFocalPoint(false);
}

bool MainWindowView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_window->viewWidget3d()) {
        // Resizing the context rescales every viewport on it; once the 3D view
        // has its new size the strip goes back to the bottom-right corner.
        QTimer::singleShot(0, this, &MainWindowView::placeMinimap);
    }
    return QObject::eventFilter(watched, event);
}
