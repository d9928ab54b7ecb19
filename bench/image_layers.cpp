// A document of 51 image layers in the host window: the bundled Blue Marble
// and 50 GeoTIFFs of 1024 x 1024 pixels made here, tiling a 50 x 40 degree
// field about the home viewpoint. Measures, with the window's own frame
// scheduler drawing: opening until the terrain settles, then zooming in to
// 2,000 km until it settles again (the document opened as "Open" opens it,
// read on a worker); the GUI thread's longest stall (a 5 ms
// heartbeat: a frame is such a stall) and the resident size.
// "--layers N" takes N image layers in all (the Blue Marble and N - 1
// GeoTIFFs), 51 by default.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" bin/bench_image_layers [--layers N]
#include "BenchDocuments.h"
#include "FrameScheduler.h"
#include "HostBenchSupport.h"
#include "MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gdal_priv.h>
#include <osgEarth/SpatialReference>
#include <osgGA/CameraManipulator>

namespace {

struct Phase
{
    double settleMs;
    double stallMs;
    bool settled;
    unsigned frames; // drawn by the window's scheduler
    double cpuMs;    // of the whole process, every thread
};

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs the event loop until the scheduler needs no frame for 300 ms.
Phase settle(MainWindow& window, const std::function<void()>& start)
{
    bench::Heartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer clock;
    clock.start();
    const unsigned frames = window.frameScheduler()->framesRendered();
    const double cpu = processCpuMs();
    start();
    QElapsedTimer quiet;
    quiet.start();
    const bool settled = bench::spinUntil(
        [&] {
            if (window.frameScheduler()->needsFrame() || window.readingDocument()) {
                quiet.restart();
            }
            return quiet.elapsed() > 300;
        },
        300000);
    return {clock.nsecsElapsed() / 1e6 - 300.0, heartbeat.longestMs(), settled,
            window.frameScheduler()->framesRendered() - frames, processCpuMs() - cpu};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    GDALAllRegister();
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    int count = 51;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--layers") == 0) {
            count = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    const QString doc = dir.filePath("layers.earth");
    if (!bench::writeImageLayersDocument(dir.path(), count, doc)) {
        std::fprintf(stderr, "cannot write the layers' document in %s\n", qPrintable(dir.path()));
        return 1;
    }
    MainWindow window;
    window.resize(1600, 1000);
    window.show();
    if (!bench::viewsBecomeReady([&] { return window.viewsReady(); }))
        return 1;
    bench::spinUntil([] { return false; }, 200);
    const double before = bench::residentMb();
    // As "Open" does: read on a worker, then shown.
    const Phase open = settle(window, [&] { window.openDocumentInBackground(doc); });
    if (QFileInfo(window.documentPath()).canonicalFilePath() != QFileInfo(doc).canonicalFilePath()) {
        std::fprintf(stderr, "the document did not open\n");
        return 1;
    }
    const double afterOpen = bench::residentMb();
    std::printf("open %d image layers: settled %s after %.0f ms, longest GUI stall %.1f ms, resident %.0f -> %.0f MB, "
                "%u frames, CPU %.0f ms\n",
                count, open.settled ? "" : "NOT", open.settleMs, open.stallMs, before, afterOpen, open.frames,
                open.cpuMs);

    osgGA::CameraManipulator* manip = window.view3d()->getCameraManipulator();
    const osgEarth::SpatialReference* wgs84 = osgEarth::SpatialReference::create("wgs84");
    osg::Vec3d eye;
    wgs84->transformToWorld(osg::Vec3d(110.0, 30.0, 2.0e6), eye);
    const Phase zoom = settle(window, [&] {
        manip->setByMatrix(osg::Matrixd::inverse(osg::Matrixd::lookAt(eye, osg::Vec3d(), osg::Vec3d(osg::Z_AXIS))));
        window.view3d()->requestRedraw();
    });
    std::printf("zoom to 2,000 km: settled %s after %.0f ms, longest GUI stall %.1f ms, resident %.0f MB, %u frames, "
                "CPU %.0f ms\n",
                zoom.settled ? "" : "NOT", zoom.settleMs, zoom.stallMs, bench::residentMb(), zoom.frames, zoom.cpuMs);
    return 0;
}
