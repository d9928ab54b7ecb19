#pragma once
// The line-of-sight tool's globe input: a left click (press and release at
// the same window position) on the terrain places a point; while a placement
// runs, mouse movement updates it. Events are never consumed.
#include <QList>
#include <osg/ref_ptr>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>
#include <osgGA/GUIEventHandler>

class LosDialog;

struct LosMouseHandler : public osgGA::GUIEventHandler
{
    LosMouseHandler(LosDialog* dialog, osg::ref_ptr<osgEarth::MapNode> mapNode);

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;
    // Drops a placement in progress.
    void reset();

    osg::ref_ptr<osgEarth::MapNode> mapNode;
    LosDialog* dialog = nullptr;
    bool pressed = false;
    float pressX = 0.f;
    float pressY = 0.f;
    bool tracking = false;
    QList<osgEarth::GeoPoint> points;

private:
    bool pick(osgGA::GUIActionAdapter& aa, float x, float y, osgEarth::GeoPoint& out) const;
};
