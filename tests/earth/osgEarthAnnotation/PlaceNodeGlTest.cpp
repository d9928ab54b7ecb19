// A place's icon on screen: drawn at the projected position of its point,
// following it when the camera moves; a hidden place draws nothing.

#include "OffscreenViewer.h"

#include <osgEarth/GeoPoint>
#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/AnnotationRegistry>
#include <osgEarthAnnotation/PlaceNode>

#include <gtest/gtest.h>

#include <cstring>

using namespace osgEarth;
using namespace osgEarth::Annotation;

namespace {

const int W = 200, H = 150;

class IconView : public gl_test::OffscreenViewer
{
public:
    explicit IconView(osg::Node* scene) : OffscreenViewer(scene, W, H, 1000.0, 1.0e8, false) {}

    void lookAt(const osg::Vec3d& eye, const osg::Vec3d& centre, const osg::Vec3d& up)
    {
        OffscreenViewer::lookAt(eye, centre, up);
        for (int i = 0; i < 3; ++i)
            viewer().frame();
    }

    // Window position of a world point.
    osg::Vec2 project(const osg::Vec3d& world) const
    {
        const osg::Camera* cam = viewer().getCamera();
        const osg::Vec3d w =
            world * cam->getViewMatrix() * cam->getProjectionMatrix() * cam->getViewport()->computeWindowMatrix();
        return osg::Vec2(float(w.x()), float(w.y()));
    }

    osg::Vec3 pixel(int x, int y) const { return rgb(x, y); }
};

osg::ref_ptr<osg::Image> solid(const osg::Vec4ub& colour)
{
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(16, 16, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            std::memcpy(image->data(x, y), colour.ptr(), 4);
    return image;
}

bool isRed(const osg::Vec3& c)
{
    return c.x() > 0.8f && c.y() < 0.2f && c.z() < 0.2f;
}

} // namespace

TEST(PlaceNodeGl, IconStaysAtTheProjectedPositionAndAHiddenPlaceDrawsNothing)
{
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    GeoPoint shownAt(wgs84, 10.0, 20.0, 0.0, ALTMODE_ABSOLUTE);
    GeoPoint hiddenAt(wgs84, 10.5, 20.0, 0.0, ALTMODE_ABSOLUTE);
    osg::ref_ptr<PlaceNode> shown = new PlaceNode(shownAt, "", Symbology::Style(), solid({255, 0, 0, 255}).get());
    osg::ref_ptr<PlaceNode> hidden = new PlaceNode(hiddenAt, "", Symbology::Style(), solid({255, 0, 0, 255}).get());
    hidden->setVisible(false);
    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->addChild(shown.get());
    root->addChild(hidden.get());

    IconView view(root.get());
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";

    osg::Vec3d target, hiddenWorld;
    ASSERT_TRUE(shownAt.toWorld(target));
    ASSERT_TRUE(hiddenAt.toWorld(hiddenWorld));
    const osg::Vec3d up(0, 0, 1);
    const osg::Vec3d out = target * (1.0 / target.length());

    // Straight above the point, then from one side with the point off centre.
    const std::pair<osg::Vec3d, osg::Vec3d> cameras[] = {
        {target + out * 300000.0, target},
        {target + out * 250000.0 + osg::Vec3d(0, 60000, 0), target + osg::Vec3d(0, 40000, 20000)},
    };
    for (const auto& [eye, centre] : cameras) {
        view.lookAt(eye, centre, up);
        const osg::Vec2 at = view.project(target);
        ASSERT_GT(at.x(), 10);
        ASSERT_LT(at.x(), W - 10);
        ASSERT_GT(at.y(), 10);
        ASSERT_LT(at.y(), H - 10);
        EXPECT_TRUE(isRed(view.pixel(int(at.x()), int(at.y())))) << at.x() << "," << at.y();
        // The icon is 16 pixels wide: 20 pixels away the background shows.
        EXPECT_FALSE(isRed(view.pixel(int(at.x()) + 20 < W ? int(at.x()) + 20 : int(at.x()) - 20, int(at.y()))));

        const osg::Vec2 h = view.project(hiddenWorld);
        if (h.x() >= 0 && h.x() < W && h.y() >= 0 && h.y() < H) {
            EXPECT_FALSE(isRed(view.pixel(int(h.x()), int(h.y()))));
        }
    }
}
