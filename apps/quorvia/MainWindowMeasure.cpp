// The host's measuring: the "Measure" ribbon page (globe and model measuring
// toolbars, the drawing tools, the terrain profile) and the data overlay
// under the 3D scene root, kept across documents.
#include "MainWindow.h"
#include "MeasureHost.h"

#include "DrawLine.h"
#include "DrawPolygon.h"
#include "DrawProfileEventHandler.h"
#include "DrawSurfaceLine.h"
#include "DrawSurfacePolygon.h"
#include "MeasureModelToolbar.h"
#include "MeasureToolbar.h"
#include "Minimap.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "TerrainProfileGraph.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"

#include <QAction>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <osg/Camera>
#include <osg/LineWidth>
#include <osg/MatrixTransform>
#include <osgEarth/MapNode>
#include <osgEarthUtil/TerrainProfile>
#include <osgSim/OverlayNode>
#include <osgViewer/View>

namespace {

// Ends the host's drawing tool on a right click, as the model measuring
// toolbar ends its tools on the flag the drawing tools raise then.
class RightClickWatcher : public osgGA::GUIEventHandler
{
public:
    // The call is dropped when `context` goes before it runs.
    RightClickWatcher(QObject* context, std::function<void()> onRightClick)
        : _context(context), _onRightClick(std::move(onRightClick))
    {
    }
    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter&) override
    {
        if (ea.getEventType() == osgGA::GUIEventAdapter::PUSH &&
            ea.getButton() == osgGA::GUIEventAdapter::RIGHT_MOUSE_BUTTON && _context) {
            QTimer::singleShot(0, _context.data(), _onRightClick);
        }
        return false;
    }

private:
    QPointer<QObject> _context;
    std::function<void()> _onRightClick;
};

// Keeps the terrain profile's view in order while the profile runs: a right
// click (a release where the button went down, so a right drag still zooms)
// ends it, a double click (which finishes a line) does not fly the camera in,
// and the graph follows the view's size.
class ProfileGuard : public osgGA::GUIEventHandler
{
public:
    // The right click's call is dropped when `context` goes before it runs.
    ProfileGuard(QObject* context, std::function<void()> onRightClick, std::function<void(int, int)> onResize)
        : _context(context), _onRightClick(std::move(onRightClick)), _onResize(std::move(onResize))
    {
    }
    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override
    {
        using GEA = osgGA::GUIEventAdapter;
        switch (ea.getEventType()) {
        case GEA::FRAME: {
            const osg::View* view = aa.asView();
            const osg::Viewport* vp = view && view->getCamera() ? view->getCamera()->getViewport() : nullptr;
            if (vp && (int(vp->width()) != _width || int(vp->height()) != _height)) {
                _width = int(vp->width());
                _height = int(vp->height());
                _onResize(_width, _height);
                aa.requestRedraw();
            }
            return false;
        }
        case GEA::PUSH:
            if (ea.getButton() == GEA::RIGHT_MOUSE_BUTTON) {
                _rightX = ea.getX();
                _rightY = ea.getY();
                _rightDown = true;
            }
            return false;
        case GEA::RELEASE:
            if (ea.getButton() == GEA::RIGHT_MOUSE_BUTTON && _rightDown) {
                _rightDown = false;
                if (std::abs(ea.getX() - _rightX) <= 3.0f && std::abs(ea.getY() - _rightY) <= 3.0f) {
                    if (_context) {
                        QTimer::singleShot(0, _context.data(), _onRightClick);
                    }
                }
            }
            return false;
        case GEA::DOUBLECLICK:
            return true;
        default:
            return false;
        }
    }

private:
    QPointer<QObject> _context;
    std::function<void()> _onRightClick;
    std::function<void(int, int)> _onResize;
    int _width = -1;
    int _height = -1;
    float _rightX = 0.0f;
    float _rightY = 0.0f;
    bool _rightDown = false;
};

// The graph's own units (its labels are 8 high) and how it sits in the view.
constexpr double ProfileUnitsWide = 200.0;
constexpr double ProfileUnitsHigh = 80.0;
constexpr double ProfileMargin = 12.0;
constexpr double ProfileLargestScale = 2.5;

} // namespace

void MainWindow::initMeasureTools()
{
    m_measure = new MeasureHost(this);
}

void MainWindow::measureDocumentChanged()
{
    if (m_measure) {
        m_measure->documentChanged();
    }
}

MeasureHost::MeasureHost(MainWindow* window) : QObject(window), _window(window)
{
    _overlay = new osgSim::OverlayNode(osgSim::OverlayNode::OBJECT_DEPENDENT_WITH_ORTHOGRAPHIC_OVERLAY);
    _overlay->setName("Data Overlay");
    osg::ref_ptr<osg::Group> dataRoot = new osg::Group;
    dataRoot->setName("Data Root");
    _overlay->addChild(dataRoot.get());
    _overlay->setOverlaySubgraph(new osg::Group);
    attachOverlay();

    Qtitan::RibbonPage* page = window->ribbon()->addPage(tr("Measure"));
    _measure = new MeasureToolbar(page);
    // The ribbon group shows the actions; the bar itself stays hidden.
    _measure->setParent(window);
    _measure->hide();
    _measure->initMeasure(window->sceneRecord());
    _measureModel = new MeasureModelToolbar(page);
    _measureModel->setParent(window);
    _measureModel->hide();
    _measureModel->initMeasure(window->sceneRecord());

    Qtitan::RibbonGroup* draw = page->addGroup(ZRStringUtil::getBarTranslate("Draw"));
    const char* texts[] = {"Straight Line", "Surface Line", "Polygon", "Surface Polygon"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = ZRCommon::getAction(draw, QString(), ZRStringUtil::getBarTranslate(texts[i]), true);
        _drawActions.append(a);
        connect(a, &QAction::toggled, this, [this, i](bool on) { setDrawTool(i, on); });
    }
    _profileAction = ZRCommon::getAction(draw, QString(), ZRStringUtil::getBarTranslate("Terrain Profile"), true);
    connect(_profileAction, &QAction::toggled, this, [this](bool on) { setProfile(on); });

    // One tool at a time: a measuring tool ends the profile at once; any other
    // tool says that it took the mouse through the current-tool id.
    for (const QList<QAction*>& actions : {_measure->measureActions(), _measureModel->measureActions()}) {
        for (QAction* a : actions) {
            connect(a, &QAction::toggled, this, [this](bool on) {
                if (on) {
                    _profileAction->setChecked(false);
                }
            });
        }
    }
    _profileWatch = new QTimer(this);
    _profileWatch->setInterval(500);
    connect(_profileWatch, &QTimer::timeout, this, &MeasureHost::watchCurrentTool);
}

MeasureHost::~MeasureHost() = default;

void MeasureHost::attachOverlay()
{
    osg::Group* root = _window->sceneRecord()->_root.get();
    if (root && !root->containsNode(_overlay.get())) {
        root->addChild(_overlay.get());
    }
}

void MeasureHost::documentChanged()
{
    for (QAction* a : _drawActions) {
        a->setChecked(false);
    }
    _profileAction->setChecked(false);
    _measure->releaseTools();
    _measureModel->releaseTools();
    attachOverlay();
}

void MeasureHost::setDrawTool(int index, bool on)
{
    osgViewer::View* view = _window->view3d();
    if (on) {
        // One drawing tool at a time, and no measuring tool beside it.
        _profileAction->setChecked(false);
        for (int i = 0; i < _drawActions.size(); ++i) {
            if (i != index) {
                _drawActions[i]->setChecked(false);
            }
        }
        MeasureToolbar::isMeasureCancel = true;
        MeasureModelToolbar::isMeasureModelCancel = true;
        osgApp* app = _window->sceneRecord();
        if (!app->_mapNode.valid()) {
            _drawActions[index]->setChecked(false);
            return;
        }
        switch (index) {
        case 0:
            _drawTool = new DrawLine(app->_root.get(), app->_mapNode.get());
            break;
        case 1:
            _drawTool = new DrawSurfaceLine(app->_root.get(), app->_mapNode.get());
            break;
        case 2:
            _drawTool = new DrawPolygon(app->_root.get(), app->_mapNode.get());
            break;
        default:
            _drawTool = new DrawSurfacePolygon(app->_root.get(), app->_mapNode.get());
            break;
        }
        view->addEventHandler(_drawTool.get());
        // A right click ends the drawing tools that raise the model toolbar's
        // flag for it; the draped line keeps going (it raises none).
        if (index != 1) {
            QAction* action = _drawActions[index];
            _rightClick = new RightClickWatcher(action, [action] { action->setChecked(false); });
            view->addEventHandler(_rightClick.get());
        }
        ZRStringUtil::setCurID(1);
        return;
    }
    if (_rightClick.valid()) {
        view->removeEventHandler(_rightClick.get());
        _rightClick = nullptr;
    }
    if (_drawTool.valid()) {
        _drawTool->clear();
        MousePicker::removeNode();
        view->removeEventHandler(_drawTool.get());
        _drawTool = nullptr;
        ZRStringUtil::setCurID(0);
    }
}

void MeasureHost::setProfile(bool on)
{
    osgViewer::View* view = _window->view3d();
    osgApp* app = _window->sceneRecord();
    if (on && app->_mapNode.valid()) {
        // The profile takes the mouse from the drawing and measuring tools.
        for (QAction* a : _drawActions) {
            a->setChecked(false);
        }
        for (const QList<QAction*>& actions : {_measure->measureActions(), _measureModel->measureActions()}) {
            for (QAction* a : actions) {
                a->setChecked(false);
            }
        }
        _profileCalculator = new osgEarth::Util::TerrainProfileCalculator(app->_mapNode.get());
        _profileGraph = new TerrainProfileGraph(_profileCalculator.get(), ProfileUnitsWide, ProfileUnitsHigh);
        _profilePlace = new osg::MatrixTransform;
        _profilePlace->addChild(_profileGraph.get());
        _profileCamera = ZRCommon::createHUDCamera(0, 1280, 0, 720);
        _profileCamera->setName("Terrain Profile");
        _profileCamera->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
        _profileCamera->getOrCreateStateSet()->setMode(GL_BLEND, osg::StateAttribute::ON);
        _profileCamera->getOrCreateStateSet()->setAttributeAndModes(new osg::LineWidth(2.0f));
        _profileCamera->addChild(_profilePlace.get());
        if (const osg::Viewport* vp = view->getCamera()->getViewport()) {
            layoutProfile(int(vp->width()), int(vp->height()));
        }
        app->_root->addChild(_profileCamera.get());
        _profileHandler = new DrawProfileEventHandler(app->_mapNode.get(), app->_root.get(), _profileCalculator.get());
        _profileGuard = new ProfileGuard(
            this, [this] { _profileAction->setChecked(false); }, [this](int w, int h) { layoutProfile(w, h); });
        view->addEventHandler(_profileGuard.get());
        view->addEventHandler(_profileHandler.get());
        ZRStringUtil::setCurID(1);
        _profileSeenId = 1;
        _profileWatch->start();
        return;
    }
    if (on) {
        _profileAction->setChecked(false);
        return;
    }
    _profileWatch->stop();
    if (_profileGuard.valid()) {
        view->removeEventHandler(_profileGuard.get());
    }
    if (_profileHandler.valid()) {
        _profileHandler->removeFeature();
        view->removeEventHandler(_profileHandler.get());
        // Another tool that ended the profile keeps the id it wrote.
        if (ZRStringUtil::getCurID() == 1) {
            ZRStringUtil::setCurID(0);
        }
    }
    if (_profileCamera.valid()) {
        for (unsigned i = _profileCamera->getNumParents(); i > 0; --i) {
            _profileCamera->getParent(i - 1)->removeChild(_profileCamera.get());
        }
    }
    _profileGuard = nullptr;
    _profileHandler = nullptr;
    _profileCamera = nullptr;
    _profilePlace = nullptr;
    _profileGraph = nullptr;
    _profileCalculator = nullptr;
}

void MeasureHost::layoutProfile(int width, int height)
{
    if (!_profileCamera.valid() || width <= 0 || height <= 0) {
        return;
    }
    // Pixels of the view; the graph at the bottom left, above the overview
    // map's strip (the compass holds the top right), as large as fits up to
    // two and a half pixels a unit, never below one.
    _profileCamera->setProjectionMatrix(osg::Matrix::ortho2D(0, width, 0, height));
    const double bottom = Minimap::Height + ProfileMargin;
    const double fit =
        std::min((width - 2 * ProfileMargin) / ProfileUnitsWide, (height - bottom - ProfileMargin) / ProfileUnitsHigh);
    const double scale = std::max(1.0, std::min(ProfileLargestScale, fit));
    _profilePlace->setMatrix(osg::Matrix::scale(scale, scale, 1.0) *
                             osg::Matrix::translate(ProfileMargin, bottom, 0.0));
}

QRectF MeasureHost::profileRect() const
{
    if (!_profilePlace.valid()) {
        return QRectF();
    }
    const osg::Vec3d lo = osg::Vec3d(0, 0, 0) * _profilePlace->getMatrix();
    const osg::Vec3d hi = osg::Vec3d(ProfileUnitsWide, ProfileUnitsHigh, 0) * _profilePlace->getMatrix();
    return QRectF(QPointF(lo.x(), lo.y()), QPointF(hi.x(), hi.y()));
}

void MeasureHost::watchCurrentTool()
{
    const int id = ZRStringUtil::getCurID();
    if (id == _profileSeenId) {
        return;
    }
    _profileSeenId = id;
    if (id != 0) {
        _profileAction->setChecked(false);
    }
}
