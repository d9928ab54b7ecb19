/*
 * Brings its children nearer to the eye in depth while a perspective view keeps them in place on
 * screen. Two means work together: a polygon offset in the group's state set, and a modelview
 * scale worked out anew in each cull traversal. A change of options must be followed by apply(),
 * which brings the state set into line; the scale reads the options directly.
 */
#include <osgEarth/DepthOffsetGroup>

#include <osg/PolygonOffset>
#include <osgUtil/CullVisitor>

#include <algorithm>

namespace osgEarth {

namespace {

const GLenum offsetModes[] = {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT};

// The least share of its distance a point keeps when pulled towards the eye.
const double s_minScale = 0.01;

} // namespace

DepthOffsetGroup::DepthOffsetGroup()
{
    apply();
}

DepthOffsetGroup::DepthOffsetGroup(const DepthOffsetOptions& options) : _options(options)
{
    apply();
}

void DepthOffsetGroup::setDepthOffsetOptions(const DepthOffsetOptions& options)
{
    _options = options;
    apply();
}

void DepthOffsetGroup::apply()
{
    osg::StateSet* ss = getOrCreateStateSet();
    if (_options.enabled().get()) {
        ss->setAttributeAndModes(new osg::PolygonOffset(OffsetFactor, OffsetUnits), osg::StateAttribute::ON);
        for (GLenum mode : offsetModes)
            ss->setMode(mode, osg::StateAttribute::ON);
        // The pull scales the modelview: lit children keep unit normals.
        ss->setMode(GL_RESCALE_NORMAL, osg::StateAttribute::ON);
    } else {
        ss->removeAttribute(osg::StateAttribute::POLYGONOFFSET);
        for (GLenum mode : offsetModes)
            ss->removeMode(mode);
        ss->removeMode(GL_RESCALE_NORMAL);
    }
}

} // namespace osgEarth

namespace osgEarth {

double DepthOffsetGroup::getBias(double range) const
{
    const double minBias = _options.minBias().get(), maxBias = _options.maxBias().get();
    const double minRange = _options.minRange().get(), maxRange = _options.maxRange().get();
    // Equal or reversed ranges would spoil the division below, so the bias becomes a step at
    // minRange instead.
    if (!(maxRange > minRange))
        return range <= minRange ? minBias : maxBias;
    // With the initial options a range of 5000500 gives t = 0.5 and a bias of 5050.
    const double t = std::clamp((range - minRange) / (maxRange - minRange), 0.0, 1.0);
    return minBias + t * (maxBias - minBias);
}

void DepthOffsetGroup::traverse(osg::NodeVisitor& nv)
{
    osgUtil::CullVisitor* cv = nv.asCullVisitor();
    const osg::BoundingSphere& bs = getBound();
    if (!cv || !_options.enabled().get() || !bs.valid() || !cv->getModelViewMatrix()) {
        osg::Group::traverse(nv);
        return;
    }
    // A uniform scale about the eye moves every point along its line of sight.
    const osg::Matrixd& mv = *cv->getModelViewMatrix();
    // The eye is the origin here, so this is its distance to the bound's centre; one scale serves
    // the whole group.
    const double range = (bs.center() * mv).length();
    const double bias = getBias(range);
    if (!(range > 0.0) || !(bias > 0.0)) {
        osg::Group::traverse(nv);
        return;
    }
    // Range 1000 with bias 100 gives 0.9. Range 50 with bias 100 would give -1 and mirror the
    // children behind the eye, so the floor applies.
    const double scale = std::max(s_minScale, (range - bias) / range);
    // Multiplied on the right, the scale acts after the modelview and so about the eye, not the
    // local origin.
    cv->pushModelViewMatrix(new osg::RefMatrix(mv * osg::Matrixd::scale(scale, scale, scale)),
                            osg::Transform::RELATIVE_RF);
    osg::Group::traverse(nv);
    cv->popModelViewMatrix();
}

} // namespace osgEarth
