/*
 * Reacts to each added terrain tile with a status bar message and a call to the manipulator's
 * handleTileAdded(). Tiles may arrive on any thread: on the GUI thread both steps run directly,
 * otherwise each is queued there with what it needs to outlive this call.
 */
#include "ManipTerrainCallback.h"
#include "ThreadHandOff.h"

#include "PluginData.h"
#include "ZRManip.h"
#include "ZRStringUtil.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QThread>
#include <cmath>
#include <cstdio>

ManipTerrainCallback::ManipTerrainCallback(ZRManip* manip) : _manip(manip) {}

QString ManipTerrainCallback::statusText(unsigned lod)
{
    // Halves with each level: level 0 gives 78131.25 and level 10 gives 76.30.
    const double precision = 0.703125 / std::pow(2.0, static_cast<double>(lod)) * 111120.0;
    char number[64];
    std::snprintf(number, sizeof(number), "%0.2lf", precision);
    return ZRStringUtil::getBarTranslate("Level:") + QString::number(lod) +
           ZRStringUtil::getBarTranslate(",Precision:") + QString::fromLatin1(number) +
           ZRStringUtil::getBarTranslate("m");
}

void ManipTerrainCallback::onTileAdded(const osgEarth::TileKey& key, osg::Node* tile,
                                       osgEarth::TerrainCallbackContext& context)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to hand over to, so the work is done in
    // place.
    const bool onGuiThread = !app || QThread::currentThread() == app->thread();

    if (QMainWindow* window = PluginData::get<QMainWindow>(PluginData::MainWindow)) {
        const QString text = statusText(key.getLOD());
        if (onGuiThread) {
            window->statusBar()->showMessage(text);
        } else {
            // The window may be destroyed before the queued call runs; the pointer is then null
            // and the message is dropped.
            QPointer<QMainWindow> target(window);
            ThreadHandOff::invoke(
                window,
                [target, text] {
                    if (target) {
                        target->statusBar()->showMessage(text);
                    }
                },
                Qt::QueuedConnection);
        }
    }

    osg::ref_ptr<ZRManip> manip;
    if (!_manip.lock(manip)) {
        return;
    }
    if (onGuiThread) {
        manip->handleTileAdded(key, tile, context);
        return;
    }
    // The camera state belongs to the GUI thread: hand the tile over to it.
    osg::observer_ptr<ZRManip> weak(manip.get());
    // These references keep tile and terrain alive until the queued call has run. The context is
    // only borrowed for this call, so the lambda builds a new one from the terrain. The
    // manipulator is held weakly instead: if it is gone by then, the tile is dropped.
    osg::ref_ptr<osg::Node> node(tile);
    osg::ref_ptr<osgEarth::Terrain> terrain(context.getTerrain());
    ThreadHandOff::invoke(
        app,
        [weak, key, node, terrain] {
            osg::ref_ptr<ZRManip> m;
            if (weak.lock(m)) {
                osgEarth::TerrainCallbackContext ctx(terrain.get());
                m->handleTileAdded(key, node.get(), ctx);
            }
        },
        Qt::QueuedConnection);
}
