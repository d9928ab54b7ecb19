/*
 * Builds viewpoints from a Config block, from six plain numbers and from a scene node, then checks
 * the fields, the Config written back and the text form. The first two tests share the complete
 * block made by document(); the others make their own input. A part that the input leaves out or
 * cannot give has to stay unset instead of reading as zero, except for the height, which becomes
 * 0.
 */
#include <osgEarth/Viewpoint>

#include <gtest/gtest.h>

#include <osg/Group>

using namespace osgEarth;

namespace {
Config document()
{
    Config conf("viewpoint");
    conf.add("name", "Beijing");
    conf.add("long", "116.3975");
    conf.add("lat", "39.9087");
    conf.add("height", "50");
    conf.add("heading", "30");
    conf.add("pitch", "-45");
    conf.add("range", "5000");
    conf.add("workgroup", "cities");
    return conf;
}
} // namespace

TEST(Viewpoint, ReadsTheDocumentBlock)
{
    const Viewpoint vp(document());
    ASSERT_TRUE(vp.isValid());
    EXPECT_EQ(vp.name().get(), "Beijing");
    ASSERT_TRUE(vp.focalPoint().isSet());
    EXPECT_DOUBLE_EQ(vp.focalPoint()->x(), 116.3975);
    EXPECT_DOUBLE_EQ(vp.focalPoint()->y(), 39.9087);
    EXPECT_DOUBLE_EQ(vp.focalPoint()->z(), 50);
    // The block names no reference, so its longitude and latitude are taken as geographic.
    EXPECT_TRUE(vp.focalPoint()->getSRS()->isGeographic());
    EXPECT_DOUBLE_EQ(vp.heading()->as(Units::DEGREES), 30);
    EXPECT_DOUBLE_EQ(vp.pitch()->as(Units::DEGREES), -45);
    EXPECT_DOUBLE_EQ(vp.range()->as(Units::METERS), 5000);
    EXPECT_FALSE(vp.positionOffset().isSet());
}

TEST(Viewpoint, ConfigRoundTrip)
{
    const Config written = Viewpoint(document()).getConfig();
    EXPECT_EQ(written.key(), "viewpoint");
    const char* keys[] = {"name", "long", "lat", "height", "heading", "pitch", "range", "srs"};
    const char* values[] = {"Beijing", "116.3975", "39.9087", "50", "30", "-45", "5000", "wgs84"};
    // Eight entries go in and eight come out, yet they differ: workgroup is dropped and srs is
    // added. The count has to be asserted before the loop, which indexes both arrays by child
    // position.
    ASSERT_EQ(written.children().size(), 8u);
    size_t i = 0;
    for (const Config& c : written.children()) {
        EXPECT_EQ(c.key(), keys[i]);
        EXPECT_EQ(c.value(), values[i]);
        ++i;
    }
    EXPECT_EQ(Viewpoint(written).getConfig(), written);

    Viewpoint offset(1, 2, 3, 4, 5, 6);
    offset.positionOffset() = osg::Vec3d(7, 8, 9);
    const Viewpoint back(offset.getConfig());
    ASSERT_TRUE(back.positionOffset().isSet());
    EXPECT_EQ(back.positionOffset().get(), osg::Vec3d(7, 8, 9));
}

TEST(Viewpoint, UnitsAndMissingParts)
{
    Config conf("viewpoint");
    conf.add("x", "1000");
    conf.add("y", "2000");
    conf.add("srs", "spherical-mercator");
    // Values may carry a unit: 1.5 rad is 1.5 * 180 / pi, about 85.94 degrees, and 2.5 km is 2500
    // m.
    conf.add("heading", "1.5rad");
    conf.add("range", "2.5km");
    // Text that is no number leaves the pitch unset.
    conf.add("pitch", "steep");
    const Viewpoint vp(conf);
    ASSERT_TRUE(vp.focalPoint().isSet());
    EXPECT_TRUE(vp.focalPoint()->getSRS()->isSphericalMercator());
    EXPECT_DOUBLE_EQ(vp.focalPoint()->z(), 0);
    EXPECT_NEAR(vp.heading()->as(Units::DEGREES), 85.94366926962348, 1e-9);
    EXPECT_DOUBLE_EQ(vp.range()->as(Units::METERS), 2500);
    EXPECT_FALSE(vp.pitch().isSet());
    EXPECT_EQ(vp.getConfig().value("x"), "1000");

    const Viewpoint empty{Config("viewpoint")};
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.focalPoint().isSet());
    EXPECT_FALSE(empty.range().isSet());
    EXPECT_TRUE(empty.getConfig().children().empty());
}

TEST(Viewpoint, SixNumbers)
{
    const Viewpoint vp(10, 20, 30, 40, -50, 6000);
    EXPECT_DOUBLE_EQ(vp.focalPoint()->x(), 10);
    EXPECT_DOUBLE_EQ(vp.focalPoint()->alt(), 30);
    EXPECT_TRUE(vp.focalPoint()->isAbsolute());
    EXPECT_DOUBLE_EQ(vp.heading()->getValue(), 40);
    EXPECT_DOUBLE_EQ(vp.pitch()->getValue(), -50);
    EXPECT_DOUBLE_EQ(vp.range()->getValue(), 6000);
    EXPECT_EQ(vp.toString(), "x=10, y=20, z=30, h=40deg, p=-50deg, d=6000m");
}

TEST(Viewpoint, NodeIsNamedEvenAfterItIsGone)
{
    Viewpoint vp;
    {
        osg::ref_ptr<osg::Node> node = new osg::Group;
        vp.setNode(node.get());
        EXPECT_EQ(vp.getNode(), node.get());
        EXPECT_TRUE(vp.isValid());
    }
    // The inner block released the last reference, so the viewpoint does not keep the node alive:
    // the pointer reads null, while the fact that a node was set remains until setNode(nullptr).
    EXPECT_TRUE(vp.nodeIsSet());
    EXPECT_EQ(vp.getNode(), nullptr);
    vp.setNode(nullptr);
    EXPECT_FALSE(vp.nodeIsSet());
}
