#pragma once
// Visits an annotation graph and adds a row (check box, name) to its grid
// for every node carrying annotation data; nested annotations are indented
// 20 pixels per level below the first annotation met.
#include <osg/NodeVisitor>
#include <osg/ref_ptr>
#include <osgEarthUtil/Controls>
#include <osgViewer/View>

class ZRManip;

class AnnoControlBuilder : public osg::NodeVisitor
{
public:
    explicit AnnoControlBuilder(osgViewer::View* view);

    void apply(osg::Node& node) override;

    osgEarth::Util::Controls::Grid* getGrid() const { return grid.get(); }

private:
    osg::ref_ptr<osgEarth::Util::Controls::Grid> grid;
    ZRManip* manip;
    int baseDepth = -1;
};
