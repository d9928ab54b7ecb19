/*
 * Holds the behaviour common to layers: reading and writing their basic options, numbering them,
 * opening them once, and making the right class for a configuration key. The factory stamps the
 * key on a copy of the configuration, and the chosen class builds its own options from that. A new
 * layer is not open yet; open() does that later and remembers the outcome.
 */
#include <osgEarth/Layer>

#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarth/LandCoverLayer>
#include <osgEarth/MaskLayer>
#include <osgEarth/ModelLayer>
#include <osgEarth/StringUtils>
#include <osgEarth/VideoLayer>
#include <osgEarthFeatures/FeatureModelLayer>
#include <osgEarthFeatures/FeatureSourceLayer>
#include <osgEarthSplat/RoadSurfaceLayer>
#include <osgEarthUtil/FractalElevationLayer>
#include <osgEarthUtil/GARSGraticule>
#include <osgEarthUtil/GeodeticGraticule>
#include <osgEarthUtil/MGRSGraticule>
#include <osgEarthUtil/UTMGraticule>

#include <osgDB/Options>

#include <atomic>

namespace osgEarth {

const std::string LayerOptions::MAP_2D_3D = "map_2d_3d";
const std::string LayerOptions::MAP_2D = "map_2d";
const std::string LayerOptions::MAP_3D = "map_3d";

// The literal, unlike MAP_2D_3D, is usable even when options are built during static
// initialisation, before that constant exists.
LayerOptions::LayerOptions(const ConfigOptions& options)
    : ConfigOptions(options), _enabled(true), _is2d3d(std::string("map_2d_3d"))
{
    fromConfig(_conf);
}

const OptionsKeyTable<LayerOptions>& LayerOptions::keys()
{
    static const OptionsKeyTable<LayerOptions> table = OptionsKeyTable<LayerOptions>()
                                                           .value("name", &LayerOptions::_name)
                                                           .value("enabled", &LayerOptions::_enabled)
                                                           .value("is2d3d", &LayerOptions::_is2d3d)
                                                           .value("cacheid", &LayerOptions::_cacheId);
    return table;
}

void LayerOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
}

void LayerOptions::mergeConfig(const Config& conf)
{
    ConfigOptions::mergeConfig(conf);
    fromConfig(conf);
}

// Fills in a key only where none was given, so the first key set wins and an alias read from a
// document survives.
void LayerOptions::setDefaultKey(const std::string& key)
{
    if (_conf.key().empty())
        _conf.setKey(key);
}

void LayerOptions::writeConfig(Config& conf) const
{
    keys().write(conf, *this);
}

Config LayerOptions::getConfig() const
{
    Config conf = ConfigOptions::getConfig();
    writeConfig(conf);
    return conf;
}

// --- Layer -------------------------------------------------------------------

namespace {

// Atomic, so layers built on different threads get different numbers. Counting starts at 1.
std::atomic<UID> s_nextUID{1};

// The result is a bare new object that nobody references yet; the caller must put it in a ref_ptr.
template <typename T>
Layer* make(const ConfigOptions& options)
{
    return new T(typename T::OptionsType(options));
}

} // namespace

Layer::Layer(LayerOptions* optionsPtr) : _options(optionsPtr), _uid(s_nextUID++) {}

Layer::~Layer() = default;

// Runs openImplementation at most once, and later calls return the stored status, even a failed
// one. A disabled layer is not marked as opened, so it can still open after being enabled. The
// mutex is held throughout and is not recursive: openImplementation must not call open() on the
// same layer.
const Status& Layer::open()
{
    std::lock_guard<std::mutex> lock(_openMutex);
    if (_opened || !getEnabled())
        return _status;
    _opened = true;
    _status = openImplementation();
    return _status;
}

void Layer::setReadOptions(const osgDB::Options* options)
{
    _readOptions = options;
}

Layer* Layer::create(const ConfigOptions& options)
{
    return create(options.getConfig().key(), options);
}

// The key argument replaces the one in the options. Aliases share a class but keep their own key:
// "heightfield" makes an ElevationLayer whose configuration still says "heightfield". Matching is
// case-sensitive, and an unknown key gives null.
Layer* Layer::create(const std::string& key, const ConfigOptions& options)
{
    Config conf = options.getConfig();
    conf.setKey(key);
    const ConfigOptions co(conf);
    if (key == "image")
        return make<ImageLayer>(co);
    if (key == "elevation" || key == "heightfield")
        return make<ElevationLayer>(co);
    if (key == "model")
        return make<ModelLayer>(co);
    if (key == "mask" || key == "feature_mask")
        return make<MaskLayer>(co);
    if (key == "feature_model")
        return make<Features::FeatureModelLayer>(co);
    if (key == "feature_source")
        return make<Features::FeatureSourceLayer>(co);
    if (key == "land_cover")
        return make<LandCoverLayer>(co);
    if (key == "road_surface")
        return make<Splat::RoadSurfaceLayer>(co);
    if (key == "video")
        return make<VideoLayer>(co);
    if (key == "fractal_elevation")
        return make<Util::FractalElevationLayer>(co);
    if (key == "geodetic_graticule")
        return make<Util::GeodeticGraticule>(co);
    if (key == "utm_graticule")
        return make<Util::UTMGraticule>(co);
    if (key == "mgrs_graticule")
        return make<Util::MGRSGraticule>(co);
    if (key == "gars_graticule")
        return make<Util::GARSGraticule>(co);
    return nullptr;
}

} // namespace osgEarth
