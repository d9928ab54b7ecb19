/*
 * Registers the "tfs" driver during static initialisation, with a factory function that builds a
 * new TFSFeatureSource from the options.
 */
#include <osgEarthDrivers/feature_tfs/TFSFeatureSource>

namespace osgEarth {
namespace Drivers {

namespace {
const bool s_registered = [] {
    Features::FeatureSourceFactory::registerDriver(
        "tfs", [](const Features::FeatureSourceOptions& o) { return new TFSFeatureSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
