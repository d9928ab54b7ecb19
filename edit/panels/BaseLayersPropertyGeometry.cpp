// BaseLayersProperty: point conversions between the globe and the map.
#include "BaseLayersProperty.h"

#include "ZRCommon.h"

#include <osgEarth/Profile>
#include <osgEarth/Registry>

using osgEarth::GeoPoint;

namespace {

const osgEarth::SpatialReference* geodeticSRS()
{
    return osgEarth::Registry::instance()->getGlobalGeodeticProfile()->getSRS();
}

const osgEarth::SpatialReference* mercatorSRS()
{
    return osgEarth::Registry::instance()->getSphericalMercatorProfile()->getSRS();
}

} // namespace

GeoPoint BaseLayersProperty::map3dPoint2map2d(GeoPoint p)
{
    GeoPoint out = GeoPoint(geodeticSRS(), p.x(), p.y(), p.z()).transform(mercatorSRS());
    out.z() = 1.0;
    return out;
}

osg::Vec3d BaseLayersProperty::map3dPoint2map2d(osg::Vec3d p)
{
    const GeoPoint out = map3dPoint2map2d(GeoPoint(geodeticSRS(), p.x(), p.y(), p.z()));
    return osg::Vec3d(out.x(), out.y(), 1.0);
}

GeoPoint BaseLayersProperty::gpoint2LLA(GeoPoint p, const osgEarth::Profile* profile)
{
    if (!profile) {
        return GeoPoint();
    }
    return GeoPoint(profile->getSRS(), p.x(), p.y(), 0.0).transform(geodeticSRS());
}

osg::Vec3d BaseLayersProperty::point2LLA(osg::Vec3d p, const osgEarth::Profile* profile)
{
    if (!profile) {
        return osg::Vec3d();
    }
    const GeoPoint out = gpoint2LLA(GeoPoint(profile->getSRS(), p.x(), p.y(), p.z()), profile);
    return osg::Vec3d(out.x(), out.y(), out.z());
}

osg::Vec3d BaseLayersProperty::getOriginVec3(std::vector<osg::Vec3d>* points, bool byX)
{
    if (!points || points->empty()) {
        return osg::Vec3d();
    }
    osg::Vec3d origin = points->front();
    for (size_t i = 1; i < points->size(); ++i) {
        const osg::Vec3d& p = (*points)[i];
        if (byX ? p.x() < origin.x() : p.y() < origin.y()) {
            origin = p;
        }
    }
    const osgEarth::SpatialReference* srs = map3d.valid() ? map3d->getSRS() : geodeticSRS();
    for (osg::Vec3d& p : *points) {
        DegreeLLH2XYZ(srs, p, p);
    }
    return origin;
}
