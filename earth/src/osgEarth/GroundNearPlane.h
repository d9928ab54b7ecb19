#pragma once
// The near plane of a view close to the ground. OSG fits near and far to
// the bounds of what is drawn and keeps near at least far times the
// camera's near/far ratio; over a globe far reaches tiles hundreds of
// kilometres away, so near would lie metres to kilometres ahead of the eye
// and a view a few metres above the ground would show the black background.
// While a map node is culled, this lets near come down to a share of the
// eye's height above the loaded terrain.

#include <osg/Vec3d>

namespace osgUtil {
class CullVisitor;
}

namespace osgEarth {

class MapNode;

class GroundNearPlane
{
public:
    // Share of the eye's height above the terrain that near may come down
    // to: things standing on the ground between the eye and the ground's
    // nearest point still show.
    static constexpr double smallFeatureRatio = 0.25;
    // Near never comes closer than far times this (depth precision).
    static constexpr double minNearFarRatio = 1.0e-7;

    // Installs the near plane for the camera the visitor is culling (once
    // per cull traversal of the map node; cameras that keep their planes,
    // orthographic ones and visitors with a clamp of their own are left
    // alone).
    static void apply(osgUtil::CullVisitor& cv, const MapNode& mapNode);

    // Height of the eye (in the map node's coordinates) above the loaded
    // terrain under it, or above the ellipsoid / plane z = 0 where no tile
    // answers.
    static double heightAboveTerrain(const MapNode& mapNode, const osg::Vec3d& eye);
};

} // namespace osgEarth
