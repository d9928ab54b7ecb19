#include "MainWindow.h"

#include "OsgViewWidget.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <osg/Group>
#include <osgDB/Registry>
#include <osgGA/TrackballManipulator>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), m_viewer(new osgViewer::CompositeViewer)
{
    setWindowTitle("Quorvia");
    resize(1400, 820);

    m_ribbon = new Qtitan::RibbonBar(this);
    setMenuWidget(m_ribbon);
    buildRibbon();

    m_view3d = new OsgViewWidget;
    m_view2d = new OsgViewWidget;
    m_view3d->setObjectName("view3d");
    m_view2d->setObjectName("view2d");
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_view3d);
    splitter->addWidget(m_view2d);
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);

    m_sceneDock = new QDockWidget(tr("Scene"), this);
    m_sceneDock->setObjectName("sceneDock");
    m_sceneDock->setWidget(new QWidget);
    m_sceneDock->setMinimumWidth(260);
    addDockWidget(Qt::LeftDockWidgetArea, m_sceneDock);
    m_propertyDock = new QDockWidget(tr("Properties"), this);
    m_propertyDock->setObjectName("propertyDock");
    m_propertyDock->setWidget(new QWidget);
    m_propertyDock->setMinimumWidth(260);
    addDockWidget(Qt::RightDockWidgetArea, m_propertyDock);

    statusBar()->showMessage(tr("Ready"));

    m_viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    m_viewer->setKeyEventSetsDone(0);
    m_viewer->setQuitEventSetsDone(false);
    for (OsgViewWidget* w : {m_view3d, m_view2d}) {
        osgViewer::View* view = w->getView();
        view->setSceneData(new osg::Group);
        view->setCameraManipulator(new osgGA::TrackballManipulator);
        m_viewer->addView(view);
    }

    publishPluginData();

    connect(&m_frameTimer, &QTimer::timeout, this, [this] { frame(); });
    m_frameTimer.start(16);
}

MainWindow::~MainWindow()
{
    m_frameTimer.stop();
    // Release the views' GL objects while the widgets and their contexts live.
    m_viewer = nullptr;
    osgDB::Registry* registry = osgDB::Registry::instance();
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
    return m_view3d->isReady() && m_view2d->isReady() && m_view3d->isVisible() && m_view2d->isVisible();
}

bool MainWindow::frame()
{
    if (!m_viewer || !viewsReady()) {
        return false;
    }
    m_viewer->frame();
    return true;
}

void MainWindow::setRendering(bool on)
{
    if (on) {
        m_frameTimer.start(16);
    } else {
        m_frameTimer.stop();
    }
}

void MainWindow::setDocumentPath(const QString& path)
{
    m_documentPath = path;
    setWindowTitle(path.isEmpty() ? QString("Quorvia") : QString("Quorvia - %1").arg(QFileInfo(path).fileName()));
}

void MainWindow::buildRibbon()
{
    Qtitan::RibbonPage* home = m_ribbon->addPage(tr("Home"));
    Qtitan::RibbonGroup* file = home->addGroup(tr("File"));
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
    m_pluginOptions->setPluginData("QMainWindow", static_cast<QMainWindow*>(this));
    osgDB::Registry::instance()->setOptions(m_pluginOptions.get());
}
