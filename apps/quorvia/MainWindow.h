#pragma once
// The host main window: ribbon on top, scene dock on the left, property dock on
// the right, the 3D globe and the linked 2D map side by side, and a status bar.
// One CompositeViewer renders both views on the GUI thread, on demand
// (FrameScheduler).
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <memory>
#include <osg/Uniform>
#include <osg/ref_ptr>
#include <osgDB/Options>
#include <osgEarthUtil/RTTPicker>
#include <osgViewer/CompositeViewer>
#include <utility>
#include <vector>

#include "HostDocument.h"
#include "PickHandler.h"
#include "osgApp.h"
#include <osgEarth/Bounds>

namespace osgEarth {
class Config;
namespace QtGui {
class ViewWidget;
}
} // namespace osgEarth
class QAction;
class QDockWidget;
class BackgroundTask;
class BaseFly;
class FrameScheduler;
class HandleSolts;
class PropertyWidget;
class SceneWidget;
class MainWindowView;

namespace Qtitan {
class RibbonBar;
class RibbonGroup;
class RibbonPage;
} // namespace Qtitan

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The host's measuring state (MainWindowMeasure.cpp).
    class MeasureHost* measureHost() const { return m_measure; }

    // The program's version, the build's project version ("0.1").
    static QString programVersion();

    // Sets the application's version to programVersion() when none is set.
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
    SceneWidget* sceneWidget() const { return m_sceneWidget; }
    // The update check with the addresses of the settings; null when none is set.
    class QSimpleUpdater* checkForUpdates();
    PropertyWidget* propertyWidget() const { return m_propertyWidget; }
    HandleSolts* commands() const { return m_commands; }
    // A ribbon command: a slot of the command object.
    using Command = void (HandleSolts::*)();
    // Makes action run command on the command object and ask for frames
    // (connected once the command object is made, after some ribbon pages).
    void connectCommand(QAction* action, Command command);
    // The command an action of the ribbon runs; null for the window's own
    // actions and the tools that are not part of this build.
    Command commandOf(const QAction* action) const;
    // One row of a ribbon command table: the action's object name, its shown
    // (translated) text and what it runs: a slot of the command object, else
    // the window's own code; a row with neither is a tool this build lacks,
    // which waits disabled.
    struct RibbonCommand
    {
        RibbonCommand(QString name, QString text, Command command, std::function<void()> run = {},
                      QString whatsThis = QString())
            : name(std::move(name)), text(std::move(text)), command(command), run(std::move(run)),
              whatsThis(std::move(whatsThis))
        {
        }
        QString name;
        QString text;
        Command command;
        std::function<void()> run;
        QString whatsThis;
    };
    // Adds the rows' actions to the group, in order, as actions of the window.
    void addRibbonCommands(Qtitan::RibbonGroup* group, const std::vector<RibbonCommand>& rows);
    // The ribbon page of that title, added when there is none yet.
    Qtitan::RibbonPage* ribbonPage(const QString& title);

    // The registry-wide options carrying the plug-in data the libraries read.
    osgDB::Options* pluginOptions() const { return m_pluginOptions.get(); }

    // True once both views have an OpenGL context.
    bool viewsReady() const;

    // Renders one frame of both views; false while they are not ready.
    bool frame();

    // Starts or stops rendering on demand (running by default).
    void setRendering(bool on);
    FrameScheduler* frameScheduler() const { return m_frames; }

    QString documentPath() const { return m_documentPath; }

    // Opens a map document into both views. On failure nothing changes and
    // the reason is returned in error.
    bool openDocument(const QString& path, QString* error = nullptr);
    // Opens a map document as openDocument does, reading it on a worker
    // first, so the window keeps drawing and answering while a large
    // document is parsed and its layers open. The read is dropped when
    // another document is opened or the window closes before it ends. A
    // document that fails to read changes nothing and the user is told why
    // in a window of its own ("openFailure").
    void openDocumentInBackground(const QString& path);
    // True while a document of openDocumentInBackground is being read or
    // waits for a dropped read to stop.
    bool readingDocument() const;

    // The layers of the open document that failed to open, "name: reason".
    QStringList layerFailures() const { return m_layerFailures; }

    // Saves the 3D map node's document to path (the open document when empty).
    bool saveDocument(const QString& path = QString(), QString* error = nullptr);

    // The shared scene record the libraries read (roots, map nodes, maps).
    osgApp* sceneRecord() { return &m_app; }

    // The running flight monitor and the group its aircraft live in (null
    // when no flight runs). See MainWindowFlight.cpp.
    BaseFly* flightMonitor() const { return m_flight; }
    osg::Group* flightGroup() const { return m_flightGroup.get(); }
    bool startFlight(bool earth);
    void stopFlight();
    // Saves the next frame of the 3D view (PNG unless the name ends in .jpg
    // or .jpeg); returns the file name used. See MainWindowFlightObjects.cpp.
    QString saveScreenCapture(const QString& path);
    PickHandler* pickHandler3d() const { return m_pickHandler.get(); }
    // The 3D view's compass, minimap, sky manipulator and weather (MainWindowView.cpp).
    MainWindowView* viewEffects() const { return m_viewEffects; }
    // Flight file playback, fly-through, launcher, atmosphere, mesh models.
    class FlightDialogsHost* flightDialogs() const { return m_flightDialogs; }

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
    void buildConvertRibbon();  // MainWindowConvert.cpp
    void buildScenarioRibbon(); // MainWindowScenario.cpp
    // A scenario shown while a document opens stays in the new scene.
    void keepScenarioInScene();
    // Terrain analyses and styling (MainWindowAnalysis.cpp).
    void buildAnalysisRibbon();
    void wireCommand(QAction* action, Command command);
    void applyDocumentEffects();
    void buildFlightObjectsRibbon(Qtitan::RibbonPage* page);
    void installFlightObjects();
    void buildPackagerRibbon();
    void finishExport();
    osgEarth::Bounds visibleGeoBounds() const;
    void publishPluginData();
    void setDocumentPath(const QString& path);
    // Puts the maps of a document read from path into both views and the
    // docks (MainWindowOpening.cpp).
    void showDocument(const HostDocument::Maps& maps, const QString& path);
    // Drops the worker read of openDocumentInBackground, if any: a read
    // running stops at its next step, a read waiting does not start.
    void dropDocumentRead();
    // Starts the worker read of m_readingPath (none may run).
    void startDocumentRead();
    void documentReadDone();
    void waitForDocumentReads();
    // The scene and property docks (MainWindowDocks.cpp).
    void buildDocks();
    void unbindDocks();
    void bindDocks();
    // ZRManip on both views, at the document's first viewpoint (MainWindowNavigation.cpp).
    void installManipulators(const osgEarth::Config& document);
    // Shows the failed layers of the document just opened (none: nothing).
    void reportLayerFailures(const QStringList& failures, const QString& document);
    // The command object, its ribbon pages, highlight and pickers (MainWindowCommands.cpp).
    void buildCommands();
    void buildAnnotationCommands(); // MainWindowAnnotations.cpp
    void buildTilesRibbon();        // MainWindowTiles.cpp
    void installPickers();
    // The "Model" group: placing models, buildings, model paths, camera paths (MainWindowPlacement.cpp).
    void buildPlacementRibbon();
    // The particle effect command on the "View" page (MainWindowParticles.cpp).
    void buildParticleRibbon();
    // The "Measure" page, its tools and the data overlay (MainWindowMeasure.cpp).
    void initMeasureTools();
    void measureDocumentChanged();

    Qtitan::RibbonBar* m_ribbon = nullptr;
    osgEarth::QtGui::ViewWidget* m_view3d = nullptr;
    osgEarth::QtGui::ViewWidget* m_view2d = nullptr;
    QDockWidget* m_sceneDock = nullptr;
    QDockWidget* m_propertyDock = nullptr;
    SceneWidget* m_sceneWidget = nullptr;
    PropertyWidget* m_propertyWidget = nullptr;
    osg::ref_ptr<osgViewer::CompositeViewer> m_viewer;
    osg::ref_ptr<osgDB::Options> m_pluginOptions;
    FrameScheduler* m_frames = nullptr;
    QString m_documentPath;
    // The worker read of openDocumentInBackground (null when none runs), its
    // result, and the document to show: the running read's, or when that one
    // was dropped, the one that starts when it has stopped (m_readWaiting).
    // The window waits for a read still running when it goes.
    BackgroundTask* m_documentRead = nullptr;
    std::shared_ptr<HostDocument::Maps> m_readMaps;
    QString m_readingPath;
    bool m_readWaiting = false;
    QStringList m_layerFailures;
    osgApp m_app;
    BaseFly* m_flight = nullptr;
    osg::ref_ptr<osg::Group> m_flightGroup;
    osg::ref_ptr<osg::Referenced> m_manipulatorBeforeFlight;
    osg::ref_ptr<PickHandler> m_pickHandler;
    MainWindowView* m_viewEffects = nullptr;
    HandleSolts* m_commands = nullptr;
    std::vector<std::pair<QAction*, Command>> m_commandTable;
    class FlightDialogsHost* m_flightDialogs = nullptr;
    osg::ref_ptr<osg::Uniform> m_highlight3d;
    osg::ref_ptr<osg::Uniform> m_highlight2d;
    osg::ref_ptr<osgEarth::Util::RTTPicker> m_picker3d;
    osg::ref_ptr<osgEarth::Util::RTTPicker> m_picker2d;
    struct PackagerRun;
    PackagerRun* m_export = nullptr;
    QString m_lastExportFolder;
    class MeasureHost* m_measure = nullptr;
};
