/*
 * Replaces feature geometries in place with their OGR buffer at the configured distance. push()
 * converts each geometry to OGR, buffers it and converts it back; features that are null or have
 * no geometry pass through untouched.
 */
#include <osgEarthFeatures/BufferFilter>

#include "OgrGeometry.h"

#include <osgEarth/Notify>

#include <algorithm>

namespace osgEarth {
namespace Features {

BufferFilter::BufferFilter() = default;

BufferFilter::BufferFilter(double distance, int numQuadrantSegments)
{
    _distance = distance;
    _numQuadSegs = numQuadrantSegments;
}

BufferFilter::BufferFilter(const Config& conf)
{
    conf.get("distance", _distance);
    conf.get("segments", _numQuadSegs);
}

Config BufferFilter::getConfig() const
{
    Config conf("buffer");
    conf.set("distance", _distance);
    conf.set("segments", _numQuadSegs);
    return conf;
}

FilterContext BufferFilter::push(FeatureList& input, FilterContext& context)
{
    // At least one segment per quarter circle is used, even if the option is zero or negative.
    const int segments = std::max(1, _numQuadSegs.get());
    unsigned failed = 0;
    for (auto i = input.begin(); i != input.end();) {
        Feature* feature = i->get();
        if (!feature || !feature->getGeometry()) {
            ++i;
            continue;
        }
        detail::OgrGeometryPtr source = detail::toOgr(feature->getGeometry());
        detail::OgrGeometryPtr buffered(source ? OGR_G_Buffer(source.get(), _distance.get(), segments) : nullptr);
        // Covers both a failed conversion to OGR and a failed buffer; the old geometry stays.
        if (!buffered) {
            ++failed;
            ++i;
            continue;
        }
        osg::ref_ptr<Geometry> result = detail::fromOgr(buffered.get());
        // Unlike a failed buffer, a result that converts back to null removes the feature. erase()
        // returns the next position, so i must not be advanced again.
        if (!result.valid()) {
            i = input.erase(i);
            continue;
        }
        feature->setGeometry(result.get());
        ++i;
    }
    if (failed > 0)
        OE_WARN << "buffer: " << failed << " feature(s) could not be buffered and are kept unchanged" << std::endl;
    return context;
}

} // namespace Features
} // namespace osgEarth
