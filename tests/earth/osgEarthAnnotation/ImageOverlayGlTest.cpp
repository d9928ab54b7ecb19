// Image overlays on screen over a hill: draped, the image's colours lie on
// the terrain where its quarters are; faded by alpha; filtered by its
// magnification filter; undraped, its own grid stands on the hill.
#include <osgEarthAnnotation/ImageOverlay>

#include "HillFixture.h"

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Annotation;
using namespace hill_test;

namespace {

const double kHalf = 0.008; // half the overlay's side, in degrees

// Quarters: red lower left, green lower right, blue upper left, yellow upper right.
osg::ref_ptr<osg::Image> quarters()
{
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(2, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    const unsigned char colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 2; ++s)
            std::copy(colours[t * 2 + s], colours[t * 2 + s] + 4, image->data(s, t));
    return image;
}

osg::ref_ptr<ImageOverlay> overlayOver(MapNode* mapNode, const char* draped, const char* magFilter)
{
    Config c("imageoverlay");
    c.add("mag_filter", magFilter);
    c.add("draped", draped);
    c.add("geometry_resolution", "0.0005");
    c.add("geometry", "POLYGON((" + std::to_string(kLon - kHalf) + " " + std::to_string(kLat - kHalf) + "," +
                          std::to_string(kLon + kHalf) + " " + std::to_string(kLat - kHalf) + "," +
                          std::to_string(kLon + kHalf) + " " + std::to_string(kLat + kHalf) + "," +
                          std::to_string(kLon - kHalf) + " " + std::to_string(kLat + kHalf) + "))");
    osg::ref_ptr<ImageOverlay> overlay = new ImageOverlay(mapNode, c);
    overlay->setImage(quarters().get());
    return overlay;
}

// The point at (u, v) of the overlay.
osg::Vec2d at(double u, double v)
{
    return osg::Vec2d(kLon - kHalf + 2 * kHalf * u, kLat - kHalf + 2 * kHalf * v);
}

::testing::AssertionResult near(const osg::Vec3& c, const osg::Vec3& expected, float tol = 0.12f)
{
    if ((c - expected).length() <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << c.x() << " " << c.y() << " " << c.z() << ", expected "
                                         << expected.x() << " " << expected.y() << " " << expected.z();
}

const osg::Vec3 red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1), yellow(1, 1, 0), white(1, 1, 1);

} // namespace

TEST(ImageOverlayGl, DrapedAndUndrapedOverlaysShowTheImageOnTheHill)
{
    for (bool geocentric : {true, false}) {
        HillMap scene = makeHillMap(geocentric);
        HillView view(scene);
        if (!view.ok)
            GTEST_SKIP() << "no OpenGL context";
        view.lookAtHill(4500.0, 55.0);
        view.settle();

        for (const char* draped : {"true", "false"}) {
            SCOPED_TRACE(std::string(geocentric ? "globe" : "flat map") + ", draped " + draped);
            // Undraped, the grid takes the heights of the tiles loaded when it is built.
            osg::ref_ptr<ImageOverlay> overlay = overlayOver(scene.mapNode.get(), draped, "NEAREST");
            scene.mapNode->addChild(overlay.get());
            view.settle();

            struct Probe
            {
                double u, v;
                osg::Vec3 expected;
            } probes[] = {
                {0.25, 0.25, red}, {0.75, 0.25, green}, {0.3, 0.6, blue},   {0.7, 0.6, yellow},
                {0.45, 0.3, red},  {0.55, 0.3, green},  {-0.1, 0.3, white}, {1.2, 0.4, white},
            };
            for (const Probe& p : probes) {
                const osg::Vec2d ll = at(p.u, p.v);
                osg::Vec3 c;
                if (!view.colourOf(ll.x(), ll.y(), c)) {
                    ADD_FAILURE() << p.u << "," << p.v << " is off screen";
                    continue;
                }
                EXPECT_TRUE(near(c, p.expected)) << "at " << p.u << "," << p.v;
            }

            // Half transparent over the white terrain.
            overlay->setAlpha(0.5f);
            view.settle();
            osg::Vec3 c;
            ASSERT_TRUE(view.colourOf(at(0.25, 0.25).x(), at(0.25, 0.25).y(), c));
            EXPECT_TRUE(near(c, osg::Vec3(1, 0.5f, 0.5f))) << "faded red";
            scene.mapNode->removeChild(overlay.get());
        }
    }
}

TEST(ImageOverlayGl, MagnificationFilterTakesEffect)
{
    HillMap scene = makeHillMap(true);
    HillView view(scene);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";
    view.lookAtHill(4500.0, 55.0);
    view.settle();
    // Near the seam between the red and green quarters, nearest keeps red
    // while linear mixes in green.
    const osg::Vec2d seam = at(0.44, 0.25);
    osg::Vec3 nearest, linear;
    for (const char* filter : {"NEAREST", "LINEAR"}) {
        osg::ref_ptr<ImageOverlay> overlay = overlayOver(scene.mapNode.get(), "true", filter);
        scene.mapNode->addChild(overlay.get());
        view.settle();
        ASSERT_TRUE(view.colourOf(seam.x(), seam.y(), std::string(filter) == "NEAREST" ? nearest : linear));
        scene.mapNode->removeChild(overlay.get());
    }
    EXPECT_TRUE(near(nearest, red));
    EXPECT_GT(linear.y(), 0.2f) << "linear: " << linear.x() << " " << linear.y() << " " << linear.z();
    EXPECT_LT(linear.x(), 0.9f);
}
