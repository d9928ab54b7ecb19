// Opening and closing the bundled map again and again, two ways: a cycle
// makes the window, opens the map, draws until the terrain settles and
// closes the window; or one window opens the map again each cycle (and is
// closed at the end). Prints the resident size after each cycle and the mean
// growth per cycle after the first three. For a heap profile run it under
// heaptrack with fewer cycles:
//   xvfb-run -a -s "-screen 0 1920x1080x24" heaptrack bin/bench_open_close 10 [window|reopen]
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
    const QString map = bench::dataFolder() + "/demo_en_offline.earth";
    std::printf("resident before the first window: %.1f MB\n", bench::residentMb());
    const bool reopen = argc > 2 && std::string(argv[2]) == "reopen";
    std::printf("%s\n", reopen ? "one window opens the map each cycle" : "a new window each cycle");
    std::vector<double> resident;
    QElapsedTimer total;
    total.start();
    std::unique_ptr<MainWindow> kept;
    for (int c = 0; c < cycles; ++c) {
        {
            std::unique_ptr<MainWindow> made;
            if (!reopen || !kept) {
                made = std::make_unique<MainWindow>();
                made->show();
            }
            MainWindow& window = made ? *made : *kept;
            if (!bench::spinUntil([&] { return window.viewsReady(); }, 20000) || !window.openDocument(map)) {
                std::fprintf(stderr, "cycle %d: the host did not open the bundled map (run under Xvfb)\n", c + 1);
                return 1;
            }
            bench::spinUntil([&] { return !window.frameScheduler()->needsFrame(); }, 60000);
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
        std::printf("cycle %2d: resident %.1f MB\n", c + 1, resident.back());
        std::fflush(stdout);
    }
    kept.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    std::printf("after the last window closed: resident %.1f MB\n", bench::residentMb());
    if (resident.size() > 4) {
        const double growth = (resident.back() - resident[2]) / double(resident.size() - 3);
        std::printf("growth after the first three cycles: %.2f MB a cycle (%d cycles, %.1f s)\n", growth, cycles,
                    total.nsecsElapsed() / 1e9);
    }
    return 0;
}
