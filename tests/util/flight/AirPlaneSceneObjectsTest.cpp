// An aircraft with its information billboard and ribbon trail: both follow
// the pose records and leave with the aircraft.
#include "AirPlane.h"
#include "FlightFixture.h"

#include <gtest/gtest.h>
#include <osgDB/Registry>
#include <osgEarth/GeoPoint>
#include <osgEarthUtil/Controls>
#include <osgUtil/UpdateVisitor>

using quorvia::AirPlane;

// Fixture with a globe scene, a camera 200 km above (116, 40) and a view published in the
// registry-wide options, where the billboard callback finds it. Nothing here runs a viewer loop:
// update() performs just the update traversal, so a test has to deliver events to the handlers
// itself.
class AirPlaneSceneObjectsTest : public FlightFixture
{
protected:
    void SetUp() override
    {
        FlightFixture::SetUp();
        makeGlobe();
        scene = new osg::Group;
        scene->addChild(mapNode.get());
        view = new osgViewer::View;
        view->setSceneData(scene.get());
        view->getCamera()->setViewport(0, 0, 800, 600);
        view->getCamera()->setProjectionMatrixAsPerspective(30.0, 800.0 / 600.0, 10.0, 1.0e8);
        view->getCamera()->setViewMatrixAsLookAt(worldOf(116.0, 40.0, 200000.0), worldOf(116.0, 40.0, 0.0),
                                                 osg::Vec3d(0, 0, 1));
        // Held by a ref_ptr, since setOptions() below may drop the registry's own reference to
        // these options.
        saved = osgDB::Registry::instance()->getOptions();
        osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
        options->setPluginData("osgViewer::View", view.get());
        osgDB::Registry::instance()->setOptions(options.get());
        models << writeModel();
    }
    void TearDown() override
    {
        // The plugin data holds a plain pointer to the view, without a reference. The former
        // options therefore go back before the fixture, and the view with it, is destroyed.
        osgDB::Registry::instance()->setOptions(saved.get());
        FlightFixture::TearDown();
    }
    void update()
    {
        osgUtil::UpdateVisitor uv;
        // Counted up before use, so that each traversal has its own frame number, beginning with
        // 1.
        uv.setTraversalNumber(++frameNumber);
        scene->accept(uv);
    }
    osg::Vec3d worldOf(double lon, double lat, double alt) const
    {
        // Absolute mode takes alt as given, so no terrain height enters the expected positions.
        osgEarth::GeoPoint p(mapNode->getMapSRS(), lon, lat, alt, osgEarth::ALTMODE_ABSOLUTE);
        osg::Vec3d w;
        p.toWorld(w);
        return w;
    }

    osg::ref_ptr<osg::Group> scene;
    osg::ref_ptr<osgViewer::View> view;
    osg::ref_ptr<osgDB::Options> saved;
    QStringList models;
    unsigned frameNumber = 0;
};

TEST_F(AirPlaneSceneObjectsTest, BillboardAndRibbonFollowTheAircraft)
{
    // This reference keeps the aircraft alive after clear(), because the ribbon is still asked for
    // then.
    osg::ref_ptr<AirPlane> plane =
        new AirPlane("other", 0, models, group.get(), view.get(), flightPose(116.0, 40.0, 500.0), true, true);
    quorvia::BillboardCallback* callback = plane->getBillboardCallback();
    ASSERT_NE(callback, nullptr);
    // The billboard is driven by the model's update callback, so it advances when an update
    // traversal reaches the model.
    EXPECT_EQ(plane->getModel()->getUpdateCallback(), callback);
    ASSERT_NE(plane->getRibbon(), nullptr);
    EXPECT_TRUE(group->containsNode(plane->getRibbon()));

    // Without a canvas the first frame asks for one in the next event
    // traversal (the update traversal walks the scene root it would join).
    update();
    EXPECT_EQ(callback->getBillboard(), nullptr);
    ASSERT_EQ(osgEarth::Util::Controls::ControlCanvas::get(view.get()), nullptr);
    osg::ref_ptr<osgGA::GUIEventAdapter> frame = new osgGA::GUIEventAdapter;
    frame->setEventType(osgGA::GUIEventAdapter::FRAME);
    // A copy, because handling the frame event adds handlers to the view; the loop should visit
    // just those present before.
    const auto handlersBefore = view->getEventHandlers();
    for (auto& h : handlersBefore) {
        if (auto* gui = dynamic_cast<osgGA::GUIEventHandler*>(h.get())) {
            gui->handle(*frame, *view);
        }
    }
    ASSERT_NE(osgEarth::Util::Controls::ControlCanvas::get(view.get()), nullptr);
    update();
    quorvia::Billboard* b = callback->getBillboard();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(view->getEventHandlers().size(), 2u); // the canvas's and the drag handler
    ASSERT_EQ(b->getLabelNumber(), 4);
    EXPECT_EQ(b->getLabel(0)->text(), "机型：plane");
    EXPECT_EQ(b->getLabel(1)->text(), "other");
    EXPECT_EQ(b->getPanelWidth(), 200);
    EXPECT_EQ(b->getRowHeight(), 30);
    EXPECT_NE(b->getSubBillboard(2), nullptr);
    EXPECT_NE(b->getSubBillboard(3), nullptr);

    plane->recvData(flightPose(116.01, 40.0, 600.0));
    update();
    EXPECT_EQ(callback->getAnchor(), osg::Vec3d(116.01, 40.0, 600.0));
    // 0.01 degrees of longitude at 40 N is about 111.32 km x 0.01 x cos 40 = 0.853 km, hence a
    // bound of 0.8 on a distance kept in kilometres.
    EXPECT_GT(b->getDistance(), 0.8);
    const osg::Vec3d ribbonAt = plane->getRibbon()->getRibbonTransform()->getMatrix().getTrans();
    EXPECT_LT((ribbonAt - worldOf(116.01, 40.0, 600.0)).length(), 1e-3);

    // Fetched before clear(), so the later check does not depend on what a cleared panel returns.
    auto* canvas = b->getCanvas();
    ASSERT_TRUE(canvas->containsNode(b));
    plane->clear();
    EXPECT_FALSE(canvas->containsNode(b));
    EXPECT_FALSE(group->containsNode(plane->getRibbon()));
    const auto& handlers = view->getEventHandlers();
    EXPECT_EQ(std::find(handlers.begin(), handlers.end(), callback->getEventHandler()), handlers.end());
}

TEST_F(AirPlaneSceneObjectsTest, WithoutTheFlagsNeither)
{
    osg::ref_ptr<AirPlane> plane =
        new AirPlane("other", 0, models, group.get(), view.get(), flightPose(116.0, 40.0, 500.0), false, false);
    EXPECT_EQ(plane->getBillboardCallback(), nullptr);
    EXPECT_EQ(plane->getRibbon(), nullptr);
    // The aircraft is the single child; a ribbon would have been added to the same group as a
    // second one.
    EXPECT_EQ(group->getNumChildren(), 1u);
    // Both steps must also cope with an aircraft that has neither billboard nor ribbon.
    update();
    plane->clear();
}
