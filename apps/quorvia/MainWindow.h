#pragma once
// The host main window: ribbon on top, scene dock on the left, property dock on
// the right, the 3D globe and the linked 2D map side by side, and a status bar.
// One CompositeViewer renders both views from a timer on the GUI thread.
#include <QMainWindow>
#include <QTimer>
#include <osg/ref_ptr>
#include <osgDB/Options>
#include <osgViewer/CompositeViewer>

#include "osgApp.h"

namespace osgEarth {
class Config;
namespace QtGui {
class ViewWidget;
}
} // namespace osgEarth
class QDockWidget;

namespace Qtitan {
class RibbonBar;
}

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The host's measuring state (MainWindowMeasure.cpp).
    class MeasureHost* measureHost() const { return m_measure; }

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    osgViewer::View* view3d() const;
    osgViewer::View* view2d() const;
    osgEarth::QtGui::ViewWidget* viewWidget3d() const { return m_view3d; }
    osgEarth::QtGui::ViewWidget* viewWidget2d() const { return m_view2d; }
    osgViewer::CompositeViewer* compositeViewer() const { return m_viewer.get(); }
    Qtitan::RibbonBar* ribbon() const { return m_ribbon; }
    QDockWidget* sceneDock() const { return m_sceneDock; }
    QDockWidget* propertyDock() const { return m_propertyDock; }

    // The registry-wide options carrying the plug-in data the libraries read.
    osgDB::Options* pluginOptions() const { return m_pluginOptions.get(); }

    // True once both views have an OpenGL context.
    bool viewsReady() const;

    // Renders one frame of both views; false while they are not ready.
    bool frame();

    // Starts or stops the frame timer (running by default).
    void setRendering(bool on);

    QString documentPath() const { return m_documentPath; }

    // Opens a map document into both views. On failure nothing changes and
    // the reason is returned in error.
    bool openDocument(const QString& path, QString* error = nullptr);

    // Saves the 3D map's document to path (the open document when empty).
    bool saveDocument(const QString& path = QString(), QString* error = nullptr);

    // The shared scene record the libraries read (roots, map nodes, maps).
    osgApp* sceneRecord() { return &m_app; }

private slots:
    void on_actionOpen_triggered();
    void on_actionSave_triggered();
    void on_actionSaveAs_triggered();

private:
    void buildRibbon();
    void publishPluginData();
    void setDocumentPath(const QString& path);
    // ZRManip on both views, at the document's first viewpoint (MainWindowNavigation.cpp).
    void installManipulators(const osgEarth::Config& document);
    // The "Measure" page, its tools and the data overlay (MainWindowMeasure.cpp).
    void initMeasureTools();
    void measureDocumentChanged();

    Qtitan::RibbonBar* m_ribbon = nullptr;
    osgEarth::QtGui::ViewWidget* m_view3d = nullptr;
    osgEarth::QtGui::ViewWidget* m_view2d = nullptr;
    QDockWidget* m_sceneDock = nullptr;
    QDockWidget* m_propertyDock = nullptr;
    osg::ref_ptr<osgViewer::CompositeViewer> m_viewer;
    osg::ref_ptr<osgDB::Options> m_pluginOptions;
    QTimer m_frameTimer;
    QString m_documentPath;
    osgApp m_app;
    class MeasureHost* m_measure = nullptr;
};
