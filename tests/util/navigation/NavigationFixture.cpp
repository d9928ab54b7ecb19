/*
 * Builds small map scenes and drives navigation code on them without a window. A generated map is
 * wrapped in a map node and a root group, its tiles are paged in towards chosen places, and views
 * are set over the roots. The views and map nodes then reach other code through the options of the
 * process-wide osgDB registry, which are swapped in and later put back, so nested publications
 * have to end in reverse order. Manipulators are attached only after publishing, and the linked
 * fixture detaches them before it withdraws the options. Its scenes and views stay null until a
 * test calls link.
 */
#include "NavigationFixture.h"

#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>

// The terrain fixtures of the engine's tests make the generated layers and page tiles in.
#include "../../earth/osgEarth/TerrainFixtures.cpp"

namespace nav_test {

Scene makeScene(bool geocentric, std::function<float(double lon, double lat)> height)
{
    Scene s;
    s.map = terrain_test::makeMap(geocentric);
    if (height) {
        // The lambda holds copies of its captures, so the layer can still call it after makeScene
        // has returned.
        s.map->addElevationLayer(
            terrain_test::makeElevationLayer("heights", s.map->getProfile(), [geocentric, height](double x, double y) {
                // The geocentric map's profile is in degrees already, so x and y pass straight
                // through.
                if (geocentric) {
                    return height(x, y);
                }
                // Undoes spherical Mercator: x / r is the longitude in radians and atan(sinh(y /
                // r)) the latitude, so y = 20037508 gives about 85.05 degrees.
                const double r = 6378137.0;
                return height(osg::RadiansToDegrees(x / r), osg::RadiansToDegrees(std::atan(std::sinh(y / r))));
            }).get());
    }
    s.mapNode = new osgEarth::MapNode(s.map.get());
    s.root = new osg::Group;
    s.root->addChild(s.mapNode.get());
    return s;
}

void pageIn(const Scene& scene, double lon, double lat, unsigned lod)
{
    osg::Vec3d p(lon, lat, 0);
    // p starts out in degrees, which is how the geocentric map's tiles are addressed; the
    // projected map needs it in map units.
    if (!scene.map->isGeocentric()) {
        osgEarth::SpatialReference::create("wgs84")->transform(osg::Vec3d(lon, lat, 0), scene.map->getSRS(), p);
    }
    terrain_test::pageInTowards(scene.mapNode->getTerrainEngine(), p.x(), p.y(), lod);
}

osg::Vec3d worldOf(const Scene& scene, double lon, double lat, double height)
{
    osgEarth::GeoPoint p(osgEarth::SpatialReference::create("wgs84"), lon, lat, height, osgEarth::ALTMODE_ABSOLUTE);
    osg::Vec3d world;
    p.transform(scene.map->getSRS()).toWorld(world);
    return world;
}

osg::Vec3d lonLatOf(const Scene& scene, const osg::Vec3d& world)
{
    osgEarth::GeoPoint p;
    p.fromWorld(scene.map->getSRS(), world);
    return p.transform(osgEarth::SpatialReference::create("wgs84")).vec3d();
}

osg::ref_ptr<osgViewer::View> makeView(osg::Node* scene)
{
    osg::ref_ptr<osgViewer::View> view = new osgViewer::View;
    view->getCamera()->setViewport(0, 0, 800, 600);
    view->getCamera()->setProjectionMatrixAsPerspective(30.0, 800.0 / 600.0, 1.0, 1e8);
    view->setSceneData(scene);
    return view;
}

PublishedViews::PublishedViews(osgViewer::View* view3d, osgViewer::View* view2d, osgEarth::MapNode* map3d,
                               osgEarth::MapNode* map2d)
    : _saved(osgDB::Registry::instance()->getOptions())
{
    // A new object is filled, so the options held in _saved stay unchanged. Plugin data are plain
    // pointers: the views and map nodes have to outlive this object.
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    options->setPluginData("osgViewer::View", view3d);
    options->setPluginData("osgViewer::View2d", view2d);
    options->setPluginData("osgEarth::MapNode", map3d);
    options->setPluginData("osgEarth::MapNode2d", map2d);
    osgDB::Registry::instance()->setOptions(options.get());
}

PublishedViews::~PublishedViews()
{
    osgDB::Registry::instance()->setOptions(_saved.get());
}

osg::ref_ptr<osgGA::GUIEventAdapter> event(osgGA::GUIEventAdapter::EventType type, float x, float y, int buttonMask,
                                           double time)
{
    osg::ref_ptr<osgGA::GUIEventAdapter> ea = new osgGA::GUIEventAdapter;
    ea->setEventType(type);
    // With this range (400, 300) normalises to (0, 0), the centre of a view from makeView.
    ea->setInputRange(0, 0, 800, 600);
    ea->setMouseYOrientation(osgGA::GUIEventAdapter::Y_INCREASING_UPWARDS);
    ea->setX(x);
    ea->setY(y);
    ea->setButtonMask(buttonMask);
    ea->setTime(time);
    return ea;
}

double TestManip::headingDeg() const
{
    double h = 0, p = 0;
    getEulerAngles(_orbit, &h, &p);
    return osg::RadiansToDegrees(h);
}

double TestManip::pitchDeg() const
{
    double h = 0, p = 0;
    getEulerAngles(_orbit, &h, &p);
    return osg::RadiansToDegrees(p);
}

void LinkedViewsTest::link(std::function<float(double lon, double lat)> height3d, std::vector<osg::Vec2d> places)
{
    s3 = makeScene(true, std::move(height3d));
    s2 = makeScene(false);
    for (const osg::Vec2d& p : places) {
        pageIn(s3, p.x(), p.y());
        pageIn(s2, p.x(), p.y());
    }
    v3 = makeView(s3.root.get());
    v2 = makeView(s2.root.get());
    published.reset(new PublishedViews(v3.get(), v2.get(), s3.mapNode.get(), s2.mapNode.get()));
    m3 = new TestManip(false);
    m2 = new TestManip(true);
    v3->setCameraManipulator(m3.get());
    v2->setCameraManipulator(m2.get());
}

void LinkedViewsTest::TearDown()
{
    // The views are null in a test that never called link. link sets both, so one check will do.
    if (v3.valid()) {
        v3->setCameraManipulator(nullptr);
        v2->setCameraManipulator(nullptr);
    }
    published.reset();
}

ManipulatedViews::ManipulatedViews()
{
    // The member initialisers have run by now in their declared order, so both views are published
    // before the manipulator is attached.
    v3->setCameraManipulator(manip.get());
    manip->setNode(s3.root.get());
}

} // namespace nav_test
