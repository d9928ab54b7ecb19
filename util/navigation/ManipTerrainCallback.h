#pragma once
// Told about every terrain tile that enters a view: writes the tile's level
// and ground precision into the main window's status bar and passes the tile
// on to its camera manipulator, both on the GUI thread.
#include <QString>
#include <osg/observer_ptr>
#include <osgEarth/Terrain>

class ZRManip;

class ManipTerrainCallback : public osgEarth::TerrainCallback
{
public:
    explicit ManipTerrainCallback(ZRManip* manip);

    void onTileAdded(const osgEarth::TileKey& key, osg::Node* tile, osgEarth::TerrainCallbackContext& context) override;

    // "Level:<lod>,Precision:<metres>m", translated for the status bar.
    static QString statusText(unsigned lod);

private:
    osg::observer_ptr<ZRManip> _manip;
};
