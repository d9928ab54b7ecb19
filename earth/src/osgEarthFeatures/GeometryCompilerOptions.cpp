#include <osgEarthFeatures/GeometryCompiler>

namespace osgEarth {
namespace Features {

GeometryCompilerOptions::GeometryCompilerOptions(const ConfigOptions& conf)
    : ConfigOptions(conf), _maxGranularity(1.0), _geoInterp(GEOINTERP_GREAT_CIRCLE), _mergeGeometry(false),
      _clustering(false), _instancing(false), _ignoreAlt(false), _useVBOs(true), _useTextureArrays(true),
      _optimizeStateSharing(true), _optimize(false), _validate(false), _maxPolyTilingAngle(45.0),
      _shaderPolicy(SHADERPOLICY_GENERATE)
{
    fromConfig(_conf);
}

void GeometryCompilerOptions::fromConfig(const Config& conf)
{
    conf.get("max_granularity", _maxGranularity);
    conf.get("geo_interpolation", "great_circle", _geoInterp, GEOINTERP_GREAT_CIRCLE);
    conf.get("geo_interpolation", "rhumb_line", _geoInterp, GEOINTERP_RHUMB_LINE);
    conf.get("merge_geometry", _mergeGeometry);
    conf.get("clustering", _clustering);
    conf.get("instancing", _instancing);
    if (conf.hasValue("feature_name"))
        _featureNameExpr = StringExpression(conf.value("feature_name"));
    conf.get("ignore_altitude", _ignoreAlt);
    conf.get("use_vbo", _useVBOs);
    conf.get("use_texture_arrays", _useTextureArrays);
    conf.get("optimize_state_sharing", _optimizeStateSharing);
    conf.get("optimize", _optimize);
    conf.get("validate", _validate);
    conf.get("max_polygon_tiling_angle", _maxPolyTilingAngle);
    conf.get("shader_policy", "disable", _shaderPolicy, SHADERPOLICY_DISABLE);
    conf.get("shader_policy", "inherit", _shaderPolicy, SHADERPOLICY_INHERIT);
    conf.get("shader_policy", "generate", _shaderPolicy, SHADERPOLICY_GENERATE);
}

void GeometryCompilerOptions::mergeConfig(const Config& conf)
{
    ConfigOptions::mergeConfig(conf);
    fromConfig(conf);
}

Config GeometryCompilerOptions::getConfig() const
{
    Config conf = ConfigOptions::getConfig();
    conf.set("max_granularity", _maxGranularity);
    if (_geoInterp.isSet())
        conf.set("geo_interpolation", _geoInterp.get() == GEOINTERP_RHUMB_LINE ? "rhumb_line" : "great_circle");
    else
        conf.remove("geo_interpolation");
    conf.set("merge_geometry", _mergeGeometry);
    conf.set("clustering", _clustering);
    conf.set("instancing", _instancing);
    if (_featureNameExpr.isSet())
        conf.set("feature_name", _featureNameExpr->expr());
    else
        conf.remove("feature_name");
    conf.set("ignore_altitude", _ignoreAlt);
    conf.set("use_vbo", _useVBOs);
    conf.set("use_texture_arrays", _useTextureArrays);
    conf.set("optimize_state_sharing", _optimizeStateSharing);
    conf.set("optimize", _optimize);
    conf.set("validate", _validate);
    conf.set("max_polygon_tiling_angle", _maxPolyTilingAngle);
    conf.remove("shader_policy");
    conf.set("shader_policy", "disable", _shaderPolicy, SHADERPOLICY_DISABLE);
    conf.set("shader_policy", "inherit", _shaderPolicy, SHADERPOLICY_INHERIT);
    conf.set("shader_policy", "generate", _shaderPolicy, SHADERPOLICY_GENERATE);
    return conf;
}

} // namespace Features
} // namespace osgEarth
