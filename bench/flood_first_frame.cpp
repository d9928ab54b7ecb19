// The flood tool in the host window on the bundled map: a region of about
// 50 x 50 km under the middle of the 3D view is handed to the tool as the
// region tool does; printed are the time the tool takes to sample it and lay
// the water, the time until the first frame with the water is drawn, and the
// longest stall of the GUI thread (a 5 ms heartbeat) from the click until
// three frames later. Three rounds: the first also compiles the water's
// shader program.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1920x1080x24" bin/bench_flood_first_frame
#include "FloodAnalysis.h"
#include "FrameScheduler.h"
#include "HostBenchSupport.h"
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <osgEarth/MapNode>
#include <osgEarth/Terrain>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    MainWindow window;
    window.show();
    if (!bench::openBundledMap(window))
        return 1;
    osgViewer::View* view = window.view3d();
    osgEarth::MapNode* mapNode = osgEarth::MapNode::findMapNode(view->getSceneData());
    QAction* action = window.findChild<QAction*>("actionFlood");
    if (!mapNode || !action) {
        std::fprintf(stderr, "no map or no flood tool\n");
        return 1;
    }
    action->trigger();
    auto* flood = window.findChild<FloodAnalysis*>();
    const osg::Viewport* vp = view->getCamera()->getViewport();
    osg::Vec3d world;
    osgEarth::GeoPoint centre;
    if (!flood || !vp ||
        !mapNode->getTerrain()->getWorldCoordsUnderMouse(view, vp->width() / 2, vp->height() / 2, world) ||
        !centre.fromWorld(mapNode->getMapSRS(), world)) {
        std::fprintf(stderr, "nothing under the middle of the view\n");
        return 1;
    }
    bench::spinUntil([&] { return !window.frameScheduler()->needsFrame(); }, 60000);
    std::printf("%6s %10s %14s %12s\n", "round", "tool ms", "first frame ms", "stall ms");
    for (int round = 1; round <= 3; ++round) {
        QList<osg::Vec3d> region;
        const double d = 0.25;
        for (const auto& c : {osg::Vec2d(-d, -d), osg::Vec2d(d, -d), osg::Vec2d(d, d), osg::Vec2d(-d, d)}) {
            region << osg::Vec3d(centre.x() + c.x(), centre.y() + c.y(), 0.0);
        }
        bench::Heartbeat heartbeat;
        heartbeat.start();
        QElapsedTimer clock;
        double toolMs = 0.0;
        unsigned before = 0;
        bool clicked = false;
        QTimer::singleShot(0, [&] {
            before = window.frameScheduler()->framesRendered();
            clock.start();
            flood->mapClick(region);
            toolMs = clock.nsecsElapsed() / 1e6;
            clicked = true;
        });
        bench::spinUntil([&] { return clicked && window.frameScheduler()->framesRendered() > before; }, 60000);
        const double firstMs = clock.nsecsElapsed() / 1e6;
        bench::spinUntil([&] { return window.frameScheduler()->framesRendered() > before + 3; }, 60000);
        std::printf("%6d %10.1f %14.1f %12.1f\n", round, toolMs, firstMs, heartbeat.longestMs());
        std::fflush(stdout);
        flood->removeWaterGeode();
        // Without the water nothing asks for frames: a pause lets the views settle.
        bench::spinUntil([] { return false; }, 500);
    }
    return 0;
}
