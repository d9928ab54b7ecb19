// The frame loop of viewer programs draws until the viewer is done.
#include "OffscreenViewer.h"

#include <osgEarth/Metrics>

#include <gtest/gtest.h>

#include <osgGA/GUIEventHandler>

namespace {

class LoopView : public gl_test::OffscreenViewer
{
public:
    LoopView() : OffscreenViewer(new osg::Group(), 32, 32, 1.0, 10.0, false) {}
    osgViewer::Viewer& view() { return viewer(); }
};

// Counts frames and ends the loop after a number of them.
struct StopAfter : public osgGA::GUIEventHandler
{
    explicit StopAfter(int n) : limit(n) {}
    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override
    {
        if (ea.getEventType() == osgGA::GUIEventAdapter::FRAME && ++frames >= limit) {
            if (osgViewer::Viewer* v = dynamic_cast<osgViewer::Viewer*>(aa.asView()))
                v->setDone(true);
        }
        return false;
    }
    int limit;
    int frames = 0;
};

} // namespace

TEST(MetricsGl, RunDrawsUntilTheViewerIsDone)
{
    LoopView view;
    ASSERT_TRUE(view.ok);
    osg::ref_ptr<StopAfter> stop = new StopAfter(5);
    view.view().addEventHandler(stop.get());
    EXPECT_EQ(osgEarth::Util::Metrics::run(view.view()), 0);
    EXPECT_EQ(stop->frames, 5);
    EXPECT_TRUE(view.view().done());
}
