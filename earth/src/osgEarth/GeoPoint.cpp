/*
 * Holds a position in a spatial reference together with a height that is either absolute or
 * relative to the terrain. Conversions go through the reference, and transformZ is the one place
 * where the two height modes are exchanged by asking a TerrainResolver for the ground. Methods
 * that can fail return false and leave the point or output as it was, apart from those that return
 * a value, which give a default point, 0 or an empty Config. World positions need an absolute
 * height first.
 */
#include <osgEarth/GeoPoint>

#include <osgEarth/Notify>
#include <osgEarth/StringUtils>

using namespace osgEarth;

GeoPoint GeoPoint::INVALID;

GeoPoint::GeoPoint() : _p(0.0, 0.0, 0.0), _altMode(ALTMODE_ABSOLUTE) {}

GeoPoint::GeoPoint(const SpatialReference* srs, double x, double y, double z, const AltitudeMode& mode)
    : _srs(srs), _p(x, y, z), _altMode(mode)
{
}

GeoPoint::GeoPoint(const SpatialReference* srs, double x, double y, double z) : GeoPoint(srs, x, y, z, ALTMODE_ABSOLUTE)
{
}

// Without a height the point sits on the terrain: 0 above the ground, not 0 in the reference.
GeoPoint::GeoPoint(const SpatialReference* srs, double x, double y) : GeoPoint(srs, x, y, 0.0, ALTMODE_RELATIVE) {}

GeoPoint::GeoPoint(const SpatialReference* srs, const osg::Vec3d& xyz, const AltitudeMode& mode)
    : _srs(srs), _p(xyz), _altMode(mode)
{
}

GeoPoint::GeoPoint(const SpatialReference* srs, const osg::Vec3d& xyz) : GeoPoint(srs, xyz, ALTMODE_ABSOLUTE) {}

GeoPoint::GeoPoint(const SpatialReference* srs, const GeoPoint& rhs) : GeoPoint()
{
    // When the transform fails, the point stays as the default constructor left it.
    rhs.transform(srs, *this);
}

// Reads what getConfig writes. A reference named in conf takes the place of srs; without a
// reference or a full pair of coordinates the point stays default.
GeoPoint::GeoPoint(const Config& conf, const SpatialReference* srs) : GeoPoint()
{
    const SpatialReference* ref = srs;
    if (conf.hasValue("srs"))
        ref = SpatialReference::create(conf.value("srs"), conf.value("vdatum"));
    if (!ref)
        return;

    // Tries the first name, then the second. A first name that has a value decides the outcome,
    // even if that value cannot be read as a number.
    auto number = [&conf](const char* a, const char* b, double& out) {
        if (conf.hasValue(a))
            return conf.get(a, out);
        if (b && conf.hasValue(b))
            return conf.get(b, out);
        return false;
    };
    double x = 0.0, y = 0.0, z = 0.0;
    if (!number("x", "long", x) || !number("y", "lat", y))
        return;
    AltitudeMode mode = ALTMODE_ABSOLUTE;
    // A height above terrain is looked at only when neither "z" nor "alt" gave a number.
    if (!number("z", "alt", z) && conf.hasValue("hat")) {
        conf.get("hat", z);
        mode = ALTMODE_RELATIVE;
    }
    // An explicit mode overrides the one implied by the height's key; text other than "relative"
    // means absolute.
    if (conf.hasValue("mode"))
        mode = ciEquals(conf.value("mode"), "relative") ? ALTMODE_RELATIVE : ALTMODE_ABSOLUTE;
    set(ref, x, y, z, mode);
}

void GeoPoint::set(const SpatialReference* srs, const osg::Vec3d& xyz, const AltitudeMode& mode)
{
    _srs = srs;
    _p = xyz;
    _altMode = mode;
}

void GeoPoint::set(const SpatialReference* srs, double x, double y, double z, const AltitudeMode& mode)
{
    set(srs, osg::Vec3d(x, y, z), mode);
}

GeoPoint GeoPoint::transform(const SpatialReference* outSRS) const
{
    GeoPoint out;
    transform(outSRS, out);
    return out;
}

bool GeoPoint::transform(const SpatialReference* outSRS, GeoPoint& output) const
{
    if (!isValid() || !outSRS)
        return false;
    osg::Vec3d out;
    if (!_srs->transform(_p, outSRS, out))
        return false;
    // output may be this very point, as transformInPlace makes it: the new coordinates are
    // complete in a local before anything is written. The altitude mode is carried over unchanged.
    output.set(outSRS, out, _altMode);
    return true;
}

bool GeoPoint::transformInPlace(const SpatialReference* outSRS)
{
    return transform(outSRS, *this);
}

// With ground at 100, a relative 20 becomes absolute 120, and an absolute 120 becomes relative 20.
// A point already in the wanted mode needs no terrain; otherwise a missing terrain or height makes
// it fail.
bool GeoPoint::transformZ(const AltitudeMode& mode, const TerrainResolver* terrain, double& out_z) const
{
    if (!isValid())
        return false;
    if (mode == _altMode) {
        out_z = _p.z();
        return true;
    }
    double ground = 0.0;
    if (!terrain || !terrain->getHeight(_srs.get(), _p.x(), _p.y(), &ground))
        return false;
    out_z = mode == ALTMODE_ABSOLUTE ? _p.z() + ground : _p.z() - ground;
    return true;
}

bool GeoPoint::makeAbsolute(const TerrainResolver* terrain)
{
    // z is set only on success, so the point changes height and mode together or not at all.
    double z;
    if (!transformZ(ALTMODE_ABSOLUTE, terrain, z))
        return false;
    _p.z() = z;
    _altMode = ALTMODE_ABSOLUTE;
    return true;
}

bool GeoPoint::makeRelative(const TerrainResolver* terrain)
{
    double z;
    if (!transformZ(ALTMODE_RELATIVE, terrain, z))
        return false;
    _p.z() = z;
    _altMode = ALTMODE_RELATIVE;
    return true;
}

bool GeoPoint::toWorld(osg::Vec3d& out_world) const
{
    if (!isValid())
        return false;
    if (_altMode != ALTMODE_ABSOLUTE) {
        OE_WARN << "A point relative to the terrain needs the terrain to find its world position" << std::endl;
        return false;
    }
    return _srs->transformToWorld(_p, out_world);
}

bool GeoPoint::toWorld(osg::Vec3d& out_world, const TerrainResolver* terrain) const
{
    if (!isValid())
        return false;
    // The terrain is consulted only for relative points, so an absolute one converts even with a
    // null terrain.
    if (_altMode == ALTMODE_ABSOLUTE)
        return _srs->transformToWorld(_p, out_world);
    double z;
    if (!transformZ(ALTMODE_ABSOLUTE, terrain, z))
        return false;
    return _srs->transformToWorld(osg::Vec3d(_p.x(), _p.y(), z), out_world);
}

bool GeoPoint::fromWorld(const SpatialReference* srs, const osg::Vec3d& world)
{
    if (!srs)
        return false;
    osg::Vec3d local;
    if (!srs->transformFromWorld(world, local))
        return false;
    set(srs, local, ALTMODE_ABSOLUTE);
    return true;
}

// Uses the stored z without looking at the altitude mode, so a relative point must be made
// absolute beforehand, as GeoTransform::clamp does.
bool GeoPoint::createLocalToWorld(osg::Matrixd& out_l2w) const
{
    return isValid() && _srs->createLocalToWorld(_p, out_l2w);
}

bool GeoPoint::createWorldToLocal(osg::Matrixd& out_w2l) const
{
    return isValid() && _srs->createWorldToLocal(_p, out_w2l);
}

bool GeoPoint::createWorldUpVector(osg::Vec3d& out_up) const
{
    osg::Matrixd l2w;
    if (!createLocalToWorld(l2w))
        return false;
    // The 3x3 part turns the local z axis into world space without adding the position.
    out_up = osg::Matrixd::transform3x3(osg::Vec3d(0.0, 0.0, 1.0), l2w);
    out_up.normalize();
    return true;
}

// Straight line between the world positions, not along the surface, with heights taken as stored.
// A failure also gives 0, so 0 does not prove that the points coincide.
double GeoPoint::distanceTo(const GeoPoint& rhs) const
{
    osg::Vec3d a, b;
    if (!isValid() || !rhs.isValid() || !_srs->transformToWorld(_p, a) || !rhs._srs->transformToWorld(rhs._p, b))
        return 0.0;
    // Points of two different references meet in the world frame of this one.
    if (!rhs._srs->isHorizEquivalentTo(_srs.get())) {
        GeoPoint r = rhs.transform(_srs.get());
        if (!r.isValid() || !_srs->transformToWorld(r._p, b))
            return 0.0;
    }
    return (b - a).length();
}

Config GeoPoint::getConfig() const
{
    Config conf;
    if (!isValid())
        return conf;
    if (_srs->isGeographic()) {
        conf.set("lat", _p.y());
        conf.set("long", _p.x());
    } else {
        conf.set("x", _p.x());
        conf.set("y", _p.y());
    }
    // The key carries the mode: the Config constructor reads "alt" or "z" as absolute and "hat" as
    // relative.
    if (_altMode == ALTMODE_ABSOLUTE)
        conf.set(_srs->isGeographic() ? "alt" : "z", _p.z());
    else
        conf.set("hat", _p.z());
    conf.set("srs", _srs->getHorizInitString());
    if (!_srs->getVertInitString().empty())
        conf.set("vdatum", _srs->getVertInitString());
    return conf;
}

std::string GeoPoint::toString() const
{
    if (!isValid())
        return "invalid";
    return Stringify() << "x=" << osgEarth::toString(_p.x()) << ", y=" << osgEarth::toString(_p.y())
                       << ", z=" << osgEarth::toString(_p.z()) << ", " << (_altMode == ALTMODE_ABSOLUTE ? "abs" : "rel")
                       << ", " << _srs->getName();
}

// Coordinates are compared exactly, without tolerance or conversion, so one place written in two
// different references is unequal. Two invalid points are equal.
bool GeoPoint::operator==(const GeoPoint& rhs) const
{
    if (!isValid() && !rhs.isValid())
        return true;
    return isValid() && rhs.isValid() && _p == rhs._p && _altMode == rhs._altMode &&
           (_srs == rhs._srs || _srs->isEquivalentTo(rhs._srs.get()));
}
