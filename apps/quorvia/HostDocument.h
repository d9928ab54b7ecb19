#pragma once
// Reading a map document for the host's two views: the 3D map as the
// document describes it, and the linked 2D map from the same document as a
// projected spherical-Mercator map.
#include <QString>
#include <osg/ref_ptr>
#include <osgEarth/Map>
#include <osgEarth/Status>

class HostDocument
{
public:
    struct Maps
    {
        osg::ref_ptr<osgEarth::Map> map3d;
        osg::ref_ptr<osgEarth::Map> map2d;
        osgEarth::Status status;
    };

    // Both maps of the document at path, or a status that says why not.
    // Layers whose "is2d3d" leaves out the 2D view are disabled in the 2D map.
    static Maps read(const QString& path);

    // Writes the 3D map (the document of record) to path.
    static osgEarth::Status write(const osgEarth::Map* map3d, const QString& path);
};
