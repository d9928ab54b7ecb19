#pragma once
// A Qt widget showing one osgViewer::View. The view is rendered by the
// caller's CompositeViewer; the widget only supplies the OpenGL context (the
// view's camera draws into the widget's frame buffer) and forwards its input
// events to the view's event queue. Include it as <osgEarthQt/ViewWidget>.
#include <osgEarth/Export>

#include <QOpenGLWidget>
#include <osg/ref_ptr>
#include <osgViewer/View>

namespace osgEarth {
namespace QtGui {

class ViewWidgetGraphicsWindow;

class OSGEARTH_EXPORT ViewWidget : public QOpenGLWidget
{
    Q_OBJECT
public:
    // Shows the given view, or a new one when view is null. The view's camera
    // is given this widget's graphics context.
    explicit ViewWidget(osgViewer::View* view = nullptr, QWidget* parent = nullptr);
    ~ViewWidget() override;

    osgViewer::View* getView() const { return m_view.get(); }

    // True once the OpenGL context exists and the view can be rendered.
    bool isReady() const { return m_ready; }

signals:
    void ready();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    osgGA::EventQueue* queue() const;
    // The queue, its modifier state set from Qt's modifiers.
    osgGA::EventQueue* queue(Qt::KeyboardModifiers modifiers) const;
    void resizeView(int w, int h);

    osg::ref_ptr<osgViewer::View> m_view;
    osg::ref_ptr<ViewWidgetGraphicsWindow> m_window;
    bool m_ready = false;
};

} // namespace QtGui
} // namespace osgEarth
