#pragma once
// Horizon culling of globe tiles: a tile whose every grid post lies behind
// the earth's horizon, as seen from the eye, is neither drawn nor refined.
// The earth is taken as an ellipsoid lowered below every tile built, and
// below the chords of the coarsest grid, so it hides nothing that could be
// seen. Also counts the tiles drawn and culled in the last cull traversal.

#include "TileSurface.h"

#include <osg/NodeCallback>
#include <osg/Referenced>

#include <atomic>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

class HorizonCuller : public osg::Referenced
{
public:
    // An ellipsoid of radii a (equator) and b (poles); maxPostSpacing is the
    // largest angle (radians) between neighbouring grid posts.
    HorizonCuller(double a, double b, double maxPostSpacing);

    void setEnabled(bool value) { _enabled = value; }
    bool isEnabled() const { return _enabled; }

    // Lowers the occluding ellipsoid below a tile's lowest post.
    void noteHeight(float minHeight);

    // True when every post of the surface lies behind the horizon from the eye.
    bool isBehindHorizon(const osg::Vec3d& eye, const TileSurface& surface) const;

    // The callback culling a tile node whose first child carries a TileSurface.
    osg::NodeCallback* createTileCallback();
    // The callback counting a surface as drawn.
    osg::NodeCallback* createSurfaceCallback();

    // Counters of a cull traversal: reset at its start, read at its end.
    void resetCounts();
    unsigned getDrawn() const { return _drawn; }
    unsigned getCulled() const { return _culled; }
    void countDrawn() { ++_drawn; }
    void countCulled() { ++_culled; }

protected:
    ~HorizonCuller() override = default;

private:
    double _a, _b, _chordFactor;
    std::atomic<float> _minHeight{0.0f};
    std::atomic<bool> _enabled{true};
    std::atomic<unsigned> _drawn{0}, _culled{0};
};

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
