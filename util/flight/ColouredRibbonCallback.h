#pragma once
// Per-frame step of a coloured ribbon trail: samples the tracked transform
// once per update traversal and rewrites the trail's vertices in place.
// Vertices are offsets from the object's current position; the ribbon's own
// transform carries that position.
#include <osg/Drawable>
#include <osg/MatrixTransform>
#include <osg/Matrixd>
#include <osg/observer_ptr>

#include <vector>

class ColouredRibbonCallback : public osg::DrawableUpdateCallback
{
public:
    // mode 2: ribbon (count / 2 left/right pairs), 1: line strip of count
    // points, anything else: only the transform follows.
    ColouredRibbonCallback(osg::MatrixTransform* ribbonTransform, osg::MatrixTransform* tracked, int count, int mode,
                           double width);
    ColouredRibbonCallback(const ColouredRibbonCallback& other, const osg::CopyOp& op = osg::CopyOp::SHALLOW_COPY);

    void update(osg::NodeVisitor* nv, osg::Drawable* drawable) override;

    // Samples kept so far, oldest first.
    const std::vector<osg::Vec3d>& getSamples() const { return samples; }
    const std::vector<osg::Matrixd>& getRotations() const { return rotations; }

protected:
    ~ColouredRibbonCallback() override = default;

private:
    // Held weakly: a trail whose transform is gone stops.
    osg::observer_ptr<osg::MatrixTransform> tracked;
    osg::observer_ptr<osg::MatrixTransform> ribbonTransform;
    std::vector<osg::Matrixd> rotations;
    int count;
    std::vector<osg::Vec3d> samples;
    int mode;
    double width;
};
