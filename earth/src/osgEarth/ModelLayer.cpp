#include <osgEarth/ModelLayer>

#include "OptionsWriting.h"

namespace osgEarth {

ModelLayerOptions::ModelLayerOptions(const ConfigOptions& options)
    : VisibleLayerOptions(options), _driver(_conf), _maskMinLevel(0u)
{
    setDefaultKey("model");
    fromConfig(_conf);
}

void ModelLayerOptions::fromConfig(const Config& conf)
{
    conf.get("mask_min_level", _maskMinLevel);
}

void ModelLayerOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
    _driver = DriverConfigOptions(_conf);
}

void ModelLayerOptions::writeConfig(Config& conf) const
{
    OptionsWriting::mergeInPlace(conf, _driver.getConfig());
    VisibleLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "mask_min_level", _maskMinLevel);
}

ModelLayer::ModelLayer(const ModelLayerOptions& options)
    : VisibleLayer(&_optionsConcrete), _optionsConcrete(options), _node(new osg::Group())
{
    _node->setName(getName());
}

} // namespace osgEarth
