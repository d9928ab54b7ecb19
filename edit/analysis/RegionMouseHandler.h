#pragma once
// The region drawing tool of the terrain analyses: left clicks on the 3D
// globe become a draped outline, a double-click hands the polygon to the
// owning dialog. A double-click arrives as press, release, double-click,
// release: the first release adds the last point, the double-click hands the
// region over, the last release ends the drawing. The next click starts a new
// region and takes the previous result off the globe.
#include "DrapedOutlineHandler.h"

#include <QList>
#include <functional>
#include <osg/Vec3d>
#include <osgEarth/GeoPoint>

struct RegionMouseHandler : public DrapedOutlineHandler
{
    // fillAlpha: the outline's red fill opacity.
    RegionMouseHandler(osg::ref_ptr<osgEarth::MapNode> mapNode, float fillAlpha);

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

    // Clears the outline and the points and takes the owner's result off the globe.
    void newRegion();
    // Ends the tool: a new region, then the outline leaves the map node.
    void close();

    float pressX = 0.f;
    float pressY = 0.f;
    bool rubberBand = false;
    bool drawing = false;
    bool finished = false;
    QList<osg::Vec3d> points;

    // Picks the terrain under the mouse: (longitude, latitude, terrain height).
    // Replaceable so the event protocol can be driven without a scene.
    using Picker = std::function<bool(osgGA::GUIActionAdapter&, float x, float y, osg::Vec3d& out)>;
    Picker picker;

protected:
    // The owner's part: a finished region, taking its result off the globe
    // and whether the globe is ignored for now.
    virtual void regionFinished(const QList<osg::Vec3d>& region) = 0;
    virtual void removeResult() = 0;
    virtual bool ignoring() const { return false; }

private:
    bool pick(osgGA::GUIActionAdapter& aa, float x, float y, osg::Vec3d& out) const;
};
