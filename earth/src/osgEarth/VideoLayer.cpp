/*
 * Carries the "url" option of a video layer between Config and its options object, on top of what
 * the image layer options handle.
 */
#include <osgEarth/VideoLayer>

#include "OptionsWriting.h"

namespace osgEarth {

VideoLayerOptions::VideoLayerOptions(const ConfigOptions& options) : ImageLayerOptions(options)
{
    setDefaultKey("video");
    fromConfig(_conf);
}

void VideoLayerOptions::fromConfig(const Config& conf)
{
    conf.get("url", _url);
}

void VideoLayerOptions::mergeConfig(const Config& conf)
{
    ImageLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void VideoLayerOptions::writeConfig(Config& conf) const
{
    ImageLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "url", _url);
}

// Base classes are constructed before members, so ImageLayer receives the address of options that
// are filled only afterwards.
VideoLayer::VideoLayer(const VideoLayerOptions& options) : ImageLayer(&_optionsConcrete), _optionsConcrete(options) {}

} // namespace osgEarth
