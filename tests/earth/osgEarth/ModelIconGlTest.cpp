// A simple model's style icon is drawn at its pixel size while the camera
// is within the icon's range, and not nearer than it.
#include "OffscreenViewer.h"
#include "TerrainFixtures.h"

#include <osgEarth/MapNode>
#include <osgEarth/ModelLayer>
#include <osgEarth/SpatialReference>

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osgDB/WriteFile>

#include <QTemporaryDir>

#include <algorithm>

using namespace osgEarth;

namespace {

const int W = 160, H = 120;

osg::Vec3d ecef(double lon, double lat, double h)
{
    osg::Vec3d w;
    GeoPoint(SpatialReference::create("wgs84"), lon, lat, h, ALTMODE_ABSOLUTE).toWorld(w);
    return w;
}

int redPixels(const gl_test::OffscreenViewer& view, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const osg::Vec3 c = view.rgb(x, y);
            n += c.x() > 0.8f && c.y() < 0.2f && c.z() < 0.2f ? 1 : 0;
        }
    return n;
}

} // namespace

TEST(ModelIconGl, IconShownWithinItsRange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A small green box and a red 16 x 16 icon.
    osg::ref_ptr<osg::ShapeDrawable> box = new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 50.0f));
    box->setColor(osg::Vec4(0, 1, 0, 1));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->addDrawable(box.get());
    geode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    const std::string model = dir.filePath("box.osgt").toStdString();
    ASSERT_TRUE(osgDB::writeNodeFile(*geode, model));
    osg::ref_ptr<osg::Image> icon = new osg::Image();
    icon->allocateImage(16, 16, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (int i = 0; i < 16 * 16; ++i) {
        unsigned char* p = icon->data() + 4 * i;
        p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
    }
    ASSERT_TRUE(osgDB::writeImageFile(*icon, dir.filePath("icon.png").toStdString()));

    Config conf("model");
    conf.add("name", "boxes");
    conf.add("driver", "simple");
    conf.add("url", "box.osgt");
    conf.add("geometry", "10 20 0,10.5 20 0");
    conf.add("max_range", "20000");
    conf.add("icon_min_range", "20000");
    conf.add("icon_max_range", "10000000");
    Config style("style", "icon:\"icon.png\";text-size:25;");
    style.add("type", "text/css");
    conf.add(style);
    conf.setReferrer(dir.filePath("doc.earth").toStdString());

    osg::ref_ptr<Map> map = terrain_test::makeMap(true);
    map->addLayer(Layer::create(ConfigOptions(conf)));
    osg::ref_ptr<MapNode> mapNode = new MapNode(map.get());
    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->addChild(mapNode.get());
    gl_test::OffscreenViewer view(root.get(), W, H, 1.0, 1.0e8, true);
    if (!view.ok)
        GTEST_SKIP() << "no OpenGL context";

    // From 100 km above the first model: both icons, each 16 pixels square.
    const osg::Vec3d ground = ecef(10.25, 20.0, 0.0);
    view.lookAt(ecef(10.25, 20.0, 100000.0), ground, osg::Vec3d(0, 0, 1));
    view.settle();
    const int far = redPixels(view, 0, 0, W, H);
    EXPECT_NEAR(far, 2 * 16 * 16, 2 * 16 * 3) << "two icons";

    // From 5 km above the first one: nearer than the icon range, no icon.
    view.lookAt(ecef(10.0, 20.0, 5000.0), ecef(10.0, 20.0, 0.0), osg::Vec3d(0, 0, 1));
    view.settle();
    EXPECT_EQ(redPixels(view, 0, 0, W, H), 0);
    // The model itself is drawn there instead.
    const osg::Vec3 centre = view.rgb(W / 2, H / 2);
    EXPECT_TRUE(centre.y() > 0.8f && centre.x() < 0.2f) << centre.x() << " " << centre.y() << " " << centre.z();
}
