#pragma once
// Gives every geometry without colours one white colour bound overall.
#include <osg/NodeVisitor>

class AddMissingColoursToGeometryVisitor : public osg::NodeVisitor
{
public:
    AddMissingColoursToGeometryVisitor() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
    void apply(osg::Geode& geode) override;
    void apply(osg::Node& node) override { traverse(node); }
};
