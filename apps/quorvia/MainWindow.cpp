/*
 * Assembles the host window around one shared viewer, handles opening and saving of the map
 * document, and takes everything down again. The constructor works in stages, from ribbon and view
 * widgets through scene roots, plug-in data, docks and command object to the frame scheduler, and
 * later stages use what earlier ones made. Open passes the chosen path to a background read, while
 * Save and Save As both end in saveDocument(). The destructor stops running work before it
 * releases the viewer.
 */
#include "MainWindow.h"

#include "FlightDialogsHost.h"

#include "HandleSolts.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include <osgEarthQt/ViewWidget>

#include "FrameScheduler.h"
#include "HostDocument.h"
#include "HostPaths.h"
#include "HostViewer.h"
#include "MainWindowView.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <osg/Group>
#include <osgDB/Registry>
#include <osgEarth/MapNode>
#include <osgEarth/Viewpoint>
#include <osgGA/TrackballManipulator>

QString MainWindow::programVersion()
{
    return QStringLiteral(QUORVIA_VERSION);
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), m_viewer(new HostViewer)
{
    // The about box shows it and the update check compares the server's with it.
    if (QCoreApplication::applicationVersion().isEmpty())
        QCoreApplication::setApplicationVersion(programVersion());
    setWindowTitle("Quorvia");
    // Fits a 1600x1000 screen with room for the desktop around it.
    resize(1400, 820);
    HostPaths::installDataPath(QCoreApplication::applicationDirPath());

    m_ribbon = new Qtitan::RibbonBar(this);
    setMenuWidget(m_ribbon);
    buildRibbon();
    buildFlightRibbon();
    buildPackagerRibbon();
    buildConvertRibbon();
    // The command object does not exist yet, so connectCommand() only notes these actions in
    // m_commandTable; buildCommands() wires them later.
    buildAnalysisRibbon();

    m_view3d = new osgEarth::QtGui::ViewWidget;
    m_view2d = new osgEarth::QtGui::ViewWidget;
    m_view3d->setObjectName("view3d");
    m_view2d->setObjectName("view2d");
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_view3d);
    splitter->addWidget(m_view2d);
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);

    statusBar()->showMessage(tr("Ready"));

    m_viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    // By default OSG takes Escape as the end of the viewer; here the key must not stop rendering.
    m_viewer->setKeyEventSetsDone(0);
    m_viewer->setQuitEventSetsDone(false);
    // Both roots must exist before buildCommands(), which puts the highlight shader and its
    // uniform on their state sets.
    m_app._root = new osg::Group;
    m_app._root2d = new osg::Group;
    view3d()->setSceneData(m_app._root.get());
    view2d()->setSceneData(m_app._root2d.get());
    for (osgEarth::QtGui::ViewWidget* w : {m_view3d, m_view2d}) {
        w->getView()->setCameraManipulator(new osgGA::TrackballManipulator);
        m_viewer->addView(w->getView());
    }

    publishPluginData();
    // Goes before buildCommands(), which hands m_sceneWidget to the command object and connects
    // the widget's signals.
    buildDocks();
    installFlightObjects();
    m_viewEffects = new MainWindowView(this);
    buildCommands();
    buildPlacementRibbon();
    buildAnnotationCommands();
    buildTilesRibbon();
    m_flightDialogs = new FlightDialogsHost(this);
    buildScenarioRibbon();
    buildParticleRibbon();
    initMeasureTools();

    // Until this is set m_frames is null, which is why the handlers made by wireCommand() test it
    // when an action fires.
    m_frames = new FrameScheduler(
        m_viewer.get(), [this] { return frame(); }, this);
}

MainWindow::~MainWindow()
{
    // No frame may start while the parts it draws are being taken down.
    m_frames->setRunning(false);
    waitForDocumentReads();
    stopExport();
    stopFlight();
    m_flightDialogs->documentClosing();
    // Deleted by hand because it was given the address of m_app: Qt's own cleanup of children runs
    // in the base class destructor, after the members are gone.
    delete m_commands;
    m_commands = nullptr;
    // Release the views' GL objects while the widgets and their contexts live.
    m_viewer = nullptr;
    osgDB::Registry* registry = osgDB::Registry::instance();
    // The options hold plain pointers to the views and this window, so they must not outlive it.
    // Options that someone else has installed since are left in place.
    if (registry->getOptions() == m_pluginOptions.get()) {
        registry->setOptions(nullptr);
    }
}

osgViewer::View* MainWindow::view3d() const
{
    return m_view3d->getView();
}

osgViewer::View* MainWindow::view2d() const
{
    return m_view2d->getView();
}

bool MainWindow::viewsReady() const
{
    // A hidden view counts as not ready, and one such view is enough to hold back both.
    return m_view3d->isReady() && m_view2d->isReady() && m_view3d->isVisible() && m_view2d->isVisible();
}

void MainWindow::setDocumentPath(const QString& path)
{
    m_documentPath = path;
    // For "/maps/demo.earth" the title reads "Quorvia - demo.earth".
    setWindowTitle(path.isEmpty() ? QString("Quorvia") : QString("Quorvia - %1").arg(QFileInfo(path).fileName()));
}

bool MainWindow::saveDocument(const QString& path, QString* error)
{
    const QString target = path.isEmpty() ? m_documentPath : path;
    // With neither a path given nor a document path known, this fails before anything is written.
    const osgEarth::Status s =
        target.isEmpty() ? osgEarth::Status::Error("no file name") : HostDocument::write(m_app._mapNode.get(), target);
    if (s.isError()) {
        if (error) {
            *error = QString::fromStdString(s.message());
        }
        return false;
    }
    // Reached only after a successful write, so a failed Save As leaves the window on its old
    // document.
    setDocumentPath(target);
    statusBar()->showMessage(tr("Saved %1").arg(QFileInfo(target).fileName()), 3000);
    return true;
}

void MainWindow::on_actionOpen_triggered()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open map"), QFileInfo(m_documentPath).path(),
                                                      tr("Map documents (*.earth)"));
    if (!path.isEmpty()) {
        openDocumentInBackground(path);
    }
}

void MainWindow::on_actionSave_triggered()
{
    if (m_documentPath.isEmpty()) {
        on_actionSaveAs_triggered();
        return;
    }
    QString error;
    if (!saveDocument(QString(), &error)) {
        QMessageBox::warning(this, tr("Save map"), error);
    }
}

void MainWindow::on_actionSaveAs_triggered()
{
    QString path = QFileDialog::getSaveFileName(this, tr("Save map as"), m_documentPath, tr("Map documents (*.earth)"));
    if (path.isEmpty()) {
        return;
    }
    // A typed "site" becomes "site.earth", while "SITE.EARTH" stays as it is.
    if (!path.endsWith(".earth", Qt::CaseInsensitive)) {
        path += ".earth";
    }
    QString error;
    if (!saveDocument(path, &error)) {
        QMessageBox::warning(this, tr("Save map"), error);
    }
}

Qtitan::RibbonPage* MainWindow::ribbonPage(const QString& title)
{
    // Titles are compared as shown, so callers must pass the same translated text to share a page,
    // as buildAnnotationCommands() does to add its group to "Plotting".
    for (int i = 0; i < m_ribbon->getPageCount(); ++i) {
        if (m_ribbon->page(i)->title() == title)
            return m_ribbon->page(i);
    }
    return m_ribbon->addPage(title);
}

void MainWindow::buildRibbon()
{
    Qtitan::RibbonPage* home = m_ribbon->addPage(tr("Home"));
    Qtitan::RibbonGroup* file = home->addGroup(tr("File"));
    const struct
    {
        const char* name;
        const char* text;
        QKeySequence key;
        void (MainWindow::*slot)();
    } actions[] = {
        // Written out: the platform's standard Save As keys are empty where no
        // desktop names them.
        {"actionOpen", "Open", QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::on_actionOpen_triggered},
        {"actionSave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), &MainWindow::on_actionSave_triggered},
        {"actionSaveAs", "Save As", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         &MainWindow::on_actionSaveAs_triggered},
    };
    for (const auto& a : actions) {
        QAction* action = file->addAction(QIcon(), tr(a.text));
        action->setObjectName(a.name);
        action->setShortcut(a.key);
        // Qt serves a shortcut through the widgets that hold its action; holding it on the window
        // keeps the keys working whichever ribbon page is shown.
        addAction(action);
        connect(action, &QAction::triggered, this, a.slot);
    }
    QAction* quit = file->addAction(QIcon(), tr("Exit"));
    quit->setObjectName("actionExit");
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::publishPluginData()
{
    // The libraries find the views and the main window through osgDB's
    // registry-wide options; the map nodes join them once a document is open.
    m_pluginOptions = new osgDB::Options;
    m_pluginOptions->setPluginData("osgViewer::View", view3d());
    m_pluginOptions->setPluginData("osgViewer::View2d", view2d());
    m_pluginOptions->setPluginData("osgEarth::MapNode", nullptr);
    m_pluginOptions->setPluginData("osgEarth::MapNode2d", nullptr);
    // Plug-in data is stored as void*, so the pointer must be converted to the very type that
    // readers cast it back to.
    m_pluginOptions->setPluginData("QMainWindow", static_cast<QMainWindow*>(this));
    osgDB::Registry::instance()->setOptions(m_pluginOptions.get());
}
