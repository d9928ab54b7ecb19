#pragma once
// The OSG side of a ViewWidget: OSG renders through the widget's own context
// into the widget's frame buffer object, and a finished frame asks the widget
// to repaint (compose) itself.
#include <osgViewer/GraphicsWindow>

class QOpenGLWidget;

namespace osgEarth {
namespace QtGui {

class ViewWidgetGraphicsWindow : public osgViewer::GraphicsWindowEmbedded
{
public:
    ViewWidgetGraphicsWindow(QOpenGLWidget* widget, int width, int height);

    bool valid() const override { return m_widget != nullptr; }
    bool makeCurrentImplementation() override;
    bool releaseContextImplementation() override;
    void swapBuffersImplementation() override;

    // The widget is going away: never touch it again.
    void detach() { m_widget = nullptr; }

private:
    QOpenGLWidget* m_widget;
};

} // namespace QtGui
} // namespace osgEarth
