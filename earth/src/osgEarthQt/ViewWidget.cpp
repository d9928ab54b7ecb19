/*
 * Connects a Qt widget to an OSG view: the constructor gives the view's camera a graphics window
 * that wraps the widget, and the event handlers translate Qt input into entries of that window's
 * event queue. Sizes and mouse positions are scaled from Qt's logical pixels to device pixels, so
 * that viewport and events agree on high-density screens. Rendering should wait for ready(), which
 * is emitted once the OpenGL context exists and the first resize has been applied.
 */
#include <osgEarthQt/ViewWidget>

#include "ViewWidgetGraphicsWindow.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <osg/Camera>
#include <osgGA/EventQueue>

namespace {

// OSG numbers the buttons 1 to 3 from left to right; others are reported as 0.
int osgButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 0;
    }
}

// Tries the table first, then the function keys, then the typed text. The table has to precede the
// text because keys such as Escape, Tab and Return also carry a control character as text, which
// would otherwise be sent instead of OSG's key symbol.
int osgKey(const QKeyEvent* e)
{
    static const struct
    {
        int qt;
        int osg;
    } table[] = {
        {Qt::Key_Escape, osgGA::GUIEventAdapter::KEY_Escape},
        {Qt::Key_Tab, osgGA::GUIEventAdapter::KEY_Tab},
        {Qt::Key_Backspace, osgGA::GUIEventAdapter::KEY_BackSpace},
        {Qt::Key_Return, osgGA::GUIEventAdapter::KEY_Return},
        {Qt::Key_Enter, osgGA::GUIEventAdapter::KEY_KP_Enter},
        {Qt::Key_Insert, osgGA::GUIEventAdapter::KEY_Insert},
        {Qt::Key_Delete, osgGA::GUIEventAdapter::KEY_Delete},
        {Qt::Key_Home, osgGA::GUIEventAdapter::KEY_Home},
        {Qt::Key_End, osgGA::GUIEventAdapter::KEY_End},
        {Qt::Key_Left, osgGA::GUIEventAdapter::KEY_Left},
        {Qt::Key_Up, osgGA::GUIEventAdapter::KEY_Up},
        {Qt::Key_Right, osgGA::GUIEventAdapter::KEY_Right},
        {Qt::Key_Down, osgGA::GUIEventAdapter::KEY_Down},
        {Qt::Key_PageUp, osgGA::GUIEventAdapter::KEY_Page_Up},
        {Qt::Key_PageDown, osgGA::GUIEventAdapter::KEY_Page_Down},
        {Qt::Key_Shift, osgGA::GUIEventAdapter::KEY_Shift_L},
        {Qt::Key_Control, osgGA::GUIEventAdapter::KEY_Control_L},
        {Qt::Key_Alt, osgGA::GUIEventAdapter::KEY_Alt_L},
        {Qt::Key_Space, osgGA::GUIEventAdapter::KEY_Space},
    };
    for (const auto& k : table) {
        if (e->key() == k.qt) {
            return k.osg;
        }
    }
    if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12) {
        // Both enumerations number F1 to F12 consecutively, so the offset carries over: F3 is F1 +
        // 2 in each.
        return osgGA::GUIEventAdapter::KEY_F1 + (e->key() - Qt::Key_F1);
    }
    const QString text = e->text();
    // The text already reflects keyboard layout and Shift, so Shift with the A key yields 'A'
    // rather than a plain key code. Only its first UTF-16 unit is used.
    if (!text.isEmpty()) {
        return text.at(0).unicode();
    }
    // Keys with no table entry and no text, such as media keys, keep the low 16 bits of Qt's code.
    return e->key() & 0xffff;
}

// Qt's keyboard modifiers in OSG's terms (the left keys stand for either).
unsigned osgModifiers(Qt::KeyboardModifiers m)
{
    unsigned mask = 0;
    if (m & Qt::ShiftModifier)
        mask |= osgGA::GUIEventAdapter::MODKEY_LEFT_SHIFT;
    if (m & Qt::ControlModifier)
        mask |= osgGA::GUIEventAdapter::MODKEY_LEFT_CTRL;
    if (m & Qt::AltModifier)
        mask |= osgGA::GUIEventAdapter::MODKEY_LEFT_ALT;
    if (m & Qt::MetaModifier)
        mask |= osgGA::GUIEventAdapter::MODKEY_LEFT_META;
    return mask;
}

} // namespace

using namespace osgEarth::QtGui;

ViewWidget::ViewWidget(osgViewer::View* view, QWidget* parent)
    : QOpenGLWidget(parent), m_view(view ? view : new osgViewer::View)
{
    // OSG draws outside paintGL; keep the frame buffer between compositions.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // Without a focus policy the widget would get no key events, and without mouse tracking it
    // would get moves only while a button is held.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(64, 64);

    // The camera needs a graphics context before it can be rendered, so the window is made now,
    // although the OpenGL context comes later. Size and viewport are provisional until
    // initializeGL calls resizeView.
    m_window = new ViewWidgetGraphicsWindow(this, width(), height());
    osg::Camera* camera = m_view->getCamera();
    camera->setGraphicsContext(m_window.get());
    camera->setClearColor(osg::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    camera->setViewport(0, 0, width(), height());
    camera->setProjectionMatrixAsPerspective(30.0, double(width()) / std::max(1, height()), 1.0, 10000.0);
}

// The camera also holds a reference to the window, which can therefore outlive the widget.
// Detaching clears its widget pointer, after which its makeCurrent fails instead of using a
// destroyed widget.
ViewWidget::~ViewWidget()
{
    m_window->detach();
}

void ViewWidget::initializeGL()
{
    // Set before the signal, so a slot that asks isReady() gets true and finds the final size in
    // place. Qt may call initializeGL again when the widget moves to another top-level window, so
    // ready() can be emitted more than once.
    m_ready = true;
    resizeView(width(), height());
    emit ready();
}

void ViewWidget::resizeGL(int w, int h)
{
    resizeView(w, h);
}

void ViewWidget::paintGL()
{
    // The CompositeViewer has already drawn into this widget's frame buffer.
}

// Brings window, event queue, viewport and projection to the same size in device pixels. At a
// ratio of 1.5, a 640 by 480 widget becomes 960 by 720.
void ViewWidget::resizeView(int w, int h)
{
    const qreal r = devicePixelRatioF();
    // At least one pixel each way, which keeps the aspect ratio below from dividing by zero.
    const int pw = std::max(1, int(w * r));
    const int ph = std::max(1, int(h * r));
    m_window->resized(0, 0, pw, ph);
    queue()->windowResize(0, 0, pw, ph);
    osg::Camera* camera = m_view->getCamera();
    camera->setViewport(0, 0, pw, ph);
    double fovy, aspect, zNear, zFar;
    // Only the aspect ratio changes; field of view and clip planes are kept. A projection that is
    // not a perspective one is left alone.
    if (camera->getProjectionMatrixAsPerspective(fovy, aspect, zNear, zFar)) {
        camera->setProjectionMatrixAsPerspective(fovy, double(pw) / ph, zNear, zFar);
    }
}

osgGA::EventQueue* ViewWidget::queue() const
{
    return m_window->getEventQueue();
}

osgGA::EventQueue* ViewWidget::queue(Qt::KeyboardModifiers modifiers) const
{
    // Every event the queue makes copies its current state, so the state
    // carries Qt's modifiers before the event is added.
    osgGA::EventQueue* q = m_window->getEventQueue();
    q->getCurrentEventState()->setModKeyMask(osgModifiers(modifiers));
    return q;
}

void ViewWidget::mousePressEvent(QMouseEvent* event)
{
    // Qt reports positions in logical pixels, while the queue's window size is in device pixels.
    const qreal r = devicePixelRatioF();
    queue(event->modifiers())->mouseButtonPress(event->x() * r, event->y() * r, osgButton(event->button()));
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const qreal r = devicePixelRatioF();
    queue(event->modifiers())->mouseButtonRelease(event->x() * r, event->y() * r, osgButton(event->button()));
}

void ViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    const qreal r = devicePixelRatioF();
    queue(event->modifiers())->mouseDoubleButtonPress(event->x() * r, event->y() * r, osgButton(event->button()));
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    const qreal r = devicePixelRatioF();
    queue(event->modifiers())->mouseMotion(event->x() * r, event->y() * r);
}

void ViewWidget::wheelEvent(QWheelEvent* event)
{
    // A notch of a plain wheel turns 120 eighths of a degree; finer wheels
    // and touch pads send fractions of it. The event's vertical scrolling
    // delta says how many notches it stands for (positive up), so a
    // manipulator zooms by as much as the wheel turned.
    const int dy = event->angleDelta().y();
    // Purely horizontal scrolling has no vertical delta and adds no event.
    if (dy != 0) {
        osgGA::GUIEventAdapter* ea =
            queue(event->modifiers())
                ->mouseScroll(dy > 0 ? osgGA::GUIEventAdapter::SCROLL_UP : osgGA::GUIEventAdapter::SCROLL_DOWN);
        // The direction alone would lose the amount: a delta of -60 becomes SCROLL_DOWN with -0.5
        // notches.
        if (ea)
            ea->setScrollingDeltaY(dy / 120.0f);
    }
}

void ViewWidget::keyPressEvent(QKeyEvent* event)
{
    queue(event->modifiers())->keyPress(osgKey(event));
}

void ViewWidget::keyReleaseEvent(QKeyEvent* event)
{
    queue(event->modifiers())->keyRelease(osgKey(event));
}
