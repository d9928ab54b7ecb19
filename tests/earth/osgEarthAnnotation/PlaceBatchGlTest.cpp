// Places batched into one drawable: each icon drawn at its point and picked
// one by one by its place's id; a moved place is drawn and picked at its
// new point; a place taken out of the scene, hidden or deleted is neither
// drawn nor picked while the others stay; a place on the globe's far side
// is not drawn (unless drawn on top); leaving the batch, or a batch let
// go, draws the icon through the place again.

#include "OffscreenViewer.h"

#include <osgEarth/GeoPoint>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>
#include <osgEarthAnnotation/PlaceBatch>
#include <osgEarthAnnotation/PlaceNode>
#include <osgEarthUtil/RTTPicker>

#include <gtest/gtest.h>

#include <cstring>

using namespace osgEarth;
using namespace osgEarth::Annotation;
using osgEarth::Util::RTTPicker;

namespace {

const int W = 200, H = 150;

class BatchView : public gl_test::OffscreenViewer
{
public:
    explicit BatchView(osg::Node* scene) : OffscreenViewer(scene, W, H, 1000.0, 1.0e8, false) {}
    osgViewer::Viewer& view() { return viewer(); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    bool redAt(const osg::Vec2& p) const
    {
        const osg::Vec3 c = rgb(int(p.x()), int(p.y()));
        return c.x() > 0.8f && c.y() < 0.2f && c.z() < 0.2f;
    }
};

struct Result : public Picker::Callback
{
    ObjectID id = 0;
    int answers = 0;
    void onHit(ObjectID i) override
    {
        id = i;
        ++answers;
    }
    void onMiss() override
    {
        id = 0;
        ++answers;
    }
};

osg::ref_ptr<osg::Image> red()
{
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(8, 8, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    const unsigned char colour[4] = {255, 0, 0, 255};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            std::memcpy(image->data(x, y), colour, 4);
    return image;
}

GeoPoint at(double lon, double lat)
{
    return GeoPoint(SpatialReference::create("wgs84"), lon, lat, 0.0, ALTMODE_ABSOLUTE);
}

osg::Vec3d world(const GeoPoint& p)
{
    osg::Vec3d w;
    p.toWorld(w);
    return w;
}

// Three batched places a few degrees apart, seen from above the middle one.
class PlaceBatchGl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        osg::ref_ptr<osg::Image> icon = red();
        batch = new PlaceBatch(icon.get());
        root = new osg::Group();
        for (int i = 0; i < 3; ++i) {
            places[i] = new PlaceNode(at(8.0 + 2.0 * i, 20.0), "", Symbology::Style(), icon.get());
            places[i]->setBatch(batch.get());
            root->addChild(places[i].get());
        }
        root->addChild(batch.get());
        view.reset(new BatchView(root.get()));
        ASSERT_TRUE(view->ok);
        const osg::Vec3d centre = world(at(10.0, 20.0));
        view->lookAt(centre + centre * (1500000.0 / centre.length()), centre, osg::Vec3d(0, 0, 1));
        view->frames(3);
        picker = new RTTPicker();
        view->view().addEventHandler(picker.get());
    }

    osg::Vec2 screenOf(int i) const { return view->project(world(places[i]->getPosition())); }

    ObjectID pickAt(const osg::Vec2& p)
    {
        osg::ref_ptr<Result> result = new Result();
        picker->pick(&view->view(), p.x(), p.y(), result.get());
        view->frames(4);
        EXPECT_EQ(result->answers, 1);
        return result->id;
    }

    osg::ref_ptr<PlaceBatch> batch;
    osg::ref_ptr<osg::Group> root;
    osg::ref_ptr<PlaceNode> places[3];
    std::unique_ptr<BatchView> view;
    osg::ref_ptr<RTTPicker> picker;
};

} // namespace

TEST_F(PlaceBatchGl, EachIconIsDrawnAndPickedAsItsOwnPlace)
{
    EXPECT_EQ(batch->getNumDrawn(), 3u);
    for (int i = 0; i < 3; ++i) {
        const osg::Vec2 p = screenOf(i);
        EXPECT_TRUE(view->redAt(p)) << "place " << i;
        EXPECT_EQ(pickAt(p), places[i]->getObjectID()) << "place " << i;
    }
    // Between two icons: nothing.
    const osg::Vec2 between = (screenOf(0) + screenOf(1)) * 0.5f;
    EXPECT_FALSE(view->redAt(between));
    EXPECT_EQ(pickAt(between), 0u);
}

TEST_F(PlaceBatchGl, AMovedPlaceIsDrawnAndPickedAtItsNewPoint)
{
    const osg::Vec2 before = screenOf(1);
    places[1]->setPosition(at(10.0, 22.0));
    view->frames(2);
    const osg::Vec2 after = screenOf(1);
    ASSERT_GT((after - before).length(), 20.0f);
    EXPECT_FALSE(view->redAt(before));
    EXPECT_TRUE(view->redAt(after));
    EXPECT_EQ(pickAt(after), places[1]->getObjectID());
    EXPECT_EQ(pickAt(before), 0u);
    EXPECT_EQ(pickAt(screenOf(0)), places[0]->getObjectID());
}

TEST_F(PlaceBatchGl, APlaceRemovedHiddenOrDeletedLeavesTheOthers)
{
    const osg::Vec2 p0 = screenOf(0), p1 = screenOf(1), p2 = screenOf(2);
    // Taken out of the scene (as a delete that can be undone does).
    root->removeChild(places[1].get());
    view->frames(2);
    EXPECT_FALSE(view->redAt(p1));
    EXPECT_EQ(pickAt(p1), 0u);
    EXPECT_EQ(batch->getNumDrawn(), 2u);
    // Back again.
    root->addChild(places[1].get());
    view->frames(2);
    EXPECT_TRUE(view->redAt(p1));
    EXPECT_EQ(pickAt(p1), places[1]->getObjectID());
    // Hidden.
    places[2]->setVisible(false);
    view->frames(2);
    EXPECT_FALSE(view->redAt(p2));
    EXPECT_EQ(pickAt(p2), 0u);
    // Deleted for good.
    root->removeChild(places[0].get());
    places[0] = nullptr;
    view->frames(2);
    EXPECT_FALSE(view->redAt(p0));
    EXPECT_EQ(batch->getNumPlaces(), 2u);
    EXPECT_EQ(batch->getNumDrawn(), 1u);
    EXPECT_TRUE(view->redAt(p1));
    EXPECT_EQ(pickAt(p1), places[1]->getObjectID());
}

TEST_F(PlaceBatchGl, APlaceOnTheFarSideIsNotDrawn)
{
    // The antipode of the middle place lies behind the globe, in line with
    // it on screen; moved there, the place leaves the picture.
    const osg::Vec2 p1 = screenOf(1);
    places[1]->setPosition(at(10.0 - 180.0, -20.0));
    view->frames(2);
    EXPECT_EQ(batch->getNumDrawn(), 3u);
    EXPECT_FALSE(view->redAt(p1));
    EXPECT_FALSE(view->redAt(screenOf(1)));
    EXPECT_EQ(pickAt(p1), 0u);
}

TEST_F(PlaceBatchGl, LeavingTheBatchDrawsTheIconThroughThePlace)
{
    const osg::Vec2 p1 = screenOf(1);
    places[1]->setBatch(nullptr);
    view->frames(2);
    EXPECT_EQ(batch->getNumPlaces(), 2u);
    EXPECT_EQ(batch->getNumDrawn(), 2u);
    EXPECT_TRUE(view->redAt(p1));
    EXPECT_EQ(pickAt(p1), places[1]->getObjectID());
}

TEST_F(PlaceBatchGl, PlacesOfABatchLetGoDrawTheirIconsThemselves)
{
    const osg::Vec2 p0 = screenOf(0), p2 = screenOf(2);
    root->removeChild(batch.get());
    batch = nullptr;
    view->frames(2);
    EXPECT_EQ(places[0]->getBatch(), nullptr);
    EXPECT_TRUE(view->redAt(p0));
    EXPECT_TRUE(view->redAt(p2));
    EXPECT_EQ(pickAt(p2), places[2]->getObjectID());
}

TEST(PlaceBatchOnTopGl, APlaceDrawnOnTopIsDrawnOnTheFarSideToo)
{
    osg::ref_ptr<osg::Image> icon = red();
    osg::ref_ptr<PlaceBatch> batch = new PlaceBatch(icon.get(), true);
    EXPECT_TRUE(batch->isOnTop());
    osg::ref_ptr<osg::Group> root = new osg::Group();
    osg::ref_ptr<PlaceNode> place = new PlaceNode(at(10.0 - 180.0, -20.0), "", Symbology::Style(), icon.get(), true);
    place->setBatch(batch.get());
    root->addChild(place.get());
    root->addChild(batch.get());
    BatchView view(root.get());
    ASSERT_TRUE(view.ok);
    const osg::Vec3d centre = world(at(10.0, 20.0));
    view.lookAt(centre + centre * (1500000.0 / centre.length()), centre, osg::Vec3d(0, 0, 1));
    view.frames(3);
    EXPECT_EQ(batch->getNumDrawn(), 1u);
    EXPECT_TRUE(view.redAt(view.project(world(place->getPosition()))));
}
