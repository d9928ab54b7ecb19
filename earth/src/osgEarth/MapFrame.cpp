/*
 * Keeps a private copy of a map's layer list, so readers can walk it without the map's lock while
 * the map changes. The copy goes stale until sync() compares revisions and fetches it again.
 */
#include <osgEarth/MapFrame>

namespace osgEarth {

MapFrame::MapFrame(const Map* map)
{
    setMap(map);
}

void MapFrame::setMap(const Map* map)
{
    _map = map;
    _layers.clear();
    // Without this reset, a new map at the same revision as the old one would look already synced.
    _revision = -1;
    sync();
}

bool MapFrame::sync()
{
    osg::ref_ptr<const Map> map;
    // When the map is gone, the first call drops the layers and reports a change; later calls
    // return false.
    if (!_map.lock(map)) {
        const bool had = !_layers.empty();
        _layers.clear();
        return had;
    }
    if (map->getDataModelRevision() == _revision)
        return false;
    // Stores the revision returned with the list, since the map may have changed after the check
    // above.
    _revision = map->getLayers(_layers);
    return true;
}

bool MapFrame::needsSync() const
{
    osg::ref_ptr<const Map> map;
    if (!_map.lock(map))
        return !_layers.empty();
    return map->getDataModelRevision() != _revision;
}

// Lets go of the layers but keeps the map, so a later sync() can refill the frame.
void MapFrame::release()
{
    _layers.clear();
    _revision = -1;
}

unsigned MapFrame::getIndexOfLayer(const Layer* layer) const
{
    for (unsigned i = 0; i < _layers.size(); ++i) {
        if (_layers[i].get() == layer)
            return i;
    }
    return static_cast<unsigned>(_layers.size());
}

bool MapFrame::containsLayer(UID uid) const
{
    for (const auto& layer : _layers) {
        if (layer->getUID() == uid)
            return true;
    }
    return false;
}

ImageLayerVector MapFrame::getImageLayers() const
{
    ImageLayerVector out;
    getLayers(out);
    return out;
}

ElevationLayerVector MapFrame::getElevationLayers() const
{
    ElevationLayerVector out;
    getLayers(out);
    return out;
}

ModelLayerVector MapFrame::getModelLayers() const
{
    ModelLayerVector out;
    getLayers(out);
    return out;
}

MaskLayerVector MapFrame::getTerrainMaskLayers() const
{
    MaskLayerVector out;
    getLayers(out);
    return out;
}

const Profile* MapFrame::getProfile() const
{
    osg::ref_ptr<const Map> map;
    return _map.lock(map) ? map->getProfile() : nullptr;
}

} // namespace osgEarth
