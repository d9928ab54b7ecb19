// Opening and closing documents again and again, two ways: a cycle makes the
// window, opens a document, draws until it settles and closes the window; or
// one window opens a document again each cycle (and is closed at the end).
// The documents alternate between the bundled map with 100 annotations and
// the bundled map with 51 image layers ("alternate", the default), or are
// the bundled map alone ("bundled"). Prints the resident size and the heap
// in use after each cycle, and the mean growth per cycle after the first
// three (between cycles of the same document, from the first of them after
// the third cycle to the last). For a heap profile run it under heaptrack
// with fewer cycles:
//   xvfb-run -a -s "-screen 0 1920x1080x24" heaptrack bin/bench_open_close 10 [window|reopen] [alternate|bundled]
#include "BenchDocuments.h"
#include "FrameScheduler.h"
#include "HostBenchSupport.h"
#include "MainWindow.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 50;
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    const bool reopen = argc > 2 && std::string(argv[2]) == "reopen";
    const bool alternate = !(argc > 3 && std::string(argv[3]) == "bundled");
    std::vector<QString> documents{bench::dataFolder() + "/demo_en_offline.earth"};
    if (alternate) {
        documents = {dir.filePath("annotations.earth"), dir.filePath("layers.earth")};
        if (!bench::writeBundledMapWith(documents[0], bench::annotationsXml(100)) ||
            !bench::writeImageLayersDocument(dir.path(), 51, documents[1])) {
            std::fprintf(stderr, "cannot write the documents in %s\n", qPrintable(dir.path()));
            return 1;
        }
    }
    std::printf("resident before the first window: %.1f MB\n", bench::residentMb());
    std::printf("%s, %s\n", reopen ? "one window opens a document each cycle" : "a new window each cycle",
                alternate ? "100 annotations and 51 image layers by turns" : "the bundled map");
    std::vector<double> resident;
    QElapsedTimer total;
    total.start();
    std::unique_ptr<MainWindow> kept;
    for (int c = 0; c < cycles; ++c) {
        bool settled = false;
        double seconds = 0.0;
        {
            std::unique_ptr<MainWindow> made;
            if (!reopen || !kept) {
                made = std::make_unique<MainWindow>();
                made->resize(1600, 960);
                made->show();
            }
            MainWindow& window = made ? *made : *kept;
            const QString& document = documents[c % documents.size()];
            // Opened as the Open command does: read on a worker, then shown.
            QElapsedTimer clock;
            clock.start();
            const bool ready = bench::spinUntil([&] { return window.viewsReady(); }, 20000);
            if (ready) {
                window.openDocumentInBackground(document);
            }
            if (!ready || !bench::spinUntil([&] { return !window.readingDocument(); }, 120000) ||
                window.documentPath() != document) {
                std::fprintf(stderr, "cycle %d: the host did not open %s (run under Xvfb)\n", c + 1,
                             qPrintable(document));
                return 1;
            }
            // Settled: no frame asked for during 300 ms (the annotations
            // attach in slices between frames).
            QElapsedTimer quiet;
            quiet.start();
            settled = bench::spinUntil(
                [&] {
                    if (window.frameScheduler()->needsFrame()) {
                        quiet.restart();
                    }
                    return quiet.elapsed() > 300;
                },
                120000);
            seconds = clock.nsecsElapsed() / 1e9 - 0.3;
            if (reopen) {
                if (made) {
                    kept = std::move(made);
                }
            } else {
                window.close();
            }
        }
        // Deferred deletions of the closed window run here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        malloc_trim(0);
        resident.push_back(bench::residentMb());
        // The heap in use, whatever malloc could not give back.
        const struct mallinfo2 heap = mallinfo2();
        std::printf("cycle %2d: resident %.1f MB, heap in use %.1f MB (%s %.1f s)\n", c + 1, resident.back(),
                    (heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0), settled ? "settled after" : "NOT settled after",
                    seconds);
        std::fflush(stdout);
    }
    kept.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    std::printf("after the last window closed: resident %.1f MB\n", bench::residentMb());
    const size_t last = resident.empty() ? 0 : resident.size() - 1, period = documents.size();
    size_t first = 3;
    while (first < last && (last - first) % period != 0) {
        ++first;
    }
    if (resident.size() > 4 && first < last) {
        const double growth = (resident[last] - resident[first]) / double(last - first);
        std::printf("growth after the first three cycles: %.2f MB a cycle (%d cycles, %.1f s)\n", growth, cycles,
                    total.nsecsElapsed() / 1e9);
    }
    return 0;
}
