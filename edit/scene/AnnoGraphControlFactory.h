#pragma once
// Builds the on-screen list of an imported KML's annotations: one row per
// annotation node, a check box that shows or hides it and its name, which
// flies the 3D view to the annotation's viewpoint when it has one.
#include <osgEarthUtil/Controls>
#include <osgViewer/View>

class AnnoGraphControlFactory
{
public:
    // The grid for graph (an empty grid when graph is null).
    osgEarth::Util::Controls::Control* create(osg::Node* graph, osgViewer::View* view) const;
};
