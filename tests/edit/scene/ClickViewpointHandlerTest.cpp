// A name of the annotation list flies the globe to the annotation's
// viewpoint and the published 2D view to the same place.
#include "ClickViewpointHandler.h"
#include "ZRManip.h"

#include <gtest/gtest.h>
#include <osgDB/Registry>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>
#include <osgViewer/Viewer>

namespace {

// Notes the viewpoint and duration of each request and does not call the base class, so no flight
// starts and the tests can read the arguments at once.
class RecordingManip : public ZRManip
{
public:
    void setViewpoint(const osgEarth::Viewpoint& vp, double duration) override { flights.push_back({vp, duration}); }
    std::vector<std::pair<osgEarth::Viewpoint, double>> flights;
};

// Publishes the 2D view through the options of the osgDB registry, which is where the handler gets
// it, and puts the earlier options back after each test.
class ClickViewpoint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = osgDB::Registry::instance()->getOptions();
        view2d = new osgViewer::Viewer;
        view2d->setCameraManipulator(manip2d.get(), false);
        osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
        // Plugin data is a bare void pointer. The cast to View matters because a Viewer and its
        // View base can have different addresses. The pointer owns nothing; the view2d member
        // keeps the view alive.
        options->setPluginData("osgViewer::View2d", static_cast<osgViewer::View*>(view2d.get()));
        osgDB::Registry::instance()->setOptions(options.get());
    }
    void TearDown() override { osgDB::Registry::instance()->setOptions(saved.get()); }

    osg::ref_ptr<osgDB::Options> saved;
    osg::ref_ptr<osgViewer::Viewer> view2d;
    osg::ref_ptr<RecordingManip> manip3d = new RecordingManip, manip2d = new RecordingManip;
};

TEST_F(ClickViewpoint, BothViewsFlyToTheAnnotationsPlace)
{
    ClickViewpointHandler handler(osgEarth::Viewpoint("mark", 105.0, 32.0, 0.0, 20.0, -45.0, 9000.0), manip3d.get());
    handler.onClick(nullptr);
    ASSERT_EQ(manip3d->flights.size(), 1u);
    EXPECT_NEAR(manip3d->flights[0].first.focalPoint()->x(), 105.0, 1e-9);
    EXPECT_DOUBLE_EQ(manip3d->flights[0].second, 2.0);

    ASSERT_EQ(manip2d->flights.size(), 1u);
    const osgEarth::Viewpoint& flat = manip2d->flights[0].first;
    ASSERT_TRUE(flat.focalPoint().isSet());
    ASSERT_NE(flat.focalPoint()->getSRS(), nullptr);
    EXPECT_TRUE(flat.focalPoint()->getSRS()->isSphericalMercator());
    // (105°, 32°) in spherical Mercator, looked at straight down.
    EXPECT_NEAR(flat.focalPoint()->x(), 11688546.53, 1.0);
    // With the radius 6378137 m, x is 6378137 × 105 × π / 180, and y is 6378137 × ln(tan(45° + 32°
    // / 2)).
    EXPECT_NEAR(flat.focalPoint()->y(), 3763310.63, 1.0);
    // The map does not copy the globe's camera: the range goes from 9000 to 11000 and the pitch
    // from -45 to -90.
    EXPECT_NEAR(flat.range()->as(osgEarth::Units::METERS), 11000.0, 1e-6);
    EXPECT_DOUBLE_EQ(flat.pitch()->as(osgEarth::Units::DEGREES), -90.0);
    EXPECT_DOUBLE_EQ(manip2d->flights[0].second, 2.0);
}

TEST_F(ClickViewpoint, AViewpointOnANodeLeavesTheMapWhereItIs)
{
    osgEarth::Viewpoint onNode;
    // Only a node is set and no focal point, so there is no position to project for the map.
    onNode.setNode(new osg::Group);
    ClickViewpointHandler(onNode, manip3d.get()).onClick(nullptr);
    EXPECT_EQ(manip3d->flights.size(), 1u);
    EXPECT_TRUE(manip2d->flights.empty());
}

} // namespace
