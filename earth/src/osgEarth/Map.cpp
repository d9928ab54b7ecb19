/*
 * Keeps the ordered layer list, the revision counter, the document settings and the callbacks of a
 * map. A layer edit changes the list and raises the revision under the exclusive layer lock, then
 * releases it and passes a change record to report(). That either delivers the record at once or
 * holds it until the outermost endUpdate(). Separate mutexes guard the document, the layers, and
 * the callbacks with their batch state; callbacks run with none of these held by the notifying
 * code.
 */
#include <osgEarth/Map>

#include <osgEarth/HTTPClient>
#include <osgEarth/Notify>

#include <osgDB/Options>

#include <algorithm>

namespace osgEarth {

Map::Map() : _options(MapOptions())
{
    init();
}

Map::Map(const MapOptions& options) : _options(options)
{
    init();
}

Map::~Map() = default;

void Map::init()
{
    if (_options.profile().isSet())
        _profile = Profile::create(_options.profile().get());
    // Reached both when no profile was configured and when the configured one could not be
    // created; only the second case warns.
    if (!_profile.valid()) {
        if (_options.profile().isSet()) {
            const Status counts = Profile::check(_options.profile().get());
            OE_WARN << "Map \"" << getMapName() << "\": the profile is not understood"
                    << (counts.isError() ? " (" + counts.message() + ")" : std::string()) << "; using the default"
                    << std::endl;
        }
        // A geocentric map defaults to the geodetic profile, any other to spherical mercator.
        _profile =
            Profile::createNamed(_options.isGeocentric() ? Profile::GLOBAL_GEODETIC : Profile::SPHERICAL_MERCATOR);
    }

    _readOptions = new osgDB::Options();
    const ProxySettings proxy = _options.proxySettings();
    if (proxy.isSet())
        proxy.apply(_readOptions.get());
}

// --- document ---------------------------------------------------------------------------

Config Map::getDocumentConfig() const
{
    std::lock_guard<std::mutex> lock(_docMutex);
    return _document;
}

void Map::setDocumentConfig(const Config& doc)
{
    std::lock_guard<std::mutex> lock(_docMutex);
    _document = doc;
}

// Raises the revision although no layer moved, so a frame comparing revisions sees that it is out
// of date.
void Map::mapChange()
{
    const Revision r = ++_revision;
    report(MapModelChange(MapModelChange::MAP_CHANGED, r));
}

// --- layers ---------------------------------------------------------------------------------

void Map::prepareLayer(Layer* layer)
{
    // Read options must be in place before open(). A layer that brings its own keeps them.
    if (!layer->getReadOptions())
        layer->setReadOptions(_readOptions.get());
    // A failed open only warns: the layer still joins the map and carries its error status.
    if (layer->getEnabled() && layer->open().isError())
        OE_WARN << "Layer \"" << layer->getName() << "\" : " << layer->getStatus().toString() << std::endl;
}

void Map::addLayer(Layer* layer)
{
    // The largest unsigned value is clamped to the list size by insertLayer, which means append.
    insertLayer(layer, ~0u);
}

void Map::insertLayer(Layer* layer, unsigned index)
{
    if (!layer)
        return;
    // A new layer may have no references yet. This one keeps it alive while it is opened, and
    // frees it on an early return if nobody else holds it.
    osg::ref_ptr<Layer> hold = layer;
    if (getIndexOfLayer(layer) < getNumLayers())
        return;
    // Opening can be slow and may call back into the map, so it happens before the exclusive lock
    // is taken.
    prepareLayer(layer);

    MapModelChange change;
    {
        std::unique_lock<std::shared_mutex> lock(_layersMutex);
        // Checked again because another thread may have added the same layer while this one was
        // being opened.
        if (std::find(_layers.begin(), _layers.end(), hold) != _layers.end())
            return;
        // With three layers, index 9 becomes 3, the end of the list.
        const unsigned pos = std::min<unsigned>(index, static_cast<unsigned>(_layers.size()));
        _layers.insert(_layers.begin() + pos, hold);
        change = MapModelChange(MapModelChange::ADD_LAYER, ++_revision, layer, static_cast<int>(pos));
    }
    report(change);
}

void Map::removeLayer(Layer* layer)
{
    if (!layer)
        return;
    // Erasing may drop the list's reference, the last one; this keeps the layer valid until the
    // change has been reported.
    osg::ref_ptr<Layer> hold = layer;
    MapModelChange change;
    {
        std::unique_lock<std::shared_mutex> lock(_layersMutex);
        auto it = std::find(_layers.begin(), _layers.end(), hold);
        if (it == _layers.end())
            return;
        const int pos = static_cast<int>(it - _layers.begin());
        _layers.erase(it);
        change = MapModelChange(MapModelChange::REMOVE_LAYER, ++_revision, layer, pos);
    }
    report(change);
}

void Map::moveLayer(Layer* layer, unsigned index)
{
    if (!layer)
        return;
    osg::ref_ptr<Layer> hold = layer;
    MapModelChange change;
    {
        std::unique_lock<std::shared_mutex> lock(_layersMutex);
        auto it = std::find(_layers.begin(), _layers.end(), hold);
        if (it == _layers.end())
            return;
        const unsigned oldPos = static_cast<unsigned>(it - _layers.begin());
        // The index is the position after the move. In A, B, C, moving A to 2 leaves B, C and then
        // inserts at 2, giving B, C, A. The layer was found, so the size is at least 1 and the
        // subtraction cannot wrap.
        const unsigned newPos = std::min<unsigned>(index, static_cast<unsigned>(_layers.size()) - 1);
        if (oldPos == newPos)
            return;
        _layers.erase(it);
        _layers.insert(_layers.begin() + newPos, hold);
        change = MapModelChange(MapModelChange::MOVE_LAYER, ++_revision, layer, static_cast<int>(oldPos),
                                static_cast<int>(newPos));
    }
    report(change);
}

unsigned Map::getNumLayers() const
{
    std::shared_lock<std::shared_mutex> lock(_layersMutex);
    return static_cast<unsigned>(_layers.size());
}

Layer* Map::getLayerAt(unsigned index) const
{
    std::shared_lock<std::shared_mutex> lock(_layersMutex);
    return index < _layers.size() ? _layers[index].get() : nullptr;
}

// With duplicate names, the one lowest in the order is returned.
Layer* Map::getLayerByName(const std::string& name) const
{
    std::shared_lock<std::shared_mutex> lock(_layersMutex);
    for (const auto& layer : _layers) {
        if (layer->getName() == name)
            return layer.get();
    }
    return nullptr;
}

Layer* Map::getLayerByUID(UID uid) const
{
    std::shared_lock<std::shared_mutex> lock(_layersMutex);
    for (const auto& layer : _layers) {
        if (layer->getUID() == uid)
            return layer.get();
    }
    return nullptr;
}

ImageLayer* Map::getImageLayerByName(const std::string& name) const
{
    std::shared_lock<std::shared_mutex> lock(_layersMutex);
    for (const auto& layer : _layers) {
        ImageLayer* image = dynamic_cast<ImageLayer*>(layer.get());
        // A layer of another kind with the same name is passed over, not treated as a failed
        // search.
        if (image && image->getName() == name)
            return image;
    }
    return nullptr;
}

unsigned Map::getIndexOfLayer(const Layer* layer) const
{
    std::shared_lock<std::shared_mutex> lock(_layersMutex);
    for (unsigned i = 0; i < _layers.size(); ++i) {
        if (_layers[i].get() == layer)
            return i;
    }
    // The layer count stands for "not found", so callers compare the result with the count.
    return static_cast<unsigned>(_layers.size());
}

// List and revision are read under one lock, and layer edits change both under the exclusive lock,
// so the copy contains every layer edit up to the returned revision.
Revision Map::getLayers(LayerVector& out) const
{
    std::shared_lock<std::shared_mutex> lock(_layersMutex);
    out = _layers;
    return _revision;
}

// --- callbacks -----------------------------------------------------------------------------

MapCallback* Map::addMapCallback(MapCallback* callback)
{
    if (callback) {
        std::lock_guard<std::mutex> lock(_callbackMutex);
        _callbacks.push_back(callback);
    }
    return callback;
}

void Map::removeMapCallback(MapCallback* callback)
{
    std::lock_guard<std::mutex> lock(_callbackMutex);
    // A callback registered twice is called twice per change, and one removal drops both entries.
    _callbacks.remove_if([callback](const osg::ref_ptr<MapCallback>& c) { return c.get() == callback; });
}

void Map::beginUpdate()
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(_callbackMutex);
        // Tests the depth before raising it: only the step from 0 to 1 announces a batch, and
        // nested calls just count.
        first = (_batchDepth++ == 0);
    }
    if (first)
        deliver({MapModelChange(MapModelChange::BEGIN_BATCH_UPDATE, _revision)});
}

void Map::endUpdate()
{
    std::vector<MapModelChange> out;
    {
        std::lock_guard<std::mutex> lock(_callbackMutex);
        // An unmatched call is ignored, which keeps the depth from going below zero.
        if (_batchDepth == 0)
            return;
        if (--_batchDepth > 0)
            return;
        out.swap(_held);
    }
    // The end marker follows the held changes, so listeners see them in order inside the batch.
    out.push_back(MapModelChange(MapModelChange::END_BATCH_UPDATE, _revision));
    deliver(out);
}

bool Map::isUpdating() const
{
    std::lock_guard<std::mutex> lock(_callbackMutex);
    return _batchDepth > 0;
}

void Map::report(const MapModelChange& change)
{
    {
        std::lock_guard<std::mutex> lock(_callbackMutex);
        if (_batchDepth > 0) {
            _held.push_back(change);
            return;
        }
    }
    deliver({change});
}

void Map::deliver(const std::vector<MapModelChange>& changes)
{
    MapCallbackList callbacks;
    {
        std::lock_guard<std::mutex> lock(_callbackMutex);
        // Working on a copy lets a callback add or remove callbacks without deadlock or a broken
        // iteration. One removed meanwhile still gets the rest of these changes, and the copied
        // references keep it alive.
        callbacks = _callbacks;
    }
    for (const MapModelChange& change : changes) {
        for (const auto& cb : callbacks)
            cb->onMapModelChanged(change);
    }
}

} // namespace osgEarth
