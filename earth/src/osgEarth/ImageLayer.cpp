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

ImageLayerOptions::ImageLayerOptions(const std::string& name, const TileSourceOptions& driverOptions)
    : ImageLayerOptions(ConfigOptions(Config("image")))
{
    this->name() = name;
    driver() = driverOptions;
}

void ImageLayerOptions::fromConfig(const Config& conf)
{
    conf.get("nodata_image", _noDataImageFilename);
    conf.get("min_range", _minRange);
    conf.get("max_range", _maxRange);
    conf.get("attenuation_range", _attenuationRange);
    conf.get("shared", _shared);
    conf.get("coverage", _coverage);
    conf.get("feather_pixels", _featherPixels);
    conf.get("texture_compression", _textureCompression);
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
    OptionsWriting::writeValue(conf, "nodata_image", _noDataImageFilename);
    OptionsWriting::writeValue(conf, "min_range", _minRange);
    OptionsWriting::writeValue(conf, "max_range", _maxRange);
    OptionsWriting::writeValue(conf, "attenuation_range", _attenuationRange);
    OptionsWriting::writeValue(conf, "shared", _shared);
    OptionsWriting::writeValue(conf, "coverage", _coverage);
    OptionsWriting::writeValue(conf, "feather_pixels", _featherPixels);
    OptionsWriting::writeValue(conf, "texture_compression", _textureCompression);
    if (_colorFilters.empty()) {
        conf.remove("color_filters");
    } else if (conf.child("color_filters") != _colorFilters) {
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

ImageLayer::ImageLayer(ImageLayerOptions* optionsPtr) : TerrainLayer(optionsPtr), _imageOptions(optionsPtr) {}

GeoImage ImageLayer::createImage(const TileKey& key, ProgressCallback* progress)
{
    if (!getEnabled() || open().isError())
        return GeoImage::INVALID;
    if (!isKeyInLegalRange(key) || !getProfile() || !key.getProfile()->isHorizEquivalentTo(getProfile()))
        return GeoImage::INVALID;
    TileSource* source = getTileSource();
    if (!source || !source->hasData(key))
        return GeoImage::INVALID;
    if (progress && progress->isCanceled())
        return GeoImage::INVALID;
    osg::ref_ptr<osg::Image> image = source->createImage(key, progress);
    if (!image.valid())
        return GeoImage::INVALID;
    return GeoImage(image.get(), key.getExtent());
}

} // namespace osgEarth
