/*
 * Holds a camera view as optional parts: a focal point or a node, heading, pitch, range and an
 * offset. The constructors fill in just the parts they are given, and the Config constructor and
 * getConfig() share the same keys and default units, so plain numbers written by one are read back
 * by the other. A part that was never set is left out of both the Config and the text form.
 */
#include <osgEarth/Viewpoint>

#include <osgEarth/StringUtils>

using namespace osgEarth;

Viewpoint::Viewpoint() : _nodeSet(false) {}

Viewpoint::Viewpoint(double x, double y, double z, double heading, double pitch, double range) : Viewpoint()
{
    // With this reference x is the longitude and y the latitude, both in degrees, and z is an
    // absolute height.
    _point = GeoPoint(SpatialReference::create("wgs84"), x, y, z, ALTMODE_ABSOLUTE);
    _heading = Angle(heading, Units::DEGREES);
    _pitch = Angle(pitch, Units::DEGREES);
    _range = Distance(range, Units::METERS);
}

Viewpoint::Viewpoint(const char* name, double lon, double lat, double z, double heading, double pitch, double range)
    : Viewpoint(lon, lat, z, heading, pitch, range)
{
    // A null name leaves _name unset, and constructing a std::string from null would be undefined.
    if (name)
        _name = std::string(name);
}

Viewpoint::Viewpoint(const GeoPoint& focalPoint, double heading, double pitch, double range) : Viewpoint()
{
    // An invalid point leaves _point unset, yet heading, pitch and range are still stored.
    if (focalPoint.isValid())
        _point = focalPoint;
    _heading = Angle(heading, Units::DEGREES);
    _pitch = Angle(pitch, Units::DEGREES);
    _range = Distance(range, Units::METERS);
}

Viewpoint::Viewpoint(const Config& conf) : Viewpoint()
{
    if (conf.hasValue("name"))
        _name = conf.value("name");

    const std::string srsText = conf.value("srs");
    const SpatialReference* srs =
        SpatialReference::create(srsText.empty() ? std::string("wgs84") : srsText, conf.value("vdatum"));

    // The first key that has a value decides, even if it does not read as a number; later
    // spellings are then not tried. With both "x" and "long" present, "x" is used.
    auto number = [&conf](std::initializer_list<const char*> keys, double& out) {
        for (const char* k : keys)
            if (conf.hasValue(k))
                return conf.get(k, out);
        return false;
    };
    double x = 0.0, y = 0.0, z = 0.0;
    // Both horizontal coordinates are required for a focal point, while a missing height stays 0.
    if (srs && number({"x", "long", "lon"}, x) && number({"y", "lat"}, y)) {
        number({"z", "height", "alt"}, z);
        _point = GeoPoint(srs, x, y, z, ALTMODE_ABSOLUTE);
    }

    // These two are read only after a successful parse has written them, which the && in each test
    // ensures. "90" gives a heading of 90 degrees, "1.5 rad" one of 1.5 radians.
    double value;
    Units units;
    if (conf.hasValue("heading") && Units::parse(conf.value("heading"), value, units, Units::DEGREES))
        _heading = Angle(value, units);
    if (conf.hasValue("pitch") && Units::parse(conf.value("pitch"), value, units, Units::DEGREES))
        _pitch = Angle(value, units);
    if (conf.hasValue("range") && Units::parse(conf.value("range"), value, units, Units::METERS))
        _range = Distance(value, units);

    double ox = 0.0, oy = 0.0, oz = 0.0;
    const bool hasX = conf.get("xoffset", ox);
    const bool hasY = conf.get("yoffset", oy);
    const bool hasZ = conf.get("zoffset", oz);
    // One offset is enough to set the vector, with the others at 0: a lone zoffset of 10 gives (0,
    // 0, 10).
    if (hasX || hasY || hasZ)
        _posOffset = osg::Vec3d(ox, oy, oz);
}

bool Viewpoint::isValid() const
{
    return (_point.isSet() && _point->isValid()) || _nodeSet;
}

void Viewpoint::setNode(osg::Node* node)
{
    _node = node;
    // isValid() reads this flag and not _node, so the two must change together. Passing null
    // clears both.
    _nodeSet = node != nullptr;
}

Config Viewpoint::getConfig() const
{
    Config conf("viewpoint");
    if (_name.isSet())
        conf.set("name", _name.get());
    if (_point.isSet() && _point->isValid()) {
        const SpatialReference* srs = _point->getSRS();
        // The key follows the kind of reference system; the Config constructor accepts either
        // pair.
        conf.set(srs->isGeographic() ? "long" : "x", _point->x());
        conf.set(srs->isGeographic() ? "lat" : "y", _point->y());
        conf.set("height", _point->z());
    }
    if (_heading.isSet())
        conf.set("heading", _heading->as(Units::DEGREES));
    if (_pitch.isSet())
        conf.set("pitch", _pitch->as(Units::DEGREES));
    if (_range.isSet())
        conf.set("range", _range->as(Units::METERS));
    if (_point.isSet() && _point->isValid()) {
        conf.set("srs", _point->getSRS()->getHorizInitString());
        // The vertical datum is written only when the reference system names one.
        if (!_point->getSRS()->getVertInitString().empty())
            conf.set("vdatum", _point->getSRS()->getVertInitString());
    }
    if (_posOffset.isSet()) {
        conf.set("xoffset", _posOffset->x());
        conf.set("yoffset", _posOffset->y());
        conf.set("zoffset", _posOffset->z());
    }
    return conf;
}

std::string Viewpoint::toString() const
{
    Stringify s;
    // The member toString() hides the free function of the same name, so the calls below need the
    // osgEarth:: qualifier. A valid point takes precedence over an attached node.
    if (_point.isSet() && _point->isValid())
        s << "x=" << osgEarth::toString(_point->x()) << ", y=" << osgEarth::toString(_point->y())
          << ", z=" << osgEarth::toString(_point->z());
    else if (_nodeSet)
        s << "attached to node";
    else
        s << "no focal point";
    if (_heading.isSet())
        s << ", h=" << _heading->to(Units::DEGREES).asParseableString();
    if (_pitch.isSet())
        s << ", p=" << _pitch->to(Units::DEGREES).asParseableString();
    // The range keeps the units it was given in, unlike the angles, which are converted to
    // degrees.
    if (_range.isSet())
        s << ", d=" << _range->asParseableString();
    if (_posOffset.isSet())
        s << ", offset=(" << osgEarth::toString(_posOffset->x()) << ", " << osgEarth::toString(_posOffset->y()) << ", "
          << osgEarth::toString(_posOffset->z()) << ")";
    return s;
}
