#pragma once
// The base of the tools that draw an outline on the 3D globe: a polygon
// feature clamped to the terrain and draped, unlit, held by a feature node
// under the map node, with the steps of a rubber-band outline. The tools keep
// their own click protocol and points.
#include <osg/Vec3d>
#include <osg/ref_ptr>
#include <osgEarth/Color>
#include <osgEarth/GeoData>
#include <osgEarth/MapNode>
#include <osgEarthAnnotation/FeatureNode>
#include <osgEarthFeatures/Feature>
#include <osgGA/GUIEventHandler>

struct DrapedOutlineHandler : public osgGA::GUIEventHandler
{
    // How the outline looks; depthBias 0 leaves the depth offset off.
    struct Look
    {
        osgEarth::Color stroke;
        float width;
        unsigned tessellation;
        osgEarth::Color fill;
        float depthBias;
    };

    // Makes the empty outline and puts its node under the map node (where
    // there is one).
    DrapedOutlineHandler(osg::ref_ptr<osgEarth::MapNode> mapNode, const Look& look);

    osg::ref_ptr<osgEarth::MapNode> mapNode;
    osg::ref_ptr<osgEarth::Annotation::FeatureNode> featureNode;
    osg::ref_ptr<osgEarth::Features::Feature> feature;

protected:
    // Empties the outline and marks the node for rebuilding.
    void clearOutline();
    // Takes the outline node off the map node and lets it go.
    void detachOutline();
    // The terrain point under window point (x, y), its height from the loaded
    // tiles; false where there is no terrain.
    bool terrainUnderMouse(osgGA::GUIActionAdapter& aa, float x, float y, osgEarth::GeoPoint& out) const;
    // A clicked point: it takes the rubber-band point's place (ending the
    // band) or is appended.
    void fixOutlinePoint(const osg::Vec3d& point, bool& rubberBand);
    // The mouse point: the rubber-band point follows it, made on the first move.
    void moveOutlinePoint(const osg::Vec3d& point, bool& rubberBand);
};
