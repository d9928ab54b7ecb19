/*
 * Builds a map whose elevation is a bell curve computed on demand, and aims an off-screen camera
 * at it to read pixels back. makeHillMap supplies the map, HillView holds references to it and
 * frames the hill top, and colourOf takes a longitude and latitude through world space to a window
 * pixel. Aim the view and settle it before reading colours, since sampling depends on the current
 * camera and the terrain loaded so far.
 */
#include "HillFixture.h"
#include "TerrainFixtures.h"

#include <osgEarth/GeoPoint>
#include <osgEarth/MapNodeOptions>
#include <osgEarth/SpatialReference>
#include <osgEarth/TerrainOptions>

#include <gtest/gtest.h>
#include <osg/CoordinateSystemNode>
#include <osgDB/DatabasePager>

#include <cmath>

using namespace osgEarth;

namespace hill_test {

double hillHeight(double lon, double lat)
{
    const double dx = lon - kLon, dy = lat - kLat;
    // Offsets are in degrees on both axes. One kSigma (0.005) from the centre the exponent is
    // -0.5, so the height is about 800 * 0.607 = 485 metres.
    return kHeight * std::exp(-(dx * dx + dy * dy) / (2.0 * kSigma * kSigma));
}

HillMap makeHillMap(bool geocentric)
{
    HillMap out;
    out.map = terrain_test::makeMap(geocentric);
    const bool projected = !geocentric;
    out.map->addElevationLayer(
        terrain_test::makeElevationLayer("hill", out.map->getProfile(), [projected](double x, double y) {
            double lon = x, lat = y;
            if (projected) {
                // Undoes spherical Mercator, because the layer is sampled in the profile's own
                // units: x = 1113195 metres gives 10 degrees of longitude, and y = 5621521 gives
                // latitude 45.
                const double r = 6378137.0;
                lon = osg::RadiansToDegrees(x / r);
                lat = osg::RadiansToDegrees(std::atan(std::sinh(y / r)));
            }
            return float(hillHeight(lon, lat));
        }).get());
    // Small tiles, so that the surface on screen follows the hill closely.
    TerrainOptions terrain;
    terrain.pixelSize() = 100.0f;
    MapNodeOptions options;
    options.terrainOptions() = terrain;
    out.mapNode = new MapNode(out.map.get(), options);
    out.root = new osg::Group();
    out.root->addChild(out.mapNode.get());
    return out;
}

osg::Vec3d worldOf(const MapNode* mapNode, double lon, double lat, double height)
{
    osg::Vec3d world;
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    // On the globe the degrees go straight to transformToWorld; on the projected map they are
    // first replaced by map coordinates.
    osg::Vec3d p(lon, lat, height);
    if (!mapNode->isGeocentric())
        wgs84->transform(osg::Vec3d(lon, lat, height), mapNode->getMapSRS(), p);
    mapNode->getMapSRS()->transformToWorld(p, world);
    return world;
}

// The base class is constructed before _scene, so the root comes from the argument and not from
// the member.
HillView::HillView(const HillMap& scene) : OffscreenViewer(scene.root.get(), W, H, 1.0, 1.0e8, true), _scene(scene) {}

void HillView::lookAtHill(double distance, double pitch)
{
    const osg::Vec3d top = worldOf(_scene.mapNode.get(), kLon, kLat, kHeight);
    osg::Vec3d north(0, 1, 0), up(0, 0, 1);
    if (_scene.mapNode->isGeocentric()) {
        osg::EllipsoidModel wgs84;
        osg::Matrixd frame;
        wgs84.computeLocalToWorldTransformFromLatLongHeight(osg::DegreesToRadians(kLat), osg::DegreesToRadians(kLon),
                                                            kHeight, frame);
        // OSG multiplies row vectors, so rows 1 and 2 of the local frame are its north and up axes
        // in world coordinates.
        north = osg::Vec3d(frame(1, 0), frame(1, 1), frame(1, 2));
        up = osg::Vec3d(frame(2, 0), frame(2, 1), frame(2, 2));
    }
    // Mercator metres are longer than metres on the ground by 1 / cos(latitude).
    if (!_scene.mapNode->isGeocentric())
        distance /= std::cos(osg::DegreesToRadians(kLat));
    const double p = osg::DegreesToRadians(pitch);
    // With pitch 30 and distance 1000 the eye sits 866 units south of the top and 500 above it.
    const osg::Vec3d eye = top + (-north * std::cos(p) + up * std::sin(p)) * distance;
    lookAt(eye, top, up);
}

void HillView::settle(int maxFrames)
{
    OffscreenViewer::settle(maxFrames);
}

void HillView::useOrtho(double halfWidth)
{
    // Keeps pixels square: a halfWidth of 400 gives 400 * 240 / 320 = 300. Multiplying by the
    // double first avoids integer division.
    const double halfHeight = halfWidth * H / W;
    viewer().getCamera()->setProjectionMatrixAsOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, 1.0, 1.0e7);
}

osg::Vec2d HillView::project(const osg::Vec3d& world) const
{
    const osg::Camera* camera = viewer().getCamera();
    // With row vectors the matrices apply from left to right: view, projection, window.
    const osg::Matrixd m =
        camera->getViewMatrix() * camera->getProjectionMatrix() * camera->getViewport()->computeWindowMatrix();
    const osg::Vec3d w = world * m;
    return osg::Vec2d(w.x(), w.y());
}

bool HillView::colourOf(double lon, double lat, osg::Vec3& colour) const
{
    double h = 0.0;
    // Without a terrain height at this point, the formula's height stands in.
    if (!_scene.mapNode->getTerrain()->getHeight(SpatialReference::create("wgs84"), lon, lat, &h, nullptr))
        h = hillHeight(lon, lat);
    const osg::Vec2d px = project(worldOf(_scene.mapNode.get(), lon, lat, h));
    // Rounds down because a plain cast would turn -0.5 into 0 and accept a point just off screen.
    const int x = int(std::floor(px.x())), y = int(std::floor(px.y()));
    if (x < 0 || y < 0 || x >= W || y >= H)
        return false;
    colour = rgb(x, y);
    return true;
}

void onGlobeAndFlatMap(const std::function<void(HillMap& scene, HillView& view)>& body)
{
    for (bool geocentric : {true, false}) {
        SCOPED_TRACE(geocentric ? "globe" : "flat map");
        HillMap scene = makeHillMap(geocentric);
        HillView view(scene);
        // The skip returns from this function only, so statements after the call in a test would
        // still run.
        if (!view.ok)
            GTEST_SKIP() << "no OpenGL context";
        body(scene, view);
        // A failed ASSERT in body leaves only body, so the flat map would run as well without this
        // check.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace hill_test
