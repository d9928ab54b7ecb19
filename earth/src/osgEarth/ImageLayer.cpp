/*
 * Keeps the settings of an image layer and turns tile keys into georeferenced images. The options
 * pass through one table of key names for both reading and writing, while the colour filters
 * travel beside it as a nested block. A request for an image goes through checks of the layer's
 * state, the key's level and profile and the source's data before any pixels are read, and a
 * failed check yields GeoImage::INVALID.
 */
#include <osgEarth/ImageLayer>

#include <osgEarth/Progress>

#include "OptionsWriting.h"

namespace osgEarth {

ImageLayerOptions::ImageLayerOptions(const ConfigOptions& options)
    : TerrainLayerOptions(options), _minRange(0.0f), _maxRange(3.402823466e+38f), _attenuationRange(0.0f),
      _shared(false), _coverage(false), _featherPixels(false)
{
    setDefaultKey("image");
    fromConfig(_conf);
}

// Delegates with an empty "image" config so that the defaults are in place, then sets name and
// driver directly.
ImageLayerOptions::ImageLayerOptions(const std::string& name, const TileSourceOptions& driverOptions)
    : ImageLayerOptions(ConfigOptions(Config("image")))
{
    this->name() = name;
    driver() = driverOptions;
}

const OptionsKeyTable<ImageLayerOptions>& ImageLayerOptions::keys()
{
    // Built once, on the first call, and shared by fromConfig and writeConfig, so an entry added
    // here is both read and written.
    static const OptionsKeyTable<ImageLayerOptions> table =
        OptionsKeyTable<ImageLayerOptions>()
            .value("nodata_image", &ImageLayerOptions::_noDataImageFilename)
            .value("min_range", &ImageLayerOptions::_minRange)
            .value("max_range", &ImageLayerOptions::_maxRange)
            .value("attenuation_range", &ImageLayerOptions::_attenuationRange)
            .value("shared", &ImageLayerOptions::_shared)
            .value("coverage", &ImageLayerOptions::_coverage)
            .value("feather_pixels", &ImageLayerOptions::_featherPixels)
            .value("texture_compression", &ImageLayerOptions::_textureCompression);
    return table;
}

void ImageLayerOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
    _colorFilters = conf.child("color_filters");
}

void ImageLayerOptions::mergeConfig(const Config& conf)
{
    TerrainLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void ImageLayerOptions::writeConfig(Config& conf) const
{
    TerrainLayerOptions::writeConfig(conf);
    keys().write(conf, *this);
    if (_colorFilters.empty()) {
        // Without this, a block already in conf would outlive the filters it came from.
        conf.remove("color_filters");
    } else if (conf.child("color_filters") != _colorFilters) {
        // The key is forced on a copy, since this method is const and the stored filters may carry
        // another key.
        Config block = _colorFilters;
        block.setKey("color_filters");
        OptionsWriting::writeBlock(conf, block);
    }
}

// --- ImageLayer ----------------------------------------------------------------------

ImageLayer::ImageLayer(const ImageLayerOptions& options)
    : TerrainLayer(&_optionsConcrete), _optionsConcrete(options), _imageOptions(&_optionsConcrete)
{
}

// For callers that own the options object: base class and layer both keep this pointer rather than
// using _optionsConcrete, so it must outlive the layer.
ImageLayer::ImageLayer(ImageLayerOptions* optionsPtr) : TerrainLayer(optionsPtr), _imageOptions(optionsPtr) {}

GeoImage ImageLayer::createImage(const TileKey& key, ProgressCallback* progress)
{
    if (!getEnabled() || open().isError())
        return GeoImage::INVALID;
    TileSource* source = getTileSource();
    if (!isKeyInLegalRange(key) || !getProfile())
        return GeoImage::INVALID;
    // A source that warps its data serves the key itself; others only keys
    // of the layer's profile.
    if (!key.getProfile()->isHorizEquivalentTo(getProfile()) && !(source && source->servesAnyProfile()))
        return GeoImage::INVALID;
    // A missing source was tolerated in the profile test above and is turned away here, before the
    // first unguarded use.
    if (!source || !source->hasData(key))
        return GeoImage::INVALID;
    if (progress && progress->isCanceled())
        return GeoImage::INVALID;
    osg::ref_ptr<osg::Image> image = source->createImage(key, progress);
    if (!image.valid())
        return GeoImage::INVALID;
    // The pixels are labelled with the key's extent, so the source has to deliver exactly that
    // area.
    return GeoImage(image.get(), key.getExtent());
}

} // namespace osgEarth
