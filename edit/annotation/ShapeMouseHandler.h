#pragma once
// The mouse handler the drawing dialog installs in one view: a left click
// (a release at exactly the press position) adds a point, a move drags the
// rubber band, a double click ends the shape, a right release closes the
// dialog.
#include <QPointer>
#include <osg/observer_ptr>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>
#include <osgGA/GUIEventHandler>

class ShapeDialog;

class ShapeMouseHandler : public osgGA::GUIEventHandler
{
public:
    ShapeMouseHandler(ShapeDialog* dialog, osgEarth::MapNode* mapNode);

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    // Forgets the last click: moves show no rubber band until the next one.
    void clearDisplay() { lastClick[0] = -500.0; }
    bool isGeographic() const { return geographic; }
    bool hasClicked() const { return lastClick[0] != -500.0; }

    // The map point under the window position of a view (terrain height in
    // the 3D view); false when there is no terrain there.
    bool pointUnderMouse(osgGA::GUIActionAdapter& aa, float x, float y, osgEarth::GeoPoint& out,
                         osg::Vec3d* world = nullptr) const;

private:
    QPointer<ShapeDialog> dialog;
    osg::observer_ptr<osgEarth::MapNode> mapNode;
    bool geographic = true;
    int pressedButton = -1;
    float pressX = 0.0f;
    float pressY = 0.0f;
    double lastClick[3] = {-500.0, 0.0, 0.0};
};
