/*
 * Moves children towards the eye during culling by a distance-dependent bias. shift() finds the
 * vector from the children's centre to the eye and scales it with biasAt(); both matrix methods
 * apply that same vector, one forwards and one backwards. For other visitors the shift is zero and
 * the matrices stay unchanged.
 */
#include "DepthOffsetTransform.h"

#include <osgUtil/CullVisitor>

#include <algorithm>

namespace osgEarth {
namespace Features {

double DepthOffsetTransform::biasAt(double range) const
{
    const double minBias = _options.minBias().get();
    const double maxBias = _options.maxBias().get();
    double bias = minBias;
    if (_options.automatic().get()) {
        const double minRange = _options.minRange().get();
        const double maxRange = _options.maxRange().get();
        if (range >= maxRange)
            bias = maxBias;
        else if (range > minRange && maxRange > minRange)
            bias = minBias + (maxBias - minBias) * (range - minRange) / (maxRange - minRange);
    }
    // The cap keeps the geometry from reaching the eye. With biases 100 to 1100 over ranges 1000
    // to 11000, range 6000 gives 600, while range 100 gives 50 instead of 100.
    return std::max(0.0, std::min(bias, 0.5 * range));
}

osg::Vec3d DepthOffsetTransform::shift(osg::NodeVisitor* nv) const
{
    if (!_options.enabled().get() || !nv || nv->getVisitorType() != osg::NodeVisitor::CULL_VISITOR)
        return osg::Vec3d();
    auto* cv = dynamic_cast<osgUtil::CullVisitor*>(nv);
    if (!cv)
        return osg::Vec3d();
    // The children's bound in this node's frame (the transform itself adds nothing outside culling).
    osg::BoundingSphere bs;
    for (unsigned i = 0; i < getNumChildren(); ++i)
        bs.expandBy(getChild(i)->getBound());
    if (!bs.valid())
        return osg::Vec3d();
    osg::Vec3d toEye = osg::Vec3d(cv->getEyeLocal()) - osg::Vec3d(bs.center());
    // normalize() returns the former length. Zero means the eye is at the centre, where no
    // direction exists.
    const double range = toEye.normalize();
    if (range <= 0.0)
        return osg::Vec3d();
    return toEye * biasAt(range);
}

bool DepthOffsetTransform::computeLocalToWorldMatrix(osg::Matrix& matrix, osg::NodeVisitor* nv) const
{
    const osg::Vec3d t = shift(nv);
    if (t != osg::Vec3d())
        matrix.preMultTranslate(t);
    return true;
}

bool DepthOffsetTransform::computeWorldToLocalMatrix(osg::Matrix& matrix, osg::NodeVisitor* nv) const
{
    const osg::Vec3d t = shift(nv);
    // The inverse undoes the steps in reverse order, hence a negated shift on the opposite side
    // from preMultTranslate().
    if (t != osg::Vec3d())
        matrix.postMultTranslate(-t);
    return true;
}

} // namespace Features
} // namespace osgEarth
