#pragma once
// Captures a mask outline on the 3D globe for the mask dialog: single clicks
// add points, the mouse drags a rubber-band point, a double click closes the
// outline and hands its points to the dialog.
#include "DrapedOutlineHandler.h"

#include <QList>
#include <osgEarth/GeoData>

class AddNodeDlg;

struct MaskLayerMouseHandler : public DrapedOutlineHandler
{
    MaskLayerMouseHandler(AddNodeDlg* dlg, osg::ref_ptr<osgEarth::MapNode> mapNode);

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;
    // Empties the outline and the points; drawing starts again at the next click.
    void clear();
    // clear(), then takes the outline node off the map node.
    void removeNode();

    AddNodeDlg* dlg;
    bool pressed = false;
    float downX = 0.f;
    float downY = 0.f;
    bool moving = false;
    bool drawing = false;
    bool finished = false;
    QList<osgEarth::GeoPoint> points;

protected:
    // The terrain point under the mouse (height from the loaded tiles); false
    // where there is no terrain.
    virtual bool pointUnderMouse(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa,
                                 osgEarth::GeoPoint& out);
};
