/*
 * Converts geometries to OGR handles and back by way of WKT text, so both directions support just
 * what GeometryUtils can write and read.
 */
#include "OgrGeometry.h"

#include <osgEarthFeatures/GeometryUtils>

#include <cpl_conv.h>

namespace osgEarth {
namespace Features {
namespace detail {

OgrGeometryPtr toOgr(const Symbology::Geometry* geometry)
{
    if (!geometry)
        return nullptr;
    const std::string wkt = GeometryUtils::geometryToWKT(geometry);
    if (wkt.empty())
        return nullptr;
    // OGR_G_CreateFromWkt moves the pointer it is given past the text it has read, hence the
    // separate variable.
    char* text = const_cast<char*>(wkt.c_str());
    OGRGeometryH out = nullptr;
    if (OGR_G_CreateFromWkt(&text, nullptr, &out) != OGRERR_NONE) {
        if (out)
            OGR_G_DestroyGeometry(out);
        return nullptr;
    }
    return OgrGeometryPtr(out);
}

Symbology::Geometry* fromOgr(OGRGeometryH geometry)
{
    if (!geometry || OGR_G_IsEmpty(geometry))
        return nullptr;
    char* wkt = nullptr;
    if (OGR_G_ExportToWkt(geometry, &wkt) != OGRERR_NONE || !wkt) {
        CPLFree(wkt);
        return nullptr;
    }
    Symbology::Geometry* out = GeometryUtils::geometryFromWKT(wkt);
    // OGR allocated this text, so it is released with CPLFree once parsed.
    CPLFree(wkt);
    return out;
}

} // namespace detail
} // namespace Features
} // namespace osgEarth
