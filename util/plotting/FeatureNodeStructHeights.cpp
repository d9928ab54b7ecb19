// Heights of points: on the layer scene graphs or the terrain as loaded, and
// from the map's elevation data.
#include "FeatureNodeStruct.h"
#include "ZRCommon.h"

#include <osgEarth/ElevationQuery>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/Terrain>

#include <vector>

namespace {

const char* const kDynamicModel = "dynamic model";

// Every node named "dynamic model" that setNodeIsVisible reaches, with its mask.
void collectDynamicModels(osg::Group* group, std::vector<std::pair<osg::ref_ptr<osg::Node>, unsigned>>& out)
{
    // A null group ends the loop at once, so the caller need not test its layer group first.
    for (unsigned i = 0; group && i < group->getNumChildren(); ++i) {
        osg::Group* child = group->getChild(i)->asGroup();
        if (!child) {
            continue;
        }
        osg::Node* found = nullptr;
        if (child->getName() == kDynamicModel) {
            found = child;
        } else {
            // A child without the name is searched one subtree at a time and the search stops at
            // the first hit, so each child adds at most one entry.
            for (unsigned k = 0; k < child->getNumChildren() && !found; ++k) {
                found = ZRCommon::findNodeInNode(kDynamicModel, child->getChild(k));
            }
        }
        if (found) {
            // The reference keeps the node alive until its mask is put back.
            out.emplace_back(found, found->getNodeMask());
        }
    }
}

} // namespace

osgEarth::GeoPoint FeatureNodeStruct::getHeightGeoPoint(osgEarth::GeoPoint point, osgEarth::MapNode* mapNode)
{
    osgEarth::GeoPoint result = point;
    if (!mapNode || !mapNode->getTerrain()) {
        return result;
    }
    osg::Group* layers = mapNode->getLayerNodeGroup();

    // Moving models are hidden for the query; each gets its own mask back.
    std::vector<std::pair<osg::ref_ptr<osg::Node>, unsigned>> models;
    // The masks have to be read before the models are hidden; read afterwards, the hidden state
    // would be what gets restored.
    collectDynamicModels(layers, models);
    if (layers) {
        ZRCommon::setNodeIsVisible(kDynamicModel, layers, false);
    }

    const osgEarth::SpatialReference* srs = mapNode->getMapSRS();
    osgEarth::GeoPoint p = point.transform(srs);
    double h = 0.0;
    double found = 0.0;
    // The layer graph is asked first. The terrain alone is tried only when that gives no height
    // and the map has elevation layers; if both fail, the height stays 0.
    if (p.isValid() && mapNode->getTerrain()->getHeight(layers, srs, p.x(), p.y(), &found)) {
        h = found < -99999.0 ? 0.0 : found;
    } else if (p.isValid() && mapNode->getMap()->getNumElevationLayers() > 0) {
        if (mapNode->getTerrain()->getHeight(srs, p.x(), p.y(), &found)) {
            h = found;
        }
    }

    // No return stands between hiding the models and this loop; one added there would leave them
    // hidden.
    for (auto& m : models) {
        m.first->setNodeMask(m.second);
    }
    // Only z changes: position and SRS are those passed in, since the lookup used a transformed
    // copy. When no height was found the old altitude gives way to 0.
    result.z() = h;
    return result;
}

osgEarth::GeoPoint FeatureNodeStruct::getHeightGeoPoint(osg::Vec3d world, osgEarth::MapNode* mapNode)
{
    // Without a map node this stays default-constructed and is returned like that.
    osgEarth::GeoPoint point;
    if (mapNode) {
        point.fromWorld(mapNode->getMapSRS(), world);
    }
    return getHeightGeoPoint(point, mapNode);
}

osgEarth::GeoPoint FeatureNodeStruct::getQueryGeoPoint(osgEarth::GeoPoint point, osgEarth::Map* map, double resolution)
{
    osgEarth::GeoPoint result = point;
    if (!map) {
        return result;
    }
    // Reads the elevation data of the map and not the scene, so the layer models have no part in
    // this height.
    osgEarth::ElevationQuery query(map);
    result.z() = query.getElevation(result, resolution);
    return result;
}

osgEarth::GeoPoint FeatureNodeStruct::getQueryGeoPoint(osg::Vec3d world, osgEarth::Map* map, double resolution)
{
    osgEarth::GeoPoint point;
    if (map) {
        point.fromWorld(map->getSRS(), world);
    }
    return getQueryGeoPoint(point, map, resolution);
}
