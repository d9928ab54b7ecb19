// Opening a map document of N annotations in the host window as the Open
// command does (read on a worker, then shown): the time until the document is
// in the views, the time until a frame of the opened document is drawn
// (a usable window), the time until every annotation is filed in the tree and
// built in the views and a frame shows them all, and the longest stall of the
// GUI thread on the way (a 5 ms heartbeat). The elements cycle through places with an icon, labels,
// polygons and lines, every third in a workgroup and every seventh hidden.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" bin/bench_annotations_open
#include "AnnotationProperty.h"
#include "BenchDocuments.h"
#include "FrameScheduler.h"
#include "HostBenchSupport.h"
#include "MainWindow.h"
#include "SceneWidget.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    MainWindow window;
    window.show();
    // The first document of a process also compiles the shaders and
    // fills the caches: the bundled map is opened and drawn first.
    if (!bench::openBundledMap(window))
        return 1;
    std::vector<int> sizes{100, 1000, 10000};
    if (argc > 1) {
        sizes = {std::atoi(argv[1])};
    }
    // When the last element is filed: the frames drawn until then.
    bool filled = false;
    unsigned framesFilled = 0;
    QObject::connect(window.sceneWidget()->getAnnotationProperty(), &AnnotationProperty::readingFinished, [&] {
        filled = true;
        framesFilled = window.frameScheduler()->framesRendered();
    });
    std::printf("%8s %10s %12s %12s %12s %10s\n", "N", "open ms", "usable ms", "all ms", "stall ms", "ms/1000");
    for (int n : sizes) {
        const QString path = dir.filePath(QString("annotations-%1.earth").arg(n));
        if (!bench::writeBundledMapWith(path, bench::annotationsXml(n))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        filled = false;
        bench::Heartbeat heartbeat;
        heartbeat.start();
        QElapsedTimer clock;
        double openMs = 0.0;
        bool opened = false;
        unsigned framesBefore = 0;
        QTimer::singleShot(0, [&] {
            clock.start();
            window.openDocumentInBackground(path);
        });
        // Frames drawn while the worker reads show the document before.
        const bool shown = bench::spinUntil(
            [&] {
                if (!opened && clock.isValid() && !window.readingDocument() && window.documentPath() == path) {
                    opened = true;
                    openMs = clock.nsecsElapsed() / 1e6;
                    framesBefore = window.frameScheduler()->framesRendered();
                }
                return opened;
            },
            600000);
        if (!shown) {
            std::fprintf(stderr, "N=%d: the document did not open\n", n);
            return 1;
        }
        const bool drawn =
            bench::spinUntil([&] { return window.frameScheduler()->framesRendered() > framesBefore; }, 600000);
        const double usableMs = clock.nsecsElapsed() / 1e6;
        if (!drawn) {
            std::fprintf(stderr, "N=%d: no frame after opening\n", n);
            return 1;
        }
        // Every annotation filed, then a frame that shows them all (the one
        // the last slice asked for may be drawn within the same wait).
        bench::spinUntil([&] { return filled; }, 600000);
        bench::spinUntil([&] { return window.frameScheduler()->framesRendered() > framesFilled; }, 600000);
        const double allMs = clock.nsecsElapsed() / 1e6;
        // A few more beats so that the first frame's own stall counts.
        bench::spinUntil([] { return false; }, 100);
        std::printf("%8d %10.1f %12.1f %12.1f %12.1f %10.1f\n", n, openMs, usableMs, allMs, heartbeat.longestMs(),
                    heartbeat.longestMs() * 1000.0 / n);
        std::fflush(stdout);
    }
    return 0;
}
