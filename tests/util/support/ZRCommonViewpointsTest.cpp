// Flying both views, place marks, and finding and switching named nodes.
#include "NavigationFixture.h"
#include "ZRCommon.h"

#include <gtest/gtest.h>
#include <osgDB/Registry>
#include <osgEarth/Config>
#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/PlaceNode>

using namespace nav_test;
using osgEarth::Units;

namespace {

// Both views are linked over a terrain that reports a height of 321 m at every coordinate. A
// target placed on the surface can be told by that number.
class BothViews : public LinkedViewsTest
{
protected:
    void SetUp() override
    {
        link([](double, double) { return 321.0f; }, {{30.0, 40.0}});
    }
};

} // namespace

TEST_F(BothViews, SetViewpointFliesBothViewsToTheirTargets)
{
    // The first vector is longitude, latitude and height, the second heading, pitch and range. The
    // height of 999 is there to be ignored: the focal point must end up at the terrain's 321.
    ZRCommon::setViewpoint(osg::Vec3d(30, 40, 999), osg::Vec3d(10, -45, 5000));
    ASSERT_TRUE(m3->isSettingViewpoint());
    const osgEarth::Viewpoint& end3 = m3->_flightEnd.get();
    EXPECT_NEAR(end3.focalPoint()->x(), 30.0, 1e-9);
    EXPECT_NEAR(end3.focalPoint()->z(), 321.0, 0.1); // put on the surface
    EXPECT_NEAR(end3.heading()->as(Units::DEGREES), 10.0, 1e-9);
    EXPECT_NEAR(end3.pitch()->as(Units::DEGREES), -45.0, 1e-9);
    EXPECT_NEAR(end3.range()->as(Units::METERS), 5000.0, 1e-9);
    EXPECT_NEAR(m3->_flightDuration.as(Units::SECONDS), 2.0, 1e-12);

    ASSERT_TRUE(m2->isSettingViewpoint());
    const osgEarth::Viewpoint& end2 = m2->_flightEnd.get();
    osg::Vec3d merc;
    // The flat view works in the map's own reference system, so its expected focal point is the
    // same place transformed from degrees.
    osgEarth::SpatialReference::create("wgs84")->transform(osg::Vec3d(30, 40, 0), s2.map->getSRS(), merc);
    EXPECT_NEAR(end2.focalPoint()->x(), merc.x(), 1e-3);
    EXPECT_NEAR(end2.focalPoint()->y(), merc.y(), 1e-3);
    EXPECT_DOUBLE_EQ(end2.focalPoint()->z(), 0.0);
    // The flat view ignores the given heading and pitch. It keeps north up and looks straight
    // down.
    EXPECT_DOUBLE_EQ(end2.heading()->as(Units::DEGREES), 0.0);
    EXPECT_DOUBLE_EQ(end2.pitch()->as(Units::DEGREES), -90.0);
    // The flat view's range is the other view's range plus 2000 m: 5000 + 2000 = 7000. The
    // document without a range in the next test gives 0 + 2000 in the same way.
    EXPECT_DOUBLE_EQ(end2.range()->as(Units::METERS), 7000.0);
    EXPECT_NEAR(m2->_flightDuration.as(Units::SECONDS), 2.0, 1e-12);
}

TEST_F(BothViews, ViewpointDocumentsAndPlaceMarks)
{
    // An empty document does nothing.
    ZRCommon::setViewpoint(osgEarth::Config());
    EXPECT_FALSE(m3->isSettingViewpoint());

    // A document without a range flies to range 0.
    osgEarth::Config doc("viewpoint");
    doc.set("long", "30");
    doc.set("lat", "40");
    doc.set("heading", "12");
    // Text that is no number counts as 0 and does not reject the document.
    doc.set("pitch", "bad");
    ZRCommon::setViewpoint(doc);
    ASSERT_TRUE(m3->isSettingViewpoint());
    EXPECT_DOUBLE_EQ(m3->_flightEnd->range()->as(Units::METERS), 0.0);
    EXPECT_DOUBLE_EQ(m3->_flightEnd->pitch()->as(Units::DEGREES), 0.0);
    EXPECT_DOUBLE_EQ(m2->_flightEnd->range()->as(Units::METERS), 2000.0);

    // One point: straight down from 10 km.
    ZRCommon::setViewpoint(osg::Vec3d(31, 41, 0));
    EXPECT_DOUBLE_EQ(m3->_flightEnd->range()->as(Units::METERS), 10000.0);
    EXPECT_DOUBLE_EQ(m3->_flightEnd->pitch()->as(Units::DEGREES), -90.0);

    // A place mark with an empty label says "Location"; without fly nothing moves.
    m3->setViewpoint(osgEarth::Viewpoint(0, 0, 0, 0, -60, 9000), 0.0);
    osg::ref_ptr<osgEarth::Annotation::PlaceNode> place =
        ZRCommon::setViewpoint(osg::Vec3d(30, 40, 0), "no/such/icon.png", QString(), false);
    ASSERT_TRUE(place.valid());
    EXPECT_EQ(place->getText(), "Location");
    // The mark is added below the map node whether or not the view flies to it, and a missing icon
    // file does not prevent that.
    EXPECT_TRUE(s3.mapNode->containsNode(place.get()));
    EXPECT_FALSE(m3->isSettingViewpoint());
    osg::ref_ptr<osgEarth::Annotation::PlaceNode> named =
        ZRCommon::setViewpoint(osg::Vec3d(30, 40, 0), "no/such/icon.png", "Here", true);
    EXPECT_EQ(named->getText(), "Here");
    EXPECT_TRUE(m3->isSettingViewpoint());
}

TEST(ZRCommonViewpoints, NothingHappensWithoutPublishedViews)
{
    // The views are found through the options of the global registry, so empty options stand for a
    // program without views. The reference keeps the old options alive while the registry holds
    // others, and they must be put back for the tests that follow.
    osg::ref_ptr<osgDB::Options> saved = osgDB::Registry::instance()->getOptions();
    osgDB::Registry::instance()->setOptions(new osgDB::Options);
    ZRCommon::setViewpoint(osg::Vec3d(1, 2, 3));
    EXPECT_EQ(ZRCommon::setViewpoint(osg::Vec3d(1, 2, 3), "icon.png", "x", true), nullptr);
    osgDB::Registry::instance()->setOptions(saved.get());
}

TEST(ZRCommonViewpoints, FindAndSwitchNamedNodes)
{
    // root: [node "x"], [group "x"], [group "a" { group "b" { "x"#1 }, "x"#2 }], [group "c" { "x"#3 }]
    osg::ref_ptr<osg::Group> root = new osg::Group;
    // Returns the node so that it can be named while it is created. The type comes back as
    // osg::Node, hence the casts for the groups.
    auto named = [](osg::Node* n, const char* name) {
        n->setName(name);
        return n;
    };
    osg::Node* leaf = named(new osg::Node, "x"); // not a group: skipped
    osg::Node* direct = named(new osg::Group, "x");
    auto* a = static_cast<osg::Group*>(named(new osg::Group, "a"));
    auto* b = static_cast<osg::Group*>(named(new osg::Group, "b"));
    osg::Node* x1 = named(new osg::Node, "x");
    osg::Node* x2 = named(new osg::Node, "x");
    auto* c = static_cast<osg::Group*>(named(new osg::Group, "c"));
    osg::Node* x3 = named(new osg::Node, "x");
    b->addChild(x1);
    a->addChild(b);
    a->addChild(x2);
    c->addChild(x3);
    // The order of the children matters, because the search takes the first match it meets.
    for (osg::Node* n : {leaf, direct, static_cast<osg::Node*>(a), static_cast<osg::Node*>(c)}) {
        root->addChild(n);
    }

    // The search goes depth first: it enters b and finds x1 before it reaches x2, although x2 lies
    // higher up in the tree.
    EXPECT_EQ(ZRCommon::findNodeInNode("x", a), x1);
    EXPECT_EQ(ZRCommon::findNodeInNode("a", root.get()), a);
    EXPECT_EQ(ZRCommon::findNodeInNode("none", root.get()), nullptr);
    EXPECT_EQ(ZRCommon::findNodeInNode("x", nullptr), nullptr);

    // Works through the root's children one by one. A child that is no group is skipped, a group
    // with the name is switched itself, and in other groups only the first match is switched. So
    // x1 and x3 change, while x2, which comes after x1 in the same group, keeps its mask.
    ZRCommon::setNodeIsVisible("x", root.get(), false);
    const struct
    {
        osg::Node* node;
        unsigned mask;
    } after[] = {{leaf, ~0u}, {direct, 0u}, {x1, 0u}, {x2, ~0u}, {x3, 0u}, {a, ~0u}};
    for (const auto& e : after) {
        EXPECT_EQ(e.node->getNodeMask(), e.mask) << e.node->getName();
    }
    ZRCommon::setNodeIsVisible("x", root.get(), true);
    // After being hidden and shown again, a node is reached only by traversals whose mask includes
    // the lowest bit. The initial mask is not restored.
    EXPECT_EQ(x1->getNodeMask(), 1u); // visible is 1, not all bits
    EXPECT_EQ(direct->getNodeMask(), 1u);
    ZRCommon::setNodeIsVisible("x", new osg::Group, true); // no children: nothing
}
