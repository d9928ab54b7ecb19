#pragma once
// Advances the date and time of a sky node while the scene runs: each frame adds
// the elapsed frame time, times the rate, in whole seconds.
#include <osg/NodeCallback>

struct AnimateSkyUpdateCallback : public osg::NodeCallback
{
    explicit AnimateSkyUpdateCallback(double rate = 1.0);

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override;

    // Whole seconds counted but not yet added to the sky clock.
    double _accum;
    // Reference time of the previous frame; -1 before the first.
    double _prevTime;
    // Factor applied to elapsed frame time.
    double _rate;
};
