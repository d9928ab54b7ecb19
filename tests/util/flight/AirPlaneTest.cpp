// The aircraft node driven by update traversals over a globe map node.
#include "AirPlane.h"
#include "FlightFixture.h"
#include "SupportFixture.h"
#include "WorkThread.h"

#include <cmath>
#include <gtest/gtest.h>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgUtil/UpdateVisitor>
#include <osgViewer/View>

using quorvia::AirPlane;

namespace {

// Local axes on the WGS-84 ellipsoid at a geodetic position, from first principles.
struct Enu
{
    osg::Vec3d east, north, up;
};
// All three are unit vectors in the earth-centred frame. At (0, 0) they come out as east (0, 1,
// 0), north (0, 0, 1) and up (1, 0, 0).
Enu enuAt(double lonDeg, double latDeg)
{
    const double lon = osg::DegreesToRadians(lonDeg), lat = osg::DegreesToRadians(latDeg);
    return {osg::Vec3d(-std::sin(lon), std::cos(lon), 0),
            osg::Vec3d(-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)),
            osg::Vec3d(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat))};
}

// Rotates v about a unit axis by an angle in degrees (right-handed).
osg::Vec3d turn(const osg::Vec3d& v, const osg::Vec3d& axis, double deg)
{
    const double a = osg::DegreesToRadians(deg);
    // Rodrigues' formula; between OSG vectors ^ is the cross product and * the dot product.
    // Turning north by 90 degrees about east leaves just the middle term, east ^ north, which is
    // up: a positive pitch raises the nose.
    return v * std::cos(a) + (axis ^ v) * std::sin(a) + axis * (axis * v) * (1 - std::cos(a));
}

// The tolerance applies to each component separately, and a tolerance of 0 demands equal values.
void expectNear(const osg::Vec3d& a, const osg::Vec3d& b, double tol, const char* what)
{
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

} // namespace

// Fixture for an aircraft under a globe map node, moved by hand: recvData() hands over a record
// and update() makes the frame that applies it. The expected positions come from osgEarth's own
// conversion in worldOf(), the expected directions from enuAt() and turn().
class AirPlaneTest : public FlightFixture
{
protected:
    void SetUp() override
    {
        FlightFixture::SetUp();
        makeGlobe();
        scene = new osg::Group;
        scene->addChild(mapNode.get());
        models << writeModel();
        origin = flightPose(116.0, 40.0, 500.0, 30.0, -20.0, 0.0);
    }

    // Reads models and origin at the time of the call, so a test that wants other values changes
    // them first. Billboard and ribbon are switched off. The aircraft also joins group, so
    // dropping the returned reference does not destroy it.
    osg::ref_ptr<AirPlane> make(const QString& id, osgViewer::View* view = nullptr)
    {
        return new AirPlane(id, 0, models, group.get(), view, origin, false, false);
    }

    void update()
    {
        osgUtil::UpdateVisitor uv;
        uv.setTraversalNumber(++frameNumber);
        scene->accept(uv);
    }

    // World matrix of the model: inner * outer.
    osg::Matrixd world(const AirPlane* plane) const
    {
        // OSG transforms row vectors, so the left factor acts first: the inner matrix, then the
        // outer one.
        return plane->getInnerTransform()->getMatrix() * plane->getOuterTransform()->getMatrix();
    }

    osg::Vec3d worldOf(double lon, double lat, double alt) const
    {
        osgEarth::GeoPoint p(mapNode->getMapSRS(), lon, lat, alt, osgEarth::ALTMODE_ABSOLUTE);
        osg::Vec3d w;
        p.toWorld(w);
        return w;
    }

    osg::ref_ptr<osg::Group> scene;
    QStringList models;
    FlightData origin;
    unsigned frameNumber = 0;
};

TEST_F(AirPlaneTest, BuildsTheSceneLayoutAtTheOrigin)
{
    osg::ref_ptr<AirPlane> plane = make("other");
    ASSERT_EQ(group->getNumChildren(), 1u);
    EXPECT_EQ(group->getChild(0), plane.get());
    ASSERT_NE(plane->getModel(), nullptr);
    EXPECT_EQ(plane->getChild(0), plane->getOuterTransform());
    EXPECT_EQ(plane->getOuterTransform()->getChild(0), plane->getInnerTransform());
    EXPECT_EQ(plane->getInnerTransform()->getChild(0), plane->getModel());
    // One object serves as both update and cull callback.
    EXPECT_EQ(plane->getUpdateCallback(), plane->getCullCallback());
    // Until a record arrives the outer transform alone places the aircraft, at the pose given to
    // the constructor.
    EXPECT_TRUE(plane->getInnerTransform()->getMatrix().isIdentity());
    expectNear(plane->getOuterTransform()->getMatrix().getTrans(), worldOf(116.0, 40.0, 500.0), 1e-3, "origin");
    // The id "other" is not this host's MAC address, so the aircraft is not the local one and gets
    // no tracker.
    EXPECT_FALSE(plane->getIsCurrentAirPlane());
    EXPECT_EQ(plane->getTracker(), nullptr);
}

TEST_F(AirPlaneTest, MailboxKeepsTheFirstRecordOfAFrame)
{
    osg::ref_ptr<AirPlane> plane = make("other");
    plane->recvData(flightPose(117.0, 40.0, 800.0));
    plane->recvData(flightPose(118.0, 41.0, 900.0)); // dropped: the slot is full
    update();
    // A mailbox that overwrote its slot would show (118, 41) here.
    expectNear(world(plane.get()).getTrans(), worldOf(117.0, 40.0, 800.0), 1e-3, "first record shown");
    EXPECT_FALSE(plane->pendingRecord());
    osg::Vec3d airport;
    // The origin is stored on the inner transform as a user value, in world coordinates rather
    // than degrees.
    ASSERT_TRUE(plane->getInnerTransform()->getUserValue("airportPos", airport));
    expectNear(airport, worldOf(116.0, 40.0, 500.0), 1e-3, "airportPos is the origin");

    // The same pose that was dropped above is accepted now, because the update has emptied the
    // slot.
    plane->recvData(flightPose(118.0, 41.0, 900.0));
    update();
    expectNear(world(plane.get()).getTrans(), worldOf(118.0, 41.0, 900.0), 1e-3, "next frame");
}

// Longitude and latitude both zero count as no position, whatever the altitude. The record must
// still be taken out, or it would block the slot for the ones that follow.
TEST_F(AirPlaneTest, RecordAtZeroZeroIsIgnoredButEmptiesTheMailbox)
{
    osg::ref_ptr<AirPlane> plane = make("other");
    plane->recvData(flightPose(0.0, 0.0, 1000.0));
    update();
    EXPECT_FALSE(plane->pendingRecord());
    EXPECT_TRUE(plane->getInnerTransform()->getMatrix().isIdentity());
    // One coordinate other than zero is enough: a point on the equator at 0.5 E is a real
    // position.
    plane->recvData(flightPose(0.5, 0.0, 1000.0));
    update();
    expectNear(world(plane.get()).getTrans(), worldOf(0.5, 0.0, 1000.0), 1e-3, "moved");
}

TEST_F(AirPlaneTest, AttitudeFollowsTheOrientationConvention)
{
    // The model's nose is +Y, its right wing +X and its top +Z.
    const double lon = 116.0, lat = 40.0;
    const Enu f = enuAt(lon, lat);
    struct Case
    {
        const char* what;
        double heading, pitch, roll;
    } cases[] = {
        {"heading only", 90, 0, 0}, {"heading west", -45, 0, 0}, {"pitch only", 0, 30, 0},
        {"roll only", 0, 0, 30},    {"combined", 60, 20, -15},
    };
    for (const Case& c : cases) {
        // A new aircraft for each case, so no attitude carries over from the one before.
        osg::ref_ptr<AirPlane> plane = make("other");
        plane->recvData(flightPose(lon, lat, 1000.0, c.heading, c.pitch, c.roll));
        update();
        // Expected axes: pitch about east, then roll about north, then
        // -heading about up, applied to the level aircraft's axes.
        auto expected = [&](osg::Vec3d v) {
            // The axes stay those of the level aircraft and do not turn with it, so the order
            // matters as soon as two angles differ from zero. Heading counts clockwise from north,
            // hence its minus sign: 90 takes north to east, -45 to north-west.
            v = turn(v, f.east, c.pitch);
            v = turn(v, f.north, c.roll);
            return turn(v, f.up, -c.heading);
        };
        const osg::Matrixd m = world(plane.get());
        // transform3x3 leaves out the translation, so directions are compared without the
        // aircraft's position in them.
        const osg::Vec3d nose = osg::Matrixd::transform3x3(osg::Vec3d(0, 1, 0), m);
        const osg::Vec3d wing = osg::Matrixd::transform3x3(osg::Vec3d(1, 0, 0), m);
        const osg::Vec3d top = osg::Matrixd::transform3x3(osg::Vec3d(0, 0, 1), m);
        SCOPED_TRACE(c.what);
        expectNear(nose, expected(f.north), 1e-6, "nose");
        expectNear(wing, expected(f.east), 1e-6, "right wing");
        expectNear(top, expected(f.up), 1e-6, "top");
        plane->clear();
    }
    // A sanity anchor that needs no formula: heading 90 points the nose east.
    osg::ref_ptr<AirPlane> plane = make("other");
    plane->recvData(flightPose(lon, lat, 1000.0, 90, 0, 0));
    update();
    expectNear(osg::Matrixd::transform3x3(osg::Vec3d(0, 1, 0), world(plane.get())), f.east, 1e-6, "east");
}

// The name starts after the last forward slash and ends at the first dot behind it, so
// "jet.small.ive" gives "jet". Backslashes do not separate parts, which is why the Windows path
// keeps its directories, and a path ending in a slash gives an empty name.
TEST(AirPlaneName, ModelNameIsTheLastPartBeforeItsFirstDot)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"../data/model/f16.ive", "f16"},
        {"jet.small.ive", "jet"},
        {"C:\\models\\mig.ive", "C:\\models\\mig"},
        {"models/", ""},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AirPlane::modelName(c.path), c.name) << c.path;
    }
}

// An id equal to the host's MAC address makes the aircraft the local one, which puts a tracking
// manipulator on the view. The three cases fit an elevation of pitch + 10 degrees held between 0
// and 75: -20 gives 0, 80 gives 75 and 5 gives 15.
TEST_F(AirPlaneTest, LocalAircraftTracksWithItsHomeBehindAndAbove)
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    struct Case
    {
        double pitch;
        double elevationDeg;
    } cases[] = {{-20, 0}, {80, 75}, {5, 15}};
    for (const Case& c : cases) {
        // Set before make(), since the home position is expected to follow from the pitch at
        // construction.
        origin.pitch = c.pitch;
        osg::ref_ptr<AirPlane> plane = make(WorkThread::getHostMAC(), view.get());
        ASSERT_TRUE(plane->getIsCurrentAirPlane());
        osgGA::NodeTrackerManipulator* tracker = plane->getTracker();
        ASSERT_NE(tracker, nullptr);
        EXPECT_EQ(view->getCameraManipulator(), tracker);
        EXPECT_EQ(tracker->getTrackNode(), plane->getModel());
        EXPECT_EQ(tracker->getTrackerMode(), osgGA::NodeTrackerManipulator::NODE_CENTER_AND_ROTATION);
        EXPECT_EQ(tracker->getRotationMode(), osgGA::NodeTrackerManipulator::TRACKBALL);
        EXPECT_FALSE(tracker->getAllowThrow());
        // With automatic computation on, the manipulator could replace this home position by one
        // of its own.
        EXPECT_FALSE(tracker->getAutoComputeHomePosition());
        osg::Vec3d eye, centre, up;
        tracker->getHomePosition(eye, centre, up);
        const double d = 30.0; // radius 15 m, distance 2
        // The eye stays 30 m behind the model whatever the elevation, and just its height changes:
        // 0, about 28.98 and about 7.76 m for the three cases.
        expectNear(eye, osg::Vec3d(0, -d, d * std::sin(osg::DegreesToRadians(c.elevationDeg))), 1e-6, "home eye");
        expectNear(centre, osg::Vec3d(0, 0, 0), 0, "centre");
        expectNear(up, osg::Vec3d(0, 0, 1), 0, "up");
        // Near comes close enough for the tracked aircraft (1e-5 cut it away).
        EXPECT_DOUBLE_EQ(view->getCamera()->getNearFarRatio(), 0.0000001);
        plane->clear();
    }
}

TEST_F(AirPlaneTest, ClearTakesTheAircraftOutOfTheScene)
{
    // An observer does not keep the aircraft alive, so it can show when the last reference goes.
    osg::observer_ptr<AirPlane> watch;
    {
        osg::ref_ptr<AirPlane> plane = make("other");
        watch = plane.get();
    }
    ASSERT_TRUE(watch.valid()); // the group holds it
    // Removal from the group drops the last reference, so the aircraft is gone once this call
    // returns. A caller that needs it afterwards must hold a reference of its own, as the other
    // tests do.
    watch->clear();
    EXPECT_EQ(group->getNumChildren(), 0u);
    EXPECT_FALSE(watch.valid());
}

TEST_F(AirPlaneTest, UnreadableModelLeavesAnEmptyGroupThatRefusesRecords)
{
    models = QStringList({FlightFixture::root() + "/missing.osgt"});
    osg::ref_ptr<AirPlane> plane = make("other");
    EXPECT_EQ(plane->getNumChildren(), 0u);
    EXPECT_EQ(plane->getModel(), nullptr);
    plane->recvData(flightPose(1, 1, 1));
    // Without a model the record is refused at once instead of waiting in the slot.
    EXPECT_FALSE(plane->pendingRecord());
    plane->clear();
    EXPECT_EQ(group->getNumChildren(), 1u); // as designed: such a group stays
}

TEST_F(AirPlaneTest, WithoutAMapNodeNothingIsPlacedAndOneWarningIsGiven)
{
    // A group with no map node above it, so there is no spatial reference to turn a pose into a
    // world position.
    osg::ref_ptr<osg::Group> loose = new osg::Group;
    MessageCatcher messages;
    osg::ref_ptr<AirPlane> plane = new AirPlane("other", 0, models, loose.get(), nullptr, origin, false, false);
    plane->recvData(flightPose(117, 40, 10));
    osgUtil::UpdateVisitor uv;
    loose->accept(uv);
    // A second record and a second traversal, to show that the warning is not repeated for each
    // record.
    plane->recvData(flightPose(118, 40, 10));
    loose->accept(uv);
    EXPECT_TRUE(plane->getOuterTransform()->getMatrix().isIdentity());
    EXPECT_TRUE(plane->getInnerTransform()->getMatrix().isIdentity());
    EXPECT_EQ(messages.messages().filter("can not be placed").size(), 1);
}
