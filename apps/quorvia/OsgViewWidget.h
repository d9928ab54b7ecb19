#pragma once
// A Qt widget showing one osgViewer::View. The view is rendered by the host's
// CompositeViewer; the widget only supplies the OpenGL context and forwards
// its input events to the view's event queue.
#include <QOpenGLWidget>
#include <osg/ref_ptr>
#include <osgViewer/View>

class HostGraphicsWindow;

class OsgViewWidget : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit OsgViewWidget(QWidget* parent = nullptr);
    ~OsgViewWidget() override;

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
    void resizeView(int w, int h);

    osg::ref_ptr<osgViewer::View> m_view;
    osg::ref_ptr<HostGraphicsWindow> m_window;
    bool m_ready = false;
};
