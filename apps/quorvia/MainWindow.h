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
#include <osgEarth/Bounds>

namespace osgEarth {
namespace QtGui {
class ViewWidget;
}
} // namespace osgEarth
class QDockWidget;
class BaseFly;

namespace Qtitan {
class RibbonBar;
}

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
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

    // The running flight monitor and the group its aircraft live in (null
    // when no flight runs). See MainWindowFlight.cpp.
    BaseFly* flightMonitor() const { return m_flight; }
    osg::Group* flightGroup() const { return m_flightGroup.get(); }
    bool startFlight(bool earth);
    void stopFlight();

    // Tile packager (MainWindowPackager.cpp): the export dialog, then the
    // export on its worker thread; stopExport asks it to stop and waits.
    bool exportTiles();
    void stopExport();
    bool exportRunning() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_actionOpen_triggered();
    void on_actionSave_triggered();
    void on_actionSaveAs_triggered();

private:
    void buildRibbon();
    void buildFlightRibbon();
    void buildPackagerRibbon();
    void finishExport();
    osgEarth::Bounds visibleGeoBounds() const;
    void publishPluginData();
    void setDocumentPath(const QString& path);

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
    BaseFly* m_flight = nullptr;
    osg::ref_ptr<osg::Group> m_flightGroup;
    osg::ref_ptr<osg::Referenced> m_manipulatorBeforeFlight;
    struct PackagerRun;
    PackagerRun* m_export = nullptr;
    QString m_lastExportFolder;
};
