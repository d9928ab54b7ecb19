#pragma once
// Captures a click on one view (the 3D globe or the 2D map) for the viewpoint
// dialog: the terrain point under the click goes to AddNodeDlg::mapClick.
// Never consumes an event.
#include <osg/ref_ptr>
#include <osgEarth/MapNode>
#include <osgGA/GUIEventHandler>

class AddNodeDlg;

struct ViewPointMouseHandler : public osgGA::GUIEventHandler
{
    ViewPointMouseHandler(AddNodeDlg* dlg, osg::ref_ptr<osgEarth::MapNode> mapNode);

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    AddNodeDlg* dlg;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    bool pressed = false;
    float downX = 0.f;
    float downY = 0.f;
};
