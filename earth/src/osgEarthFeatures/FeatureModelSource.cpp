/*
 * Translates the profile of a feature source into the data extents of a model source. The old
 * extents are dropped first, so a null source or an invalid extent leaves none.
 */
#include <osgEarthFeatures/FeatureModelSource>

#include <osgEarthFeatures/FeatureProfile>

#include <algorithm>

namespace osgEarth {
namespace Features {

FeatureModelSource::FeatureModelSource(const ModelSourceOptions& options) : ModelSource(options) {}

void FeatureModelSource::setFeatureSource(FeatureSource* source)
{
    _source = source;
    getDataExtents().clear();
    const FeatureProfile* profile = source ? source->getFeatureProfile() : nullptr;
    if (!profile || !profile->getExtent().isValid())
        return;
    if (!profile->getProfile()) {
        getDataExtents().push_back(DataExtent(profile->getExtent()));
        return;
    }
    // A tiled source: its levels, the last one when it names one.
    const unsigned first = static_cast<unsigned>(std::max(0, profile->getFirstLevel()));
    // The last level is kept from falling below the first: levels 3 and 1 give 3 to 3. A negative
    // last level leaves the range open.
    if (profile->getMaxLevel() >= 0)
        getDataExtents().push_back(
            DataExtent(profile->getExtent(), first, std::max(first, static_cast<unsigned>(profile->getMaxLevel()))));
    else
        getDataExtents().push_back(DataExtent(profile->getExtent(), first));
}

} // namespace Features
} // namespace osgEarth
