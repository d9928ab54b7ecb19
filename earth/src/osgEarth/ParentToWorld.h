#pragma once
// The local-to-world matrix above a node: that of its first path to a root,
// the node's own transform excluded (an intersection visitor started at the
// node applies that one itself).
#include <osg/Node>
#include <osg/Transform>

namespace osgEarth {

inline osg::Matrixd parentToWorld(osg::Node* node)
{
    osg::NodePathList paths = node->getParentalNodePaths();
    if (paths.empty())
        return osg::Matrixd::identity();
    osg::NodePath path = paths.front();
    if (!path.empty())
        path.pop_back();
    return osg::computeLocalToWorld(path);
}

} // namespace osgEarth
