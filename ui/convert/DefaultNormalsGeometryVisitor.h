#pragma once
// Gives every geometry the one normal (0, 0, 1) bound overall.
#include <osg/NodeVisitor>

class DefaultNormalsGeometryVisitor : public osg::NodeVisitor
{
public:
    DefaultNormalsGeometryVisitor() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override;
    void apply(osg::Node& node) override { traverse(node); }
};
