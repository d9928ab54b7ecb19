// The host's tile packager: ribbon page "Tools", group "Tile packager", action
// "Export Tiles". The export dialog gathers the settings; the export then
// runs on its own thread with a progress dialog that can stop it. Closing
// the window during an export asks it to stop and waits for it while the
// window keeps serving the worker's progress calls.
#include "MainWindow.h"

#include "ExportDialog.h"
#include "ExportProgressCallback.h"
#include "MapDownloader.h"
#include "MapDownloaderThread.h"
#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStatusBar>

#include <osg/BoundingBox>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgUtil/LineSegmentIntersector>
#include <osgViewer/View>

#include <memory>

// One export in progress: everything the worker uses lives until it ends.
struct MainWindow::PackagerRun
{
    // The order of the members matters: the thread works with the downloader, the downloader
    // reports to the progress callback, and the callback was given the bare dialog pointer. Each
    // one is declared after what it uses, so destruction in reverse order also takes the user away
    // first.
    std::unique_ptr<QProgressDialog> progressDialog;
    osg::ref_ptr<ExportProgressCallback> progress;
    std::unique_ptr<PackageQt::MapDownloader> downloader;
    std::unique_ptr<PackageQt::MapDownloaderThread> thread;
};

void MainWindow::buildPackagerRibbon()
{
    Qtitan::RibbonPage* page = ribbonPage(tr("Tools"));
    Qtitan::RibbonGroup* group = page->addGroup(tr("Tile packager"));
    // The rows of the other tool groups name a command object slot; this one passes nullptr there
    // and a lambda instead, because the export belongs to the window itself.
    addRibbonCommands(group, {{"actionExportTiles", tr("Export Tiles"), nullptr, [this] { exportTiles(); }}});
}

osgEarth::Bounds MainWindow::visibleGeoBounds() const
{
    // The geographic box of the view's corners that meet the globe; an
    // empty box (the whole world) when one misses it.
    osgViewer::View* view = view3d();
    osgEarth::MapNode* mapNode = m_app._mapNode.get();
    // Without a viewport there are no corners to shoot rays through, and without the map's
    // reference system a hit can not be turned into degrees.
    if (!view || !mapNode || !view->getCamera()->getViewport() || !mapNode->getMapSRS())
        return osgEarth::Bounds();
    const osg::Viewport* vp = view->getCamera()->getViewport();
    osg::BoundingBoxd box;
    // The last pixel is used, not the edge after it: a viewport at 0 with width 800 gives 0 and
    // 799, so the samples stay inside the view.
    const double xs[] = {vp->x(), vp->x() + vp->width() - 1};
    const double ys[] = {vp->y(), vp->y() + vp->height() - 1};
    for (double x : xs)
        for (double y : ys) {
            osgUtil::LineSegmentIntersector::Intersections hits;
            // One miss gives up the whole box, since a box of the remaining corners would cover
            // only part of what is seen.
            if (!view->computeIntersections(static_cast<float>(x), static_cast<float>(y), hits) || hits.empty())
                return osgEarth::Bounds();
            // The intersections are sorted along the ray, so the first is the surface nearest to
            // the eye and not the far side of the globe.
            const osg::Vec3d world = hits.begin()->getWorldIntersectPoint();
            osgEarth::GeoPoint point;
            point.fromWorld(mapNode->getMapSRS()->getGeographicSRS(), world);
            box.expandBy(point.x(), point.y(), 0.0);
        }
    return osgEarth::Bounds(box.xMin(), box.yMin(), box.xMax(), box.yMax());
}

// Returns true once the worker has been started, not when the tiles are written; the outcome is
// reported later by the finished handler below. False means that a run is going on, no map is open
// or the dialog was not accepted.
bool MainWindow::exportTiles()
{
    if (m_export) {
        statusBar()->showMessage(tr("An export is already running."), 5000);
        return false;
    }
    if (!m_app._mapNode.valid()) {
        statusBar()->showMessage(tr("Open a map before exporting tiles."), 5000);
        return false;
    }
    PackageQt::ExportDialog dialog(m_app._mapNode.get(), m_lastExportFolder.toUtf8().toStdString(), visibleGeoBounds(),
                                   this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Remembered only after the dialog was accepted, and handed to the next one as its starting
    // folder. The path goes through UTF-8 in both directions, so names outside ASCII survive.
    m_lastExportFolder = QString::fromStdString(dialog.getExportPath());

    auto run = new PackagerRun;
    run->progressDialog = std::make_unique<QProgressDialog>(this);
    run->progressDialog->setWindowTitle(tr("Export Tiles"));
    // Without these two the dialog would hide and reset itself on reaching its maximum; it has to
    // stay until finishExport destroys it.
    run->progressDialog->setAutoClose(false);
    run->progressDialog->setAutoReset(false);
    run->progressDialog->setMinimumDuration(0);
    run->progressDialog->setWindowModality(Qt::WindowModal);
    run->progress = new ExportProgressCallback(this, run->progressDialog.get());

    run->downloader = std::make_unique<PackageQt::MapDownloader>();
    run->downloader->setDriver(dialog.getDriver());
    run->downloader->setMinLevel(dialog.getMinLevel());
    run->downloader->setMaxLevel(dialog.getMaxLevel());
    run->downloader->setThreadsNum(dialog.getThreadsNum());
    run->downloader->setProcessingMode(dialog.getProcessingMode());
    run->downloader->setProgressCallback(run->progress.get());

    // The downloader and its settings are complete before the thread is made, as the thread gets a
    // bare pointer to it. A missing map passes a null reference system to the dialog.
    const osgEarth::Map* map = m_app._mapNode->getMap();
    std::vector<osgEarth::GeoExtent> extents{dialog.getGeoExtents(map ? map->getSRS() : nullptr)};
    run->thread = std::make_unique<PackageQt::MapDownloaderThread>(
        run->downloader.get(), m_app._mapNode.get(), dialog.getExportPath(), extents,
        dialog.exportEarthFile() ? dialog.getEarthFilePath() : std::string(), true, dialog.getExtension());
    m_export = run;
    // With the window as context the handler runs on the window's thread. It copies all figures
    // out of the run first, because finishExport deletes the run, and tests m_export at each read,
    // with zeros in place of a run already gone.
    connect(run->thread.get(), &PackageQt::MapDownloaderThread::finished, this, [this] {
        const double seconds = m_export && m_export->downloader ? m_export->downloader->getExportTime() : 0.0;
        const unsigned failed = m_export && m_export->downloader ? m_export->downloader->getNumFailedTiles() : 0;
        const unsigned skipped = m_export && m_export->downloader ? m_export->downloader->getNumSkippedMosaics() : 0;
        const PackageQt::MapDownloader* downloader = m_export ? m_export->downloader.get() : nullptr;
        const bool cancelled = downloader && downloader->wasCanceled();
        QString stoppedAt;
        // For 120 of 500 tiles done in a layer "roads" after 4.2 s, a folder export reads "Export
        // cancelled after 4.2 s in roads at 120 of 500 tiles: its folder has no tms.xml". Without
        // a layer name the text ends after the seconds.
        if (cancelled && !downloader->getStoppedLayer().empty())
            stoppedAt = (downloader->getDriver() == "mbtiles"
                             ? tr(" in %1 at %2 of %3 tiles: its store holds only the tiles done")
                             : tr(" in %1 at %2 of %3 tiles: its folder has no tms.xml"))
                            .arg(QString::fromStdString(downloader->getStoppedLayer()))
                            .arg(static_cast<qlonglong>(downloader->getStoppedTiles()))
                            .arg(static_cast<qlonglong>(downloader->getStoppedTotal()));
        // The downloader pointer dangles from here on; only the copied values may be used.
        finishExport();
        QStringList problems;
        QStringList lines;
        if (failed > 0) {
            problems << tr("%1 tiles could not be written").arg(failed);
            lines << tr("%1 tiles could not be written.").arg(failed);
        }
        if (skipped > 0) {
            problems << tr("%1 mosaic levels could not be written").arg(skipped);
            lines << tr("%1 mosaic levels could not be written.").arg(skipped);
        }
        // A cancelled run is reported as such even if tiles failed too; the box below still lists
        // those. Only the plain success message times out, the others stay until replaced.
        if (cancelled)
            statusBar()->showMessage(tr("Export cancelled after %1 s%2").arg(seconds, 0, 'f', 1).arg(stoppedAt));
        else if (!problems.isEmpty())
            statusBar()->showMessage(
                tr("Export finished in %1 s; %2").arg(seconds, 0, 'f', 1).arg(problems.join(QStringLiteral("; "))));
        else
            statusBar()->showMessage(tr("Export finished in %1 s").arg(seconds, 0, 'f', 1), 8000);
        if (!lines.isEmpty()) {
            // Not modal: the run has ended, nothing waits for an answer.
            auto* box = new QMessageBox(QMessageBox::Warning, tr("Export"), lines.join(QLatin1Char('\n')),
                                        QMessageBox::Ok, this);
            box->setObjectName("exportProblem");
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
    });
    // m_export and the connection are set before the start, so even a very short export finds its
    // handler and its run.
    run->progressDialog->show();
    run->thread->start();
    return true;
}

void MainWindow::stopExport()
{
    if (!m_export)
        return;
    m_export->thread->requestStop();
    // The worker waits on this thread for its progress calls: keep serving them.
    while (!m_export->thread->wait(20))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    finishExport();
}

void MainWindow::finishExport()
{
    // A call while the worker still runs changes nothing, so its objects are not pulled away from
    // under it.
    if (!m_export || !m_export->thread->isFinished())
        return;
    PackagerRun* run = m_export;
    // Cleared before the teardown, so a nested call finds no run and returns.
    m_export = nullptr;
    // The finished signal is sent shortly before the thread really ends; the wait covers that gap,
    // as a thread object must not be destroyed while running.
    run->thread->wait();
    run->thread.reset();
    run->downloader.reset();
    run->progress = nullptr;
    run->progressDialog.reset();
    delete run;
}

bool MainWindow::exportRunning() const
{
    // Stays true after the worker has ended until finishExport has cleared the pointer.
    return m_export != nullptr;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    stopExport();
    // A document still being read is not shown in a closed window.
    dropDocumentRead();
    QMainWindow::closeEvent(event);
}
