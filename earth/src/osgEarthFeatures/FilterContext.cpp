/*
 * Builds a filter context from a feature profile and a query, taking the query's bounds as its
 * extent before the profile's own.
 */
#include <osgEarthFeatures/FilterContext>

namespace osgEarth {
namespace Features {

FilterContext::FilterContext(const FeatureProfile* profile, const Symbology::Query& query)
    : _profile(profile), _query(query)
{
    if (profile && query.bounds().isSet() && profile->getSRS())
        _extent = GeoExtent(profile->getSRS(), query.bounds().get());
    else if (profile && profile->getExtent().isValid())
        _extent = profile->getExtent();
}

} // namespace Features
} // namespace osgEarth
