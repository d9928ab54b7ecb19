#pragma once
// The move, turn and scale of one converted model.
#include <osg/Matrixd>
#include <osg/Node>
#include <osg/ref_ptr>

struct ConvTransform
{
    osg::Matrixd R; // rotation
    osg::Matrixd T; // translation
    osg::Matrixd S; // scale
    bool translationSet = false;
    bool worldFrame = false;

    // The node with P × R × S × T baked into its geometry, P centring it on its
    // bounding centre unless in the world frame. Without a set translation the
    // model returns to its centre; a set translation is absolute.
    osg::ref_ptr<osg::Node> transformNode(osg::Node* node);
};
