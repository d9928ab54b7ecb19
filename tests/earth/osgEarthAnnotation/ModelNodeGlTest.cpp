// A model with "model-scale: auto" keeps its size on screen whatever the
// camera's distance; a model without it shrinks as the camera backs away.

#include "FeatureLayerFixtures.h"
#include "OffscreenViewer.h"

#include <osgEarth/GeoPoint>
#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/ModelNode>

#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgDB/WriteFile>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace osgEarth;
using namespace osgEarth::Annotation;

namespace {

const int W = 200, H = 150;

class ModelView : public gl_test::OffscreenViewer
{
public:
    explicit ModelView(osg::Node* scene) : OffscreenViewer(scene, W, H, 10.0, 1.0e6, false) {}

    // Red pixels along the middle row, seen from straight above at a height.
    int redWidth(const osg::Vec3d& target, double height)
    {
        showFrom(target + target * (height / target.length()), target, osg::Vec3d(0, 0, 1));
        int n = 0;
        for (int x = 0; x < W; ++x) {
            const osg::Vec3 c = rgb(x, H / 2);
            n += (c.x() > 0.8f && c.y() < 0.2f && c.z() < 0.2f) ? 1 : 0;
        }
        return n;
    }
};

} // namespace

TEST(ModelNodeGl, AutoScaledModelKeepsItsScreenSize)
{
    // A flat red box 60 units wide, written as a model file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("box.osgt").toStdString();
    {
        osg::ref_ptr<osg::ShapeDrawable> box = new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 60.0f, 60.0f, 2.0f));
        box->setColor(osg::Vec4(1, 0, 0, 1));
        osg::ref_ptr<osg::Geode> geode = new osg::Geode();
        geode->addDrawable(box.get());
        ASSERT_TRUE(osgDB::writeNodeFile(*geode, path));
    }

    const GeoPoint at(SpatialReference::create("wgs84"), 10.0, 20.0, 0.0, ALTMODE_ABSOLUTE);
    osg::Vec3d target;
    ASSERT_TRUE(at.toWorld(target));
    auto widths = [&](const std::string& scaleCss) {
        osg::ref_ptr<ModelNode> node =
            new ModelNode(nullptr, feature_test::cssStyle("model: \"" + path + "\"; " + scaleCss));
        node->setPosition(at);
        EXPECT_NE(node->getModel(), nullptr);
        ModelView view(node.get());
        std::pair<int, int> out{-1, -1};
        if (view.ok)
            out = {view.redWidth(target, 1000.0), view.redWidth(target, 2000.0)};
        return out;
    };

    const auto fixed = widths("");
    if (fixed.first < 0)
        GTEST_SKIP() << "no OpenGL context";
    // From 1 km a pixel is about 3.6 m: 60 m are about 17 pixels.
    EXPECT_NEAR(fixed.first, 17, 4);
    EXPECT_NEAR(fixed.second, fixed.first / 2, 3);

    // Auto scaled, a unit is a pixel at both distances.
    const auto autoScaled = widths("model-scale: auto;");
    EXPECT_NEAR(autoScaled.first, 60, 3);
    EXPECT_NEAR(autoScaled.second, autoScaled.first, 2);

    // A plain scale sizes the model in metres.
    const auto doubled = widths("model-scale: 2;");
    EXPECT_NEAR(doubled.first, 2 * fixed.first, 4);
}
