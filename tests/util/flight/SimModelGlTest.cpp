// A mesh model drawn for real (Xvfb, Mesa): a child mesh posed by a control
// value appears where its transform puts it, under its parent.
#include "../../earth/OffscreenViewer.h"
#include "SimModel.h"

#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <osg/StateSet>

namespace {

// Appends little-endian values to a file.
struct Writer
{
    FILE* f;
    template <class T>
    void put(T v)
    {
        std::fwrite(&v, sizeof(T), 1, f);
    }
    void name(const char* text)
    {
        char field[32] = {};
        std::snprintf(field, sizeof(field), "%s", text);
        std::fwrite(field, 1, 32, f);
    }
    // A mesh in local vertex space at a frame origin, with one triangle of
    // the given vertices (none when empty).
    void mesh(const char* meshName, osg::Vec3f origin, int32_t parent, std::vector<int32_t> children,
              int32_t translateXSlot, std::vector<osg::Vec3f> triangle)
    {
        name(meshName);
        const float frame[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, origin.x(), origin.y(), origin.z()};
        std::fwrite(frame, sizeof(float), 12, f);
        for (int i = 0; i < 6; ++i) {
            put(0.f);
        }
        int32_t map[10] = {1, translateXSlot, -1, -1, -1, -1, -1, -1, -1, -1};
        std::fwrite(map, sizeof(int32_t), 10, f);
        for (int i = 0; i < 10; ++i) {
            put(int32_t(-1));
        }
        put(parent);
        put(int32_t(children.size()));
        for (int32_t c : children) {
            put(c);
        }
        put(uint16_t(triangle.size()));
        for (const osg::Vec3f& v : triangle) {
            const float data[8] = {v.x(), v.y(), v.z(), 0, 0, 1, 0, 0};
            std::fwrite(data, sizeof(float), 8, f);
        }
        put(int32_t(triangle.empty() ? 0 : 1));
        if (!triangle.empty()) {
            put(int32_t(-1)); // no material: untextured
            put(uint16_t(1));
            for (uint16_t i : {0, 1, 2}) {
                put(i);
            }
        }
    }
};

} // namespace

TEST(SimModelGl, APosedChildIsDrawnWhereItsTransformSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    FILE* f = std::fopen((folder + "arm.m3d").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    Writer w{f};
    w.put(int32_t(0)); // no materials
    w.put(int32_t(2));
    w.mesh("base", osg::Vec3f(0, 0, 0), -1, {1}, -1, {});
    // The arm: a triangle around its own origin, 10 units right of the base,
    // moved along x by control value 0.
    w.mesh("arm", osg::Vec3f(10, 0, 0), 0, {}, 0, {{-3, -3, 0}, {3, -3, 0}, {0, 3, 0}});
    std::fclose(f);

    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
    double controls[1] = {-20.0};
    SimModel model;
    float box[6];
    model.create(const_cast<char*>(folder.c_str()), const_cast<char*>("arm.m3d"), root, box, controls,
                 int(std::size(controls)));
    ASSERT_EQ(model.loaded, 1);

    gl_test::OffscreenViewer view(root.get(), 200, 100, 1.0, 1000.0, false);
    if (!view.ok) {
        GTEST_SKIP() << "no OpenGL context";
    }
    // x from -50 to 50 over 200 pixels: 2 pixels a unit, looking down -z.
    osg::Camera* camera = nullptr;
    struct Access : gl_test::OffscreenViewer
    {
        using gl_test::OffscreenViewer::viewer;
    };
    camera = static_cast<Access&>(view).viewer().getCamera();
    camera->setProjectionMatrixAsOrtho(-50, 50, -25, 25, 1, 1000);
    view.lookAt(osg::Vec3d(0, 0, 100), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
    const auto pixelOf = [](double x, double y) { return osg::Vec2i(int((x + 50) * 2), int((y + 25) * 2)); };
    const auto lit = [&view](osg::Vec2i p) { return view.rgb(p.x(), p.y()).length() > 1.0f; };

    view.frame();
    // At x = 10 - 20 = -10: drawn there, not at its rest place.
    EXPECT_TRUE(lit(pixelOf(-10, 0)));
    EXPECT_FALSE(lit(pixelOf(10, 0)));

    controls[0] = 15.0;
    model.render(box, 0);
    view.frame();
    EXPECT_TRUE(lit(pixelOf(25, 0)));
    EXPECT_FALSE(lit(pixelOf(-10, 0)));
}
