// The host's screen capture action and the pick handler of the 3D view.
#include "HostPickHandler.h"
#include "MainWindow.h"
#include "ScreenCaptureCallback.h"
#include "TestSupport.h"
#include "ZRStringUtil.h"

#include <QAction>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <osg/Geode>
#include <osgEarth/MapNode>

TEST(MainWindowFlightObjects, CaptureActionAndPickHandlerAreInstalled)
{
    MainWindow window;
    window.setRendering(false);
    QAction* capture = window.findChild<QAction*>("actionScreenCapture");
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->text(), "Save screen capture...");

    const auto& handlers = window.view3d()->getEventHandlers();
    ASSERT_NE(window.pickHandler3d(), nullptr);
    EXPECT_NE(std::find(handlers.begin(), handlers.end(), window.pickHandler3d()), handlers.end());

    struct Case
    {
        const char* asked;
        const char* used;
    };
    const Case cases[] = {{"/tmp/a.png", "/tmp/a.png"},
                          {"/tmp/b.JPG", "/tmp/b.JPG"},
                          {"/tmp/c.jpeg", "/tmp/c.jpeg"},
                          {"/tmp/d", "/tmp/d.png"},
                          {"/tmp/e.bmp", "/tmp/e.bmp.png"}};
    for (const Case& c : cases) {
        EXPECT_EQ(window.saveScreenCapture(c.asked), QString(c.used));
        EXPECT_NE(dynamic_cast<ScreenCaptureCallback*>(window.view3d()->getCamera()->getFinalDrawCallback()), nullptr);
    }
    window.view3d()->getCamera()->setFinalDrawCallback(nullptr);
}

TEST(MainWindowFlightObjects, PicksShowInTheStatusBar)
{
    QStatusBar bar;
    osg::ref_ptr<osgEarth::MapNode> mapNode = new osgEarth::MapNode(new osgEarth::Map());
    osg::ref_ptr<HostPickHandler> picks = new HostPickHandler(&bar, [&] { return mapNode.get(); });

    osgUtil::LineSegmentIntersector::Intersection hit;
    osg::Vec3d world;
    mapNode->getMapSRS()->transformToWorld(osg::Vec3d(116.5, 39.25, 120.0), world);
    hit.localIntersectionPoint = world;
    picks->onCtrlPick(hit);
    EXPECT_EQ(bar.currentMessage(), ZRStringUtil::getMainTranslate("Longtitude:") + "116.500000  " +
                                        ZRStringUtil::getMainTranslate("Latitude:") + "39.250000  " +
                                        ZRStringUtil::getMainTranslate("Altitude:") + "120.00");

    picks->onEscape();
    EXPECT_TRUE(bar.currentMessage().isEmpty());

    osg::ref_ptr<osg::Group> named = new osg::Group;
    named->setName("runway");
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    hit.nodePath = {named.get(), geode.get()};
    picks->onAltPick(hit);
    EXPECT_EQ(bar.currentMessage(), "runway");

    // Without a map node a Ctrl pick shows nothing.
    osg::ref_ptr<HostPickHandler> noMap = new HostPickHandler(&bar, [] { return nullptr; });
    bar.clearMessage();
    noMap->onCtrlPick(hit);
    EXPECT_TRUE(bar.currentMessage().isEmpty());
}
