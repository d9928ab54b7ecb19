#pragma once
// The place-model dialog's globe handler: a left click (press and release at
// the same window point) places a model at the picked point; a move without
// a button shows the terrain point under the mouse. It consumes nothing.
#include <osg/ref_ptr>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>
#include <osgGA/GUIEventHandler>

class PlaceModelDialog;

namespace osgViewer {
class View;
}

struct ModelListMouseHandler : public osgGA::GUIEventHandler
{
    ModelListMouseHandler(PlaceModelDialog* dialog, osg::ref_ptr<osgEarth::MapNode> mapNode);
    ModelListMouseHandler(const ModelListMouseHandler& other) = default;
    ModelListMouseHandler(ModelListMouseHandler&& other) = default;

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    // The point, surface normal and up direction a click at the event's
    // place picks; false when neither terrain nor scene is hit.
    static bool pickPoint(osgViewer::View* view, const osgGA::GUIEventAdapter& ea, osgEarth::MapNode* mapNode,
                          osgEarth::GeoPoint& point, osg::Vec3d& normal, osg::Vec3d& up);
    // A map point in longitude and latitude when the map is Mercator (height 0).
    static osgEarth::GeoPoint geographic(const osgEarth::GeoPoint& point, osgEarth::MapNode* mapNode);

    PlaceModelDialog* dialog;
    osg::ref_ptr<osgEarth::MapNode> mapNode;
    bool pressed = false;
    float pressX = 0.0f;
    float pressY = 0.0f;

protected:
    ~ModelListMouseHandler() override;
};
