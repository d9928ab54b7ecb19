// Fuzz target: WKT and GeoJSON geometry text, read and written back.
#include "FuzzSupport.h"

#include <osgEarthFeatures/GeometryUtils>

using osgEarth::Features::GeometryUtils;
using osgEarth::Symbology::Geometry;

namespace {

// A null geometry ends the trip at once. The geometries read back are dropped without comparison,
// so only a crash or a sanitizer report in the converters counts as a finding.
void roundTrip(Geometry* g)
{
    if (!g)
        return;
    // Holds a reference for the whole function, so a geometry arriving unowned is freed on return.
    osg::ref_ptr<Geometry> keep = g;
    const std::string wkt = GeometryUtils::geometryToWKT(g);
    osg::ref_ptr<Geometry> fromWkt = GeometryUtils::geometryFromWKT(wkt);
    const std::string json = GeometryUtils::geometryToGeoJSON(g);
    osg::ref_ptr<Geometry> fromJson = GeometryUtils::geometryFromGeoJSON(json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    const std::string text = quorvia_fuzz::text(data, size);
    roundTrip(GeometryUtils::geometryFromWKT(text));
    roundTrip(GeometryUtils::geometryFromGeoJSON(text));
    return 0;
}
