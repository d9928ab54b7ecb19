// Terrain points under the mouse for the globe tools' click handlers.
#include "FeatureNodeStruct.h"

#include <osgEarth/MapNode>
#include <osgEarth/Terrain>
#include <osgViewer/View>

bool FeatureNodeStruct::getHeightGeoPointUnderMouse(osgGA::GUIActionAdapter& aa, float x, float y,
                                                    osgEarth::MapNode* mapNode, osgEarth::GeoPoint& out)
{
    // Null when the adapter is no osgViewer view, which the next test turns into false.
    auto* view = dynamic_cast<osgViewer::View*>(&aa);
    if (!view || !mapNode || !mapNode->getTerrain()) {
        return false;
    }
    osg::Vec3d world;
    if (!mapNode->getTerrain()->getWorldCoordsUnderMouse(view, x, y, world)) {
        return false;
    }
    osgEarth::GeoPoint point;
    point.fromWorld(mapNode->getMapSRS(), world);
    // The terrain pick supplies the position; the height is looked up anew so that layer models
    // count too. The output is written only on success.
    out = getHeightGeoPoint(point, mapNode);
    return true;
}
