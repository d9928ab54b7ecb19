/*
 * Walks a feature list as a cursor and drains a cursor into a list. In fill, a null feature is
 * skipped and reading goes on until hasMore turns false.
 */
#include <osgEarthFeatures/FeatureCursor>

namespace osgEarth {
namespace Features {

void FeatureCursor::fill(FeatureList& output)
{
    while (hasMore()) {
        Feature* f = nextFeature();
        if (f)
            output.push_back(f);
    }
}

FeatureListCursor::FeatureListCursor(const FeatureList& features) : _features(features), _next(_features.begin()) {}

bool FeatureListCursor::hasMore() const
{
    return _next != _features.end();
}

Feature* FeatureListCursor::nextFeature()
{
    if (_next == _features.end())
        return nullptr;
    Feature* f = _next->get();
    ++_next;
    return f;
}

} // namespace Features
} // namespace osgEarth
