#pragma once
// Reading a map document for the host's two views: the 3D map as the
// document describes it, and the linked 2D map from the same document as a
// projected spherical-Mercator map.
#include <QString>
#include <QStringList>
#include <osg/ref_ptr>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/Progress>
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
    // The document is parsed once. With progress, a read cancelled through
    // it stops at its next step (between elements while the text is parsed)
    // and gives no maps.
    static Maps read(const QString& path, osgEarth::ProgressCallback* progress = nullptr);

    // One line per layer that failed to open, "name: reason" (a layer that
    // failed only in the 2D map says so).
    static QStringList layerFailures(const Maps& maps);

    // Writes the 3D map's layers with the 3D map node's document (the
    // document of record: annotations, contour map, vertical scale and what
    // the panels edit live in the map node's copy) to path.
    static osgEarth::Status write(const osgEarth::MapNode* node3d, const QString& path);
};
