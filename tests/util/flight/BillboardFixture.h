#pragma once
// An 800 x 600 view looking straight down at the globe from 2000 km above
// (10 E, 45 N), without drawing; billboards go on its control canvas. The
// view is published as the 3D view of the registry-wide options for the
// test's duration.
#include "Billboard.h"

#include <gtest/gtest.h>
#include <osg/ref_ptr>
#include <osgDB/Options>
#include <osgViewer/View>

class BillboardFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Aims the camera down at (lon, lat) from 2000 km.
    void lookDownAt(double lon, double lat);
    // A globe position whose window point is (x, y) (y up), on the near side.
    osg::Vec3d lonLatAtWindow(double x, double y) const;
    // A throw-away panel used only for its conversions.
    quorvia::Billboard* probe() const { return probePanel.get(); }

    static const int W = 800, H = 600;
    osg::ref_ptr<osgViewer::View> view;
    osg::ref_ptr<osg::Group> scene;
    osg::ref_ptr<quorvia::Billboard> probePanel;
    osg::ref_ptr<osgDB::Options> savedOptions;
    osg::Vec3d centre;
};
