// Surface-area measurement and one flattening run over a generated set of
// 100 model tiles of 2,000 triangles each (200,000 triangles), written as
// paged tiles with osgDB in a temporary folder.
#include "AreaVisitor.h"
#include "FlattenProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/PagedLOD>
#include <osgDB/WriteFile>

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
    return 0;
}
