// A custom particle system placed by the particle tool draws its particles
// above the clicked point, along the up axis of the point's frame.
#include "OffscreenViewer.h"
#include "ParticleDialog.h"
#include "osgApp.h"

#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <osgEarth/SpatialReference>

namespace {
class SimulatedViewer : public gl_test::OffscreenViewer
{
public:
    using OffscreenViewer::OffscreenViewer;
    void frameAt(double seconds) { viewer().frame(seconds); }
};

// Sum of the red channel over rows [y0, y1) of the read-back image.
double brightness(const SimulatedViewer& v, int width, int y0, int y1)
{
    double sum = 0.0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < width; ++x) {
            sum += v.rgb(x, y).x();
        }
    }
    return sum;
}
} // namespace

TEST(ParticleSystemGl, ParticlesRiseFromTheClickedPoint)
{
    // At the origin of the map and far from it: the system hangs under the
    // point's geo-transform, and its particles must not be moved by it twice.
    for (const double east : {0.0, 2.0e6}) {
        SCOPED_TRACE(east);
        const int size = 128;
        osgApp app; // no map node: the point's own frame places the system
        SimulatedViewer viewer(app._root.get(), size, size, 1.0, 1000.0, false);
        if (!viewer.ok) {
            GTEST_SKIP() << "no OpenGL context";
        }
        // The point is about 19 rows above the bottom, the view reaches 36 units up.
        viewer.lookAt(osg::Vec3d(east, -80, 15), osg::Vec3d(east, 0, 15), osg::Vec3d(0, 0, 1));
        viewer.frameAt(0.0);
        EXPECT_DOUBLE_EQ(brightness(viewer, size, 0, size), 0.0);

        ParticleDialog dialog(nullptr);
        dialog.initParticleDialog(&app);
        dialog.findChild<QTabWidget*>("particleTabWidget")->setCurrentIndex(1);
        dialog.findChild<QLineEdit*>("textureFileNameEditSys")->clear(); // plain quads
        dialog.mapClick(osgEarth::GeoPoint(osgEarth::SpatialReference::get("spherical-mercator"), east, 0, 0,
                                           osgEarth::ALTMODE_ABSOLUTE));
        ASSERT_EQ(dialog.getSystemCount(), 1);
        for (int i = 1; i <= 40; ++i) {
            viewer.frameAt(i * 0.05);
        }
        const double above = brightness(viewer, size, size / 2, size); // 15 to 36 units up
        const double below = brightness(viewer, size, 0, 8);           // under the point
        EXPECT_GT(above, 50.0);
        EXPECT_DOUBLE_EQ(below, 0.0);
    }
}
