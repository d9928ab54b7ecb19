#pragma once
// A map with one generated hill on a white terrain, on the globe or on the
// projected map, and an off-screen view that looks at the hill obliquely
// and reads the colour of the terrain at a longitude and latitude (at the
// height of the tiles on screen).

#include "OffscreenViewer.h"

#include <osgEarth/Map>
#include <osgEarth/MapNode>

#include <functional>
#include <string>

namespace hill_test {

// The hill: a bell of kHeight metres at (kLon, kLat), kSigma degrees wide.
const double kLon = 10.0, kLat = 45.0, kSigma = 0.005, kHeight = 800.0;
double hillHeight(double lon, double lat);

// A map node (geocentric, or projected on spherical Mercator) with the hill
// as its elevation layer and no image layer, under a group the tests add to.
struct HillMap
{
    osg::ref_ptr<osgEarth::Map> map;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    osg::ref_ptr<osg::Group> root;
};
HillMap makeHillMap(bool geocentric);

// World coordinates of a point given in degrees and metres.
osg::Vec3d worldOf(const osgEarth::MapNode* mapNode, double lon, double lat, double height);

class HillView : public gl_test::OffscreenViewer
{
public:
    static const int W = 320, H = 240;
    explicit HillView(const HillMap& scene);

    // Looks at the hill top from the south, pitched down by pitch degrees,
    // from a distance in metres on the ground.
    void lookAtHill(double distance, double pitch);
    // Renders until the pager has nothing left to do.
    void settle(int maxFrames = 600);

    osg::Camera* camera() { return viewer().getCamera(); }
    // An orthographic projection halfWidth metres (map units) wide each way.
    void useOrtho(double halfWidth);

    // Window position of a world point.
    osg::Vec2d project(const osg::Vec3d& world) const;
    // Colour of the terrain at a point: the pixel where the loaded tiles'
    // surface at that point appears; false when it is off screen.
    bool colourOf(double lon, double lat, osg::Vec3& colour) const;

private:
    HillMap _scene;
};

// Runs body on the hill as a globe, then as a flat map, each in a view of
// its own under a trace naming it. Skips the test where no OpenGL context
// can be made and stops at the body's first fatal failure; call it last.
void onGlobeAndFlatMap(const std::function<void(HillMap& scene, HillView& view)>& body);

// A colour as text, for failure messages.
inline std::string text(const osg::Vec3& c)
{
    return std::to_string(c.x()) + " " + std::to_string(c.y()) + " " + std::to_string(c.z());
}

inline bool isRed(const osg::Vec3& c)
{
    return c.x() > 0.7f && c.y() < 0.35f && c.z() < 0.35f;
}
inline bool isGreen(const osg::Vec3& c)
{
    return c.y() > 0.7f && c.x() < 0.35f && c.z() < 0.35f;
}
inline bool isBlue(const osg::Vec3& c)
{
    return c.z() > 0.7f && c.x() < 0.35f && c.y() < 0.35f;
}
inline bool isWhite(const osg::Vec3& c)
{
    return c.x() > 0.8f && c.y() > 0.8f && c.z() > 0.8f;
}

} // namespace hill_test
