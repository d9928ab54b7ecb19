/*
 * Decides on each timer tick whether a frame is due and calls the render function only then. Input
 * seen by the event filter and calls of requestFrames both move one deadline, m_busyUntil,
 * measured on m_clock. needsFrame looks at that deadline first, then at the viewer and running
 * animations, and last at each view.
 */
#include "FrameScheduler.h"

#include <QApplication>
#include <QMouseEvent>
#include <osgDB/DatabasePager>
#include <osgEarth/MapNode>
#include <osgEarthUtil/EarthManipulator>

#include "AnimationFrames.h"
#include "ZRManip.h"
#include <osgGA/EventQueue>
#include <osgViewer/GraphicsWindow>

#include <algorithm>

FrameScheduler::FrameScheduler(osgViewer::CompositeViewer* viewer, std::function<bool()> render, QObject* parent)
    : QObject(parent), m_viewer(viewer), m_render(std::move(render))
{
    m_clock.start();
    connect(&m_timer, &QTimer::timeout, this, &FrameScheduler::tick);
    m_timer.start(tickMilliseconds);
    // A filter on the application object sees the events of every widget, so input in any panel
    // counts.
    if (qApp)
        qApp->installEventFilter(this);
    // The first frames set the views up and send the pager its first requests.
    requestFrames();
}

FrameScheduler::~FrameScheduler()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void FrameScheduler::setRunning(bool on)
{
    if (on)
        m_timer.start(tickMilliseconds);
    else
        m_timer.stop();
}

void FrameScheduler::requestFrames(int milliseconds)
{
    // The deadline only moves forward. A request for 500 ms at 1000 sets 1500; one for 250 ms at
    // 1100 would end at 1350 and leaves 1500 standing.
    m_busyUntil = std::max(m_busyUntil, m_clock.elapsed() + milliseconds);
}

bool FrameScheduler::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        requestFrames(inputGraceMilliseconds);
        break;
    case QEvent::MouseMove:
        // Plain hovering asks for nothing here; a move counts only while a button is held.
        if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
            requestFrames(inputGraceMilliseconds);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool FrameScheduler::viewNeedsFrame(osgViewer::View* view) const
{
    if (!view)
        return false;
    // Events wait here until a frame handles them, so a filled queue must itself cause a frame.
    if (!view->getEventQueue()->empty())
        return true;
    osg::Camera* camera = view->getCamera();
    auto* window = camera ? dynamic_cast<osgViewer::GraphicsWindow*>(camera->getGraphicsContext()) : nullptr;
    if (window && window->getEventQueue() && !window->getEventQueue()->empty())
        return true;
    if (auto* manip = dynamic_cast<osgEarth::Util::EarthManipulator*>(view->getCameraManipulator())) {
        if (manip->isSettingViewpoint())
            return true;
    }
    // A flight started from code (a double click, a panel, a fly-to) asks for
    // no frame itself until its first frame event.
    if (auto* manip = dynamic_cast<ZRManip*>(view->getCameraManipulator())) {
        if (manip->isSettingViewpoint())
            return true;
    }
    if (const osgDB::DatabasePager* pager = view->getDatabasePager()) {
        if (pager->getFileRequestListSize() > 0 || pager->getDataToMergeListSize() > 0 ||
            pager->getRequestsInProgress())
            return true;
    }
    if (osgEarth::MapNode* mapNode = osgEarth::MapNode::findMapNode(view->getSceneData())) {
        if (mapNode->getTerrainEngine() && mapNode->getTerrainEngine()->getNumPendingReloads() > 0)
            return true;
    }
    return false;
}

bool FrameScheduler::needsFrame() const
{
    osg::ref_ptr<osgViewer::CompositeViewer> viewer;
    // The viewer is only observed. lock() fails once it is gone, and otherwise holds it alive for
    // the checks below.
    if (!m_viewer.lock(viewer))
        return false;
    if (m_clock.elapsed() < m_busyUntil)
        return true;
    if (viewer->getRequestRedraw() || viewer->getRequestContinousUpdate())
        return true;
    if (AnimationFrames::running() > 0)
        return true;
    for (unsigned i = 0; i < viewer->getNumViews(); ++i) {
        if (viewNeedsFrame(viewer->getView(i)))
            return true;
    }
    return false;
}

void FrameScheduler::tick()
{
    // The order matters: rendering is tried only when a frame is due, and counted only when the
    // function reports success.
    if (needsFrame() && m_render && m_render())
        ++m_rendered;
}
