#pragma once
// Our geometries as OGR geometries and back, for the filters that let OGR
// (and the GEOS library behind it) do the geometry work.

#include <osgEarthSymbology/Geometry>

#include <ogr_api.h>

#include <memory>
#include <type_traits>

namespace osgEarth {
namespace Features {
namespace detail {

struct OgrGeometryDeleter
{
    void operator()(OGRGeometryH h) const
    {
        if (h)
            OGR_G_DestroyGeometry(h);
    }
};
typedef std::unique_ptr<std::remove_pointer<OGRGeometryH>::type, OgrGeometryDeleter> OgrGeometryPtr;

// The OGR form of a geometry; null for an empty or unreadable one.
OgrGeometryPtr toOgr(const Symbology::Geometry* geometry);

// Our form of an OGR geometry; null for an empty one.
Symbology::Geometry* fromOgr(OGRGeometryH geometry);

} // namespace detail
} // namespace Features
} // namespace osgEarth
