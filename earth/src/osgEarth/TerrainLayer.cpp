#include <osgEarth/TerrainLayer>

#include "OptionsWriting.h"

namespace osgEarth {

TerrainLayerOptions::TerrainLayerOptions(const ConfigOptions& options)
    : VisibleLayerOptions(options), _minLevel(0u), _maxLevel(23u), _minResolution(0.0), _maxResolution(0.0),
      _loadingWeight(1.0f), _edgeBufferRatio(0.0), _reprojectedTileSize(256u), _driver(_conf)
{
    fromConfig(_conf);
}

void TerrainLayerOptions::fromConfig(const Config& conf)
{
    conf.get("min_level", _minLevel);
    conf.get("max_level", _maxLevel);
    conf.get("min_resolution", _minResolution);
    conf.get("max_resolution", _maxResolution);
    conf.get("loading_weight", _loadingWeight);
    conf.get("edge_buffer_ratio", _edgeBufferRatio);
    conf.get("reprojected_tilesize", _reprojectedTileSize);
    conf.get("vdatum", _vdatum);
    conf.get("cache_policy", _cachePolicy);
}

void TerrainLayerOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
    _driver = TileSourceOptions(_conf);
}

void TerrainLayerOptions::writeConfig(Config& conf) const
{
    // Driver settings first: the layer's own keys (such as "name") win.
    OptionsWriting::mergeInPlace(conf, _driver.getConfig());
    VisibleLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "min_level", _minLevel);
    OptionsWriting::writeValue(conf, "max_level", _maxLevel);
    OptionsWriting::writeValue(conf, "min_resolution", _minResolution);
    OptionsWriting::writeValue(conf, "max_resolution", _maxResolution);
    OptionsWriting::writeValue(conf, "loading_weight", _loadingWeight);
    OptionsWriting::writeValue(conf, "edge_buffer_ratio", _edgeBufferRatio);
    OptionsWriting::writeValue(conf, "reprojected_tilesize", _reprojectedTileSize);
    OptionsWriting::writeValue(conf, "vdatum", _vdatum);
    OptionsWriting::writeObject(conf, "cache_policy", _cachePolicy);
}

// --- TerrainLayer ------------------------------------------------------------------

TerrainLayer::TerrainLayer(TerrainLayerOptions* optionsPtr) : VisibleLayer(optionsPtr), _terrainOptions(optionsPtr) {}

TerrainLayer::~TerrainLayer() = default;

void TerrainLayer::setTileSource(TileSource* source)
{
    if (!isOpen())
        _tileSource = source;
}

const DataExtentList& TerrainLayer::getDataExtents() const
{
    static const DataExtentList s_none;
    return _tileSource.valid() ? _tileSource->getDataExtents() : s_none;
}

bool TerrainLayer::isKeyInLegalRange(const TileKey& key) const
{
    if (!key.valid())
        return false;
    return key.getLOD() >= getMinLevel() && key.getLOD() <= getMaxLevel();
}

Status TerrainLayer::openImplementation()
{
    const TerrainLayerOptions& opt = *_terrainOptions;
    if (!_tileSource.valid()) {
        const std::string driver = opt.driver().getDriver();
        if (driver.empty())
            return Status(Status::ConfigurationError, "No driver given");
        _tileSource = TileSourceFactory::create(opt.driver());
        if (!_tileSource.valid())
            return Status(Status::ServiceUnavailable, "The driver \"" + driver + "\" is not available");
    }

    const Status& s = _tileSource->open(TileSource::MODE_READ, getReadOptions());
    if (s.isError())
        return s;

    if (!_profile.valid() && opt.driver().profile().isSet()) {
        const Status counts = Profile::check(opt.driver().profile().get());
        if (counts.isError())
            return counts;
        _profile = Profile::create(opt.driver().profile().get());
    }
    if (!_profile.valid())
        _profile = _tileSource->getProfile();
    if (!_profile.valid())
        return Status(Status::ConfigurationError, "No profile");
    return Status::OK();
}

} // namespace osgEarth
