/*
 * Reads and writes the settings of an elevation layer and produces its height fields. One key
 * table serves both reading and writing, so a setting added there is handled in both directions.
 * createHeightField passes a tile request through a row of checks, asks the tile source for the
 * posts, and then gives unusable posts a single agreed value before the field is returned with the
 * key's extent.
 */
#include <osgEarth/ElevationLayer>

#include <osgEarth/GeoCommon>
#include <osgEarth/Progress>

namespace osgEarth {

ElevationLayerOptions::ElevationLayerOptions(const ConfigOptions& options)
    : TerrainLayerOptions(options), _offset(false), _noDataPolicy(NODATA_DEFAULT)
{
    setDefaultKey("elevation");
    // Read here because the base constructor runs before _offset and _noDataPolicy are
    // initialised; values read earlier would be overwritten by the defaults.
    fromConfig(_conf);
}

ElevationLayerOptions::ElevationLayerOptions(const std::string& name, const TileSourceOptions& driverOptions)
    : ElevationLayerOptions(ConfigOptions(Config("elevation")))
{
    this->name() = name;
    driver() = driverOptions;
}

const OptionsKeyTable<ElevationLayerOptions>& ElevationLayerOptions::keys()
{
    static const OptionsKeyTable<ElevationLayerOptions> table =
        OptionsKeyTable<ElevationLayerOptions>()
            .value("offset", &ElevationLayerOptions::_offset)
            .choice("nodata_policy", &ElevationLayerOptions::_noDataPolicy,
                    {{"default", NODATA_DEFAULT}, {"interpolate", NODATA_INTERPOLATE}, {"msl", NODATA_MSL}});
    return table;
}

void ElevationLayerOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
}

void ElevationLayerOptions::mergeConfig(const Config& conf)
{
    TerrainLayerOptions::mergeConfig(conf);
    // fromConfig covers only this class's own keys, so the base merge above is needed for the
    // rest.
    fromConfig(conf);
}

void ElevationLayerOptions::writeConfig(Config& conf) const
{
    TerrainLayerOptions::writeConfig(conf);
    keys().write(conf, *this);
}

// --- ElevationLayer --------------------------------------------------------------------

ElevationLayer::ElevationLayer(const ElevationLayerOptions& options)
    : TerrainLayer(&_optionsConcrete), _optionsConcrete(options), _elevationOptions(&_optionsConcrete)
{
}

ElevationLayer::ElevationLayer(ElevationLayerOptions* optionsPtr)
    : TerrainLayer(optionsPtr), _elevationOptions(optionsPtr)
{
}

GeoHeightField ElevationLayer::createHeightField(const TileKey& key, ProgressCallback* progress, unsigned posts)
{
    if (!getEnabled() || open().isError())
        return GeoHeightField::INVALID;
    // Posts are not reprojected here, so the key must come from a profile horizontally equivalent
    // to the layer's own.
    if (!isKeyInLegalRange(key) || !getProfile() || !key.getProfile()->isHorizEquivalentTo(getProfile()))
        return GeoHeightField::INVALID;
    TileSource* source = getTileSource();
    if (!source || !source->hasData(key))
        return GeoHeightField::INVALID;
    if (progress && progress->isCanceled())
        return GeoHeightField::INVALID;
    // A posts value of 0 or 1 selects the source's own tile size.
    osg::ref_ptr<osg::HeightField> hf =
        posts >= 2 ? source->createHeightFieldOfSize(key, posts, progress) : source->createHeightField(key, progress);
    if (!hf.valid())
        return GeoHeightField::INVALID;

    const float noData = source->getNoDataValue();
    const float minValid = source->getMinValidValue();
    const float maxValid = source->getMaxValidValue();
    // Under NODATA_MSL a gap becomes a real height of 0, which ElevationQuery takes as data and so
    // does not look at lower layers; the other policies leave the gap marked.
    const float replacement =
        _elevationOptions->noDataPolicy().get() == ElevationLayerOptions::NODATA_MSL ? 0.0f : NO_DATA_VALUE;
    for (unsigned r = 0; r < hf->getNumRows(); ++r) {
        for (unsigned c = 0; c < hf->getNumColumns(); ++c) {
            const float h = hf->getHeight(c, r);
            // With a valid range of -500 to 9000, a post of 12000 is replaced. The last test
            // catches posts that already hold the marker when the source declares a different
            // no-data value, so that NODATA_MSL turns them into 0 too.
            if (h == noData || h < minValid || h > maxValid || h == NO_DATA_VALUE)
                hf->setHeight(c, r, replacement);
        }
    }
    return GeoHeightField(hf.get(), key.getExtent());
}

} // namespace osgEarth
