#include "HostGraphicsWindow.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>

HostGraphicsWindow::HostGraphicsWindow(QOpenGLWidget* widget, int width, int height)
    : osgViewer::GraphicsWindowEmbedded(0, 0, width, height), m_widget(widget)
{
}

bool HostGraphicsWindow::makeCurrentImplementation()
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

bool HostGraphicsWindow::releaseContextImplementation()
{
    if (m_widget && m_widget->context()) {
        m_widget->doneCurrent();
    }
    return true;
}

void HostGraphicsWindow::swapBuffersImplementation()
{
    if (m_widget) {
        m_widget->update();
    }
}
