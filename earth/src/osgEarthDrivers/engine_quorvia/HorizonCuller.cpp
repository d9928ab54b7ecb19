/*
 * Finds globe tiles hidden by the earth and skips them while culling. The callback on a tile node
 * tests the tile's posts against the horizon and, when they are hidden, returns without
 * traversing, so nothing below the node is visited. The callback on a surface counts what is still
 * reached. Both share one culler, which holds the occluder's size, the lowest height noted and the
 * counters.
 */
#include "HorizonCuller.h"

#include <osg/Group>
#include <osgUtil/CullVisitor>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

namespace {

class TileCullCallback : public osg::NodeCallback
{
public:
    explicit TileCullCallback(HorizonCuller* culler) : _culler(culler) {}

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        osg::ref_ptr<HorizonCuller> culler;
        osgUtil::CullVisitor* cv = nv ? nv->asCullVisitor() : nullptr;
        if (cv && _culler.lock(culler) && culler->isEnabled()) {
            osg::Group* group = node->asGroup();
            // A tile with no surface on its first child cannot be tested and is traversed as
            // usual.
            const TileSurface* surface = group && group->getNumChildren() > 0
                                             ? dynamic_cast<const TileSurface*>(group->getChild(0)->getUserData())
                                             : nullptr;
            if (surface && culler->isBehindHorizon(osg::Vec3d(cv->getEyeLocal()), *surface)) {
                culler->countCulled();
                return;
            }
        }
        traverse(node, nv);
    }

private:
    // An observer does not keep the culler alive; once it is gone, tiles are simply traversed.
    osg::observer_ptr<HorizonCuller> _culler;
};

class SurfaceCullCallback : public osg::NodeCallback
{
public:
    explicit SurfaceCullCallback(HorizonCuller* culler) : _culler(culler) {}

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override
    {
        osg::ref_ptr<HorizonCuller> culler;
        if (_culler.lock(culler))
            culler->countDrawn();
        traverse(node, nv);
    }

private:
    osg::observer_ptr<HorizonCuller> _culler;
};

} // namespace

// The straight line between two posts dips to cos(angle / 2) of the radius at its middle: 60
// degrees gives 0.866. The cap at 90 degrees keeps the factor from falling below about 0.707.
HorizonCuller::HorizonCuller(double a, double b, double maxPostSpacing)
    : _a(a), _b(b), _chordFactor(std::cos(std::min(maxPostSpacing, osg::PI_2) * 0.5))
{
}

void HorizonCuller::noteHeight(float minHeight)
{
    float current = _minHeight.load();
    // A failed exchange reloads current, so the loop ends once this height is stored or another
    // thread has stored one as low.
    while (minHeight < current && !_minHeight.compare_exchange_weak(current, minHeight)) {
    }
}

bool HorizonCuller::isBehindHorizon(const osg::Vec3d& eye, const TileSurface& surface) const
{
    if (!surface.vertices.valid() || surface.vertices->empty())
        return false;
    // Work in the space where the occluder is the unit sphere.
    const double lowest = std::min(0.0, static_cast<double>(_minHeight.load()));
    const double a = std::max(1.0, (_a + lowest) * _chordFactor);
    const double b = std::max(1.0, (_b + lowest) * _chordFactor);
    const osg::Vec3d cv(eye.x() / a, eye.y() / a, eye.z() / b);
    // Squared length of the tangent from the eye to the unit sphere, which is the distance to the
    // horizon.
    const double vhMagSq = cv.length2() - 1.0;
    if (vhMagSq <= 0.0)
        return false; // the eye is inside the occluder
    // One visible post settles it. With the eye at (2, 0, 0), vhMagSq is 3: post (-1, 0, 0) gives
    // vtDotVc 6 and 36 > 27, so it is hidden; (0, 2, 0) gives 4, but 16 <= 24, so it is seen.
    for (const osg::Vec3f& v : *surface.vertices) {
        const osg::Vec3d p = surface.origin + osg::Vec3d(v);
        const osg::Vec3d vt(p.x() / a - cv.x(), p.y() / a - cv.y(), p.z() / b - cv.z());
        const double vtDotVc = -(vt * cv);
        // In front of the horizon plane, or outside the occluder's shadow cone.
        if (vtDotVc <= vhMagSq || vtDotVc * vtDotVc <= vhMagSq * vt.length2())
            return false;
    }
    return true;
}

osg::NodeCallback* HorizonCuller::createTileCallback()
{
    // No reference is held on the new callback; the caller takes it over by storing it in a
    // ref_ptr or on a node.
    return new TileCullCallback(this);
}

osg::NodeCallback* HorizonCuller::createSurfaceCallback()
{
    return new SurfaceCullCallback(this);
}

void HorizonCuller::resetCounts()
{
    _drawn = 0;
    _culled = 0;
}

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
