#pragma once
// Moves a model that lies far from the origin compared with its size back to
// the origin, so single-precision vertices keep their detail.
#include <osg/Node>

class ModelRecentring
{
public:
    // When the bounding sphere's centre c lies more than 10000 units out and
    // |c| / radius > 100, subtracts c from every vertex of the model's
    // geometries (each array once, however often it is shared) and dirties
    // arrays, geometries and bounds. Returns whether the model was moved.
    static bool recentreFarModel(osg::Node& model);
};
