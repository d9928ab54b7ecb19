#pragma once
// Pulls its children towards the camera by a bias (metres) chosen from the
// camera's distance, so that geometry lying on the terrain is not hidden by
// it. Works for lines and points as well as polygons; the shift is applied
// in the cull traversal only (picking and bounds see the true position).

#include <osgEarth/DepthOffset>

#include <osg/Transform>

namespace osgEarth {
namespace Features {

class DepthOffsetTransform : public osg::Transform
{
public:
    DepthOffsetTransform() = default;
    explicit DepthOffsetTransform(const DepthOffsetOptions& options) : _options(options) {}
    DepthOffsetTransform(const DepthOffsetTransform& rhs, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY)
        : osg::Transform(rhs, op), _options(rhs._options)
    {
    }

    META_Node(osgEarthFeatures, DepthOffsetTransform);

    const DepthOffsetOptions& getOptions() const { return _options; }
    void setOptions(const DepthOffsetOptions& options) { _options = options; }

    // The bias at a camera distance: the minimum bias up to the minimum
    // range, the maximum from the maximum range, linear between (always the
    // minimum bias when not automatic); never more than half the distance.
    double biasAt(double range) const;

    bool computeLocalToWorldMatrix(osg::Matrix& matrix, osg::NodeVisitor* nv) const override;
    bool computeWorldToLocalMatrix(osg::Matrix& matrix, osg::NodeVisitor* nv) const override;

protected:
    ~DepthOffsetTransform() override = default;

private:
    osg::Vec3d shift(osg::NodeVisitor* nv) const;

    DepthOffsetOptions _options;
};

} // namespace Features
} // namespace osgEarth
