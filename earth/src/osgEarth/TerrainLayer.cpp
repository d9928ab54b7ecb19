/*
 * Keeps a terrain layer's settings in step with their Config form, and opens the tile source that
 * supplies the layer's data. One key table drives both reading and writing of the layer's own
 * settings, while driver settings are held apart in _driver, built from the same _conf. Opening
 * settles first the tile source and then the profile, and returns an error Status at the first
 * step that fails.
 */
#include <osgEarth/TerrainLayer>

#include "OptionsWriting.h"

namespace osgEarth {

TerrainLayerOptions::TerrainLayerOptions(const ConfigOptions& options)
    : VisibleLayerOptions(options), _minLevel(0u), _maxLevel(23u), _minResolution(0.0), _maxResolution(0.0),
      _loadingWeight(1.0f), _edgeBufferRatio(0.0), _reprojectedTileSize(256u), _driver(_conf)
{
    // Must follow the initializers, so that values read from _conf replace the defaults instead of
    // being overwritten by them.
    fromConfig(_conf);
}

// A new setting needs a row here to be both loaded and saved, since fromConfig and writeConfig
// share this table.
const OptionsKeyTable<TerrainLayerOptions>& TerrainLayerOptions::keys()
{
    static const OptionsKeyTable<TerrainLayerOptions> table =
        OptionsKeyTable<TerrainLayerOptions>()
            .value("min_level", &TerrainLayerOptions::_minLevel)
            .value("max_level", &TerrainLayerOptions::_maxLevel)
            .value("min_resolution", &TerrainLayerOptions::_minResolution)
            .value("max_resolution", &TerrainLayerOptions::_maxResolution)
            .value("loading_weight", &TerrainLayerOptions::_loadingWeight)
            .value("edge_buffer_ratio", &TerrainLayerOptions::_edgeBufferRatio)
            .value("reprojected_tilesize", &TerrainLayerOptions::_reprojectedTileSize)
            .value("vdatum", &TerrainLayerOptions::_vdatum)
            .object("cache_policy", &TerrainLayerOptions::_cachePolicy);
    return table;
}

void TerrainLayerOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
}

void TerrainLayerOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
    // Rebuilt from the member _conf, not the conf argument, so the base class merge has to run
    // first.
    _driver = TileSourceOptions(_conf);
}

void TerrainLayerOptions::writeConfig(Config& conf) const
{
    // Driver settings first: the layer's own keys (such as "name") win.
    OptionsWriting::mergeInPlace(conf, _driver.getConfig());
    VisibleLayerOptions::writeConfig(conf);
    keys().write(conf, *this);
}

// --- TerrainLayer ------------------------------------------------------------------

TerrainLayer::TerrainLayer(TerrainLayerOptions* optionsPtr) : VisibleLayer(optionsPtr), _terrainOptions(optionsPtr) {}

TerrainLayer::~TerrainLayer() = default;

// Ignored once the layer is open; a source set before that takes precedence over the configured
// driver in openImplementation.
void TerrainLayer::setTileSource(TileSource* source)
{
    if (!isOpen())
        _tileSource = source;
}

const DataExtentList& TerrainLayer::getDataExtents() const
{
    // Static because the method returns a reference, which must stay valid when there is no tile
    // source.
    static const DataExtentList s_none;
    return _tileSource.valid() ? _tileSource->getDataExtents() : s_none;
}

bool TerrainLayer::isKeyInLegalRange(const TileKey& key) const
{
    if (!key.valid())
        return false;
    // Both bounds are inclusive: with levels 0 to 23, LOD 23 passes and 24 does not.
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

    // A profile already set wins, then the one in the driver options, then the tile source's own.
    if (!_profile.valid() && opt.driver().profile().isSet()) {
        const Status counts = Profile::check(opt.driver().profile().get());
        if (counts.isError())
            return counts;
        _profile = Profile::create(opt.driver().profile().get());
    }
    // Read only after the source has opened successfully.
    if (!_profile.valid())
        _profile = _tileSource->getProfile();
    if (!_profile.valid())
        return Status(Status::ConfigurationError, "No profile");
    return Status::OK();
}

} // namespace osgEarth
