#pragma once
// Captures a mask outline on the 3D globe for the mask dialog: single clicks
// add points, the mouse drags a rubber-band point, a double click closes the
// outline and hands its points to the dialog.
#include <QList>
#include <osg/ref_ptr>
#include <osgEarth/GeoData>
#include <osgEarth/MapNode>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthFeatures/Feature>
#include <osgGA/GUIEventHandler>

class AddNodeDlg;

struct MaskLayerMouseHandler : public osgGA::GUIEventHandler
{
    MaskLayerMouseHandler(AddNodeDlg* dlg, osg::ref_ptr<osgEarth::MapNode> mapNode);

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;
    // Empties the outline and the points; drawing starts again at the next click.
    void clear();
    // clear(), then takes the outline node off the map node.
    void removeNode();

    AddNodeDlg* dlg;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    osg::ref_ptr<osgEarth::Annotation::FeatureNode> featureNode;
    osg::ref_ptr<osgEarth::Features::Feature> feature;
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
