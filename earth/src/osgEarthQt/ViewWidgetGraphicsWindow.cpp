#include "ViewWidgetGraphicsWindow.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>

using namespace osgEarth::QtGui;

ViewWidgetGraphicsWindow::ViewWidgetGraphicsWindow(QOpenGLWidget* widget, int width, int height)
    : osgViewer::GraphicsWindowEmbedded(0, 0, width, height), m_widget(widget)
{
}

bool ViewWidgetGraphicsWindow::makeCurrentImplementation()
{
    if (!m_widget || !m_widget->context()) {
        return false;
    }
    m_widget->makeCurrent();
    // The widget's frame buffer changes on resize; OSG must return to it, not
    // to the window system's buffer 0, after rendering to textures.
    setDefaultFboId(m_widget->defaultFramebufferObject());
    return true;
}

bool ViewWidgetGraphicsWindow::releaseContextImplementation()
{
    if (m_widget && m_widget->context()) {
        m_widget->doneCurrent();
    }
    return true;
}

void ViewWidgetGraphicsWindow::swapBuffersImplementation()
{
    if (m_widget) {
        m_widget->update();
    }
}
