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
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "TerrainProfileGraph.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"

#include <QAction>
#include <QTimer>
#include <functional>
#include <osg/Camera>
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
    explicit RightClickWatcher(std::function<void()> onRightClick) : _onRightClick(std::move(onRightClick)) {}
    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter&) override
    {
        if (ea.getEventType() == osgGA::GUIEventAdapter::PUSH &&
            ea.getButton() == osgGA::GUIEventAdapter::RIGHT_MOUSE_BUTTON) {
            QTimer::singleShot(0, _onRightClick);
        }
        return false;
    }

private:
    std::function<void()> _onRightClick;
};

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
            _rightClick = new RightClickWatcher([action] { action->setChecked(false); });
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
        _profileCalculator = new osgEarth::Util::TerrainProfileCalculator(app->_mapNode.get());
        _profileGraph = new TerrainProfileGraph(_profileCalculator.get(), 400, 150);
        _profileCamera = ZRCommon::createHUDCamera(0, 1280, 0, 720);
        _profileCamera->setName("Terrain Profile");
        _profileCamera->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
        _profileCamera->getOrCreateStateSet()->setMode(GL_BLEND, osg::StateAttribute::ON);
        _profileCamera->addChild(_profileGraph.get());
        app->_root->addChild(_profileCamera.get());
        _profileHandler = new DrawProfileEventHandler(app->_mapNode.get(), app->_root.get(), _profileCalculator.get());
        view->addEventHandler(_profileHandler.get());
        return;
    }
    if (on) {
        _profileAction->setChecked(false);
        return;
    }
    if (_profileHandler.valid()) {
        _profileHandler->removeFeature();
        view->removeEventHandler(_profileHandler.get());
    }
    if (_profileCamera.valid()) {
        for (unsigned i = _profileCamera->getNumParents(); i > 0; --i) {
            _profileCamera->getParent(i - 1)->removeChild(_profileCamera.get());
        }
    }
    _profileHandler = nullptr;
    _profileCamera = nullptr;
    _profileGraph = nullptr;
    _profileCalculator = nullptr;
}
