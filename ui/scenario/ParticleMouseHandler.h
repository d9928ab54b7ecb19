#pragma once
// The particle editor's globe input: a left click (press and release at the
// same window position) on the terrain hands the clicked point, with the
// height of the scene under it, to the editor. Events are never consumed.
#include <osg/ref_ptr>
#include <osgEarth/GeoPoint>
#include <osgEarth/MapNode>
#include <osgGA/GUIEventHandler>

class ParticleDialog;

class ParticleMouseHandler : public osgGA::GUIEventHandler
{
public:
    ParticleMouseHandler(ParticleDialog* dialog, osg::ref_ptr<osgEarth::MapNode> mapNode);

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    // The editor goes before the handler: no point reaches it any more.
    void detach() { dialog = nullptr; }

    osg::ref_ptr<osgEarth::MapNode> mapNode;
    ParticleDialog* dialog = nullptr;
    bool pressed = false;
    float pressX = 0.f;
    float pressY = 0.f;

protected:
    // The terrain point under the window position (map SRS, z the height of
    // the scene there); false when the terrain does not answer.
    virtual bool pick(osgGA::GUIActionAdapter& aa, float x, float y, osgEarth::GeoPoint& out) const;
};
