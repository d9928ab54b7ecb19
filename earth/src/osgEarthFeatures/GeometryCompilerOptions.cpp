/*
 * Keeps the geometry compiler's settings as typed members and moves them to and from a Config. One
 * shared key table ties each key to its member, and construction, merging and writing all go
 * through it. A new option therefore needs a default in the constructor and an entry in the table.
 */
#include <osgEarthFeatures/GeometryCompiler>

namespace osgEarth {
namespace Features {

GeometryCompilerOptions::GeometryCompilerOptions(const ConfigOptions& conf)
    : ConfigOptions(conf), _maxGranularity(1.0), _geoInterp(GEOINTERP_GREAT_CIRCLE), _mergeGeometry(false),
      _clustering(false), _instancing(false), _ignoreAlt(false), _useVBOs(true), _useTextureArrays(true),
      _optimizeStateSharing(true), _optimize(false), _validate(false), _maxPolyTilingAngle(45.0),
      _shaderPolicy(SHADERPOLICY_GENERATE)
{
    // By now the base class has stored conf and the initializers have set the defaults, so this
    // read can override them.
    fromConfig(_conf);
}

const OptionsKeyTable<GeometryCompilerOptions>& GeometryCompilerOptions::keys()
{
    using Self = GeometryCompilerOptions;
    // Built once, on the first call, and shared by all instances, so it holds member pointers and
    // no values.
    static const OptionsKeyTable<Self> table =
        OptionsKeyTable<Self>(OptionsKeyTable<Self>::WRITE_REPLACING)
            .value("max_granularity", &Self::_maxGranularity)
            .choice("geo_interpolation", &Self::_geoInterp,
                    {{"great_circle", GEOINTERP_GREAT_CIRCLE}, {"rhumb_line", GEOINTERP_RHUMB_LINE}})
            .value("merge_geometry", &Self::_mergeGeometry)
            .value("clustering", &Self::_clustering)
            .value("instancing", &Self::_instancing)
            .custom(
                [](const Config& conf, Self& self) {
                    // Without a value here the current expression stays, so merging a config that
                    // lacks the name does not clear it.
                    if (conf.hasValue("feature_name"))
                        self._featureNameExpr = StringExpression(conf.value("feature_name"));
                },
                [](Config& conf, const Self& self) {
                    // The base config may already carry a name, so an unset expression has to
                    // remove the key.
                    if (self._featureNameExpr.isSet())
                        conf.set("feature_name", self._featureNameExpr->expr());
                    else
                        conf.remove("feature_name");
                })
            .value("ignore_altitude", &Self::_ignoreAlt)
            .value("use_vbo", &Self::_useVBOs)
            .value("use_texture_arrays", &Self::_useTextureArrays)
            .value("optimize_state_sharing", &Self::_optimizeStateSharing)
            .value("optimize", &Self::_optimize)
            .value("validate", &Self::_validate)
            .value("max_polygon_tiling_angle", &Self::_maxPolyTilingAngle)
            .choice("shader_policy", &Self::_shaderPolicy,
                    {{"disable", SHADERPOLICY_DISABLE},
                     {"inherit", SHADERPOLICY_INHERIT},
                     {"generate", SHADERPOLICY_GENERATE}});
    return table;
}

void GeometryCompilerOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
}

void GeometryCompilerOptions::mergeConfig(const Config& conf)
{
    ConfigOptions::mergeConfig(conf);
    // Reads the incoming conf alone, after the base class has merged it.
    fromConfig(conf);
}

Config GeometryCompilerOptions::getConfig() const
{
    Config conf = ConfigOptions::getConfig();
    keys().write(conf, *this);
    return conf;
}

} // namespace Features
} // namespace osgEarth
