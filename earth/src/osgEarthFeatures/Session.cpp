/*
 * Gives feature processing one place to ask for the map, its spatial reference, its read options
 * and a terrain resolver. Map and map node are held through pointers that must be locked first, so
 * the getters return null once the object is gone. A reference set by setMapSRS takes precedence
 * over the map's.
 */
#include <osgEarthFeatures/Session>

#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>

namespace osgEarth {
namespace Features {

Session::Session(const Map* map, StyleSheet* styles, const osgDB::Options* dbOptions)
    : _map(const_cast<Map*>(map)), _styles(styles), _dbOptions(dbOptions)
{
    // Options passed by the caller win; the map's are only a fallback.
    if (!_dbOptions.valid() && map)
        _dbOptions = map->getReadOptions();
}

Session::Session(MapNode* mapNode, StyleSheet* styles)
    : _map(mapNode ? mapNode->getMap() : nullptr), _mapNode(mapNode), _styles(styles)
{
    if (mapNode && mapNode->getMap())
        _dbOptions = mapNode->getMap()->getReadOptions();
}

const Map* Session::getMap() const
{
    osg::ref_ptr<Map> map;
    if (_map.lock(map))
        return map.get();
    return nullptr;
}

MapNode* Session::getMapNode() const
{
    osg::ref_ptr<MapNode> node;
    if (_mapNode.lock(node))
        return node.get();
    return nullptr;
}

// A null node, or one without a map, leaves the earlier map in place. The read options are not
// refreshed here.
void Session::setMapNode(MapNode* mapNode)
{
    _mapNode = mapNode;
    if (mapNode && mapNode->getMap())
        _map = mapNode->getMap();
}

const SpatialReference* Session::getMapSRS() const
{
    if (_srsGiven)
        return _srs.get();
    const Map* map = getMap();
    return map ? map->getSRS() : nullptr;
}

bool Session::isGeocentric() const
{
    if (_srsGiven)
        return _geocentric;
    const Map* map = getMap();
    if (map)
        return map->isGeocentric();
    // With neither a given reference nor a map, geocentric is the default answer.
    return true;
}

// A null reference withdraws the override, so the getters ask the map again. The geocentric flag
// is dropped for a projected reference.
void Session::setMapSRS(const SpatialReference* srs, bool geocentric)
{
    _srs = srs;
    _geocentric = geocentric && srs && !srs->isProjected();
    _srsGiven = srs != nullptr;
}

// An explicitly set resolver comes before the map node's terrain.
const TerrainResolver* Session::getTerrainResolver() const
{
    if (_resolver)
        return _resolver;
    MapNode* node = getMapNode();
    return node ? node->getTerrain() : nullptr;
}

} // namespace Features
} // namespace osgEarth
