// Opening a map document: read it (at once, or on a worker while the window
// keeps going), then put its maps into both views and the docks.
#include "MainWindow.h"

#include "BackgroundTask.h"
#include "FlightDialogsHost.h"
#include "FrameScheduler.h"
#include "MainWindowView.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>
#include <osg/Group>
#include <osgEarth/MapNode>

bool MainWindow::openDocument(const QString& path, QString* error)
{
    // The last document asked for wins over one still being read.
    dropDocumentRead();
    const HostDocument::Maps maps = HostDocument::read(path);
    if (maps.status.isError()) {
        if (error) {
            *error = QString::fromStdString(maps.status.message());
        }
        return false;
    }
    showDocument(maps, path);
    return true;
}

void MainWindow::openDocumentInBackground(const QString& path)
{
    // One read runs at a time: a read still running is asked to stop at its
    // next step and this one waits for it, in place of any other waiting.
    dropDocumentRead();
    m_readingPath = path;
    statusBar()->showMessage(tr("Opening %1 ...").arg(QFileInfo(path).fileName()));
    if (m_documentRead) {
        m_readWaiting = true;
        return;
    }
    startDocumentRead();
}

void MainWindow::startDocumentRead()
{
    m_readWaiting = false;
    m_documentRead = new BackgroundTask(this);
    connect(m_documentRead, &BackgroundTask::finished, this, &MainWindow::documentReadDone);
    const QString path = m_readingPath;
    // Written by the worker, read here once its task has finished.
    auto maps = std::make_shared<HostDocument::Maps>();
    m_readMaps = maps;
    m_documentRead->start(
        [path, maps](osgEarth::ProgressCallback& progress) { *maps = HostDocument::read(path, &progress); });
}

bool MainWindow::readingDocument() const
{
    return m_readWaiting || (m_documentRead && !m_documentRead->isCancelRequested());
}

void MainWindow::dropDocumentRead()
{
    if (m_documentRead) {
        m_documentRead->cancel();
    }
    if (m_readWaiting || m_documentRead) {
        statusBar()->clearMessage();
    }
    m_readWaiting = false;
    m_readingPath.clear();
}

void MainWindow::waitForDocumentReads()
{
    dropDocumentRead();
    if (BackgroundTask* read = std::exchange(m_documentRead, nullptr)) {
        read->disconnect(this);
        read->wait();
        delete read;
    }
    m_readMaps.reset();
}

void MainWindow::documentReadDone()
{
    BackgroundTask* read = std::exchange(m_documentRead, nullptr);
    if (!read) {
        return;
    }
    const bool dropped = read->isCancelRequested();
    const HostDocument::Maps maps = dropped || !m_readMaps ? HostDocument::Maps() : *m_readMaps;
    m_readMaps.reset();
    read->deleteLater();
    if (dropped) {
        // Its result goes with it; the read asked for meanwhile starts.
        if (m_readWaiting) {
            startDocumentRead();
        }
        return;
    }
    const QString path = std::exchange(m_readingPath, QString());
    statusBar()->clearMessage();
    if (maps.status.isError()) {
        // The document shown so far stays; the user is told why, as by a
        // window that does not block the one still in use.
        auto* box = new QMessageBox(QMessageBox::Warning, tr("Open map"),
                                    tr("Can not open %1:\n%2").arg(path, QString::fromStdString(maps.status.message())),
                                    QMessageBox::Ok, this);
        box->setObjectName("openFailure");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->show();
        return;
    }
    showDocument(maps, path);
}

void MainWindow::showDocument(const HostDocument::Maps& maps, const QString& path)
{
    stopFlight(); // its aircraft live under the map node being replaced
    osg::ref_ptr<osgEarth::MapNode> node3d = new osgEarth::MapNode(maps.map3d.get());
    osg::ref_ptr<osgEarth::MapNode> node2d = new osgEarth::MapNode(maps.map2d.get());

    m_flightDialogs->documentClosing();
    unbindDocks();
    m_app._root->removeChildren(0, m_app._root->getNumChildren());
    m_app._root2d->removeChildren(0, m_app._root2d->getNumChildren());
    m_app._root->addChild(node3d.get());
    m_app._root2d->addChild(node2d.get());
    m_app._mapNode = node3d;
    m_app._mapNode2d = node2d;
    m_app._map = maps.map3d;
    m_app._map2d = maps.map2d;
    measureDocumentChanged();
    m_pluginOptions->setPluginData("osgEarth::MapNode", node3d.get());
    m_pluginOptions->setPluginData("osgEarth::MapNode2d", node2d.get());

    // Both views start at the document's first viewpoint, which is also home.
    installManipulators(maps.map3d->getDocumentConfig());
    bindDocks();
    keepScenarioInScene();
    applyDocumentEffects();
    m_viewEffects->documentOpened(node3d.get());
    installPickers();
    setDocumentPath(path);
    m_frames->requestFrames();
    statusBar()->showMessage(tr("Opened %1").arg(QFileInfo(path).fileName()), 3000);
    reportLayerFailures(HostDocument::layerFailures(maps), path);
}
