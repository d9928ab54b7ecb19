// Surface-area measurement and one flattening run over a generated set of
// 100 model tiles of 2,000 triangles each (200,000 triangles), written as
// paged tiles with osgDB in a temporary folder; then the area tool on the
// bundled map following the mouse around polygons of 3 to 100 corners, each
// move rebuilding its draped outline and fill on the GUI thread: the longest
// stall of a 5 ms heartbeat while 20 moves are made from the event loop.
#include "AreaVisitor.h"
#include "FlattenProcess.h"
#include "HostBenchSupport.h"
#include "MeasureAreaTool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/PagedLOD>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>
#include <osgEarth/MapNode>
#include <osgViewer/View>

namespace {

// A 100 x 100 m tile of 40 x 25 cells (2,000 triangles) whose corner is (x0, y0).
osg::ref_ptr<osg::Geode> tile(float x0, float y0)
{
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    const int nx = 40, ny = 25;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const float x = x0 + 100.0f * i / nx, y = y0 + 100.0f * j / ny;
            const float dx = 100.0f / nx, dy = 100.0f / ny;
            for (const osg::Vec3& p : {osg::Vec3(x, y, 5), osg::Vec3(x + dx, y, 5), osg::Vec3(x + dx, y + dy, 5),
                                       osg::Vec3(x, y, 5), osg::Vec3(x + dx, y + dy, 5), osg::Vec3(x, y + dy, 5)}) {
                v->push_back(p);
            }
        }
    }
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setVertexArray(v.get());
    g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v->size())));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(g.get());
    return geode;
}

// The area tool with its clicks and moves at hand.
struct AreaTool : public MeasureAreaTool
{
    using MeasureAreaTool::commit;
    using MeasureAreaTool::follow;
    using MeasureAreaTool::MeasureAreaTool;
};

// The area tool around a circle of n corners (1 degree across at 110E 30N),
// the mouse moved 20 times past the last one.
bool followArea(osgEarth::MapNode* mapNode, osg::Group* root)
{
    osg::ref_ptr<AreaTool> tool = new AreaTool(root, mapNode);
    tool->setIsPath(true);
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    const osgEarth::SpatialReference* wgs = mapNode->getMapSRS()->getGeographicSRS();
    for (int n : {3, 10, 30, 100}) {
        tool->setIsPath(false);
        tool->setIsPath(true);
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * osg::PI * i / n;
            tool->commit(osgEarth::GeoPoint(wgs, 110 + std::cos(a), 30 + std::sin(a), 0), *view);
        }
        int moves = 0;
        QTimer mouse;
        QObject::connect(&mouse, &QTimer::timeout, [&] {
            tool->follow(osgEarth::GeoPoint(wgs, 111.2 + moves * 0.01, 30, 0), *view);
            ++moves;
        });
        bench::Heartbeat heartbeat;
        heartbeat.start();
        QElapsedTimer t;
        t.start();
        mouse.start(10);
        if (!bench::spinUntil([&] { return moves >= 20; }, 120000)) {
            return false;
        }
        mouse.stop();
        std::printf("area tool, %3d corners: 20 moves in %.1f ms, longest GUI stall %.1f ms\n", n,
                    t.nsecsElapsed() / 1e6, heartbeat.longestMs());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    osg::ref_ptr<osg::Group> tiles = new osg::Group;
    for (int ty = 0; ty < 10; ++ty) {
        for (int tx = 0; tx < 10; ++tx) {
            char name[64];
            std::snprintf(name, sizeof name, "Tile_+%03d_+%03d", tx, ty);
            osg::ref_ptr<osg::Geode> geometry = tile(tx * 100.0f, ty * 100.0f);
            osg::ref_ptr<osg::PagedLOD> content = new osg::PagedLOD;
            content->addChild(geometry.get(), 0, 1e7);
            osgDB::writeNodeFile(*content, folder + "/" + name + ".osgb");
            osg::ref_ptr<osg::PagedLOD> top = new osg::PagedLOD;
            top->setName(std::string(name) + ".osgb");
            top->setDatabasePath(folder + "/");
            top->addChild(geometry.get(), 0, 1e7);
            tiles->addChild(top.get());
        }
    }

    // The measurement: one visit per tessellated triangle of a 4-corner
    // polygon (2 triangles) over 250 x 250 m.
    QElapsedTimer t;
    t.start();
    double area = 0.0;
    const osg::Vec2d corners[2][3] = {{{100, 100}, {350, 100}, {350, 350}}, {{100, 100}, {350, 350}, {100, 350}}};
    for (const auto& tri : corners) {
        osg::ref_ptr<osg::Vec2dArray> boundary = new osg::Vec2dArray(tri, tri + 3);
        AreaVisitor visitor(boundary.get());
        tiles->accept(visitor);
        area += visitor.total();
    }
    const double measureMs = t.nsecsElapsed() / 1e6;
    std::printf("surface area: %.1f m2 over 200000 triangles in %.2f ms\n", area, measureMs);

    osg::ref_ptr<osg::Vec2Array> polygon = new osg::Vec2Array;
    for (const osg::Vec2& p : {osg::Vec2(100, 100), osg::Vec2(350, 100), osg::Vec2(350, 350), osg::Vec2(100, 350)}) {
        polygon->push_back(p);
    }
    t.restart();
    FlattenProcess worker;
    worker.doFlatten(nullptr, tiles.get(), QStringList(), polygon.get(), 10.0);
    std::printf("flattening: %d files written, %zu tiles changed in %.1f ms\n",
                static_cast<int>(worker.writtenFiles().size()), worker.results().size(), t.nsecsElapsed() / 1e6);

    osg::ref_ptr<osg::Node> map = osgDB::readNodeFile((bench::dataFolder() + "/demo_en_offline.earth").toStdString());
    osgEarth::MapNode* mapNode = osgEarth::MapNode::findMapNode(map.get());
    if (!mapNode) {
        std::fprintf(stderr, "the bundled map did not load\n");
        return 1;
    }
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(map.get());
    return followArea(mapNode, root.get()) ? 0 : 1;
}
