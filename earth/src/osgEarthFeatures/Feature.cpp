/*
 * Holds a feature's geometry, reference system, style and typed attributes. Each attribute pairs a
 * type with a value and a set flag; the typed getters on Feature find it by name and let
 * AttributeValue convert, falling back to the caller's default. The setters go through assign(),
 * which keeps type and value in step. transform() moves geometry and reference system together, so
 * the coordinates stay in the system the feature names.
 */
#include <osgEarthFeatures/Feature>

#include <osgEarth/StringUtils>

#include <cmath>
#include <limits>

using namespace osgEarth;
using namespace osgEarth::Features;

std::string AttributeValue::getString() const
{
    // An unset value reads as an empty string, so callers that must tell the two apart need
    // isSet().
    if (!second.set)
        return "";
    switch (first) {
    case ATTRTYPE_STRING:
        return second.stringValue;
    case ATTRTYPE_DOUBLE:
        return toString(second.doubleValue);
    case ATTRTYPE_INT:
        return toString(second.intValue);
    case ATTRTYPE_BOOL:
        return second.boolValue ? "true" : "false";
    default:
        return "";
    }
}

double AttributeValue::getDouble(double defaultValue) const
{
    if (!second.set)
        return defaultValue;
    switch (first) {
    case ATTRTYPE_STRING: {
        double v;
        return parseDouble(second.stringValue, v) ? v : defaultValue;
    }
    case ATTRTYPE_DOUBLE:
        return second.doubleValue;
    case ATTRTYPE_INT:
        return second.intValue;
    case ATTRTYPE_BOOL:
        return second.boolValue ? 1.0 : 0.0;
    default:
        return defaultValue;
    }
}

int AttributeValue::getInt(int defaultValue) const
{
    if (!second.set)
        return defaultValue;
    switch (first) {
    case ATTRTYPE_STRING: {
        long long i;
        // Text that parses as an integer but does not fit an int gives the default, with no second
        // try as a double: "3000000000" yields the default.
        if (parseInteger(second.stringValue, i))
            return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max() ? int(i) : defaultValue;
        double d;
        // Decimal text is cut towards zero, so "2.9" gives 2. The range test comes first because
        // casting a double outside int's range is undefined; NaN fails the comparison as well.
        if (parseDouble(second.stringValue, d) && std::fabs(d) < 2147483647.0)
            return int(d);
        return defaultValue;
    }
    case ATTRTYPE_DOUBLE:
        // The same bound as for text: infinities, NaN and magnitudes of 2147483647 or more give
        // the default instead of an undefined cast.
        return std::isfinite(second.doubleValue) && std::fabs(second.doubleValue) < 2147483647.0
                   ? int(second.doubleValue)
                   : defaultValue;
    case ATTRTYPE_INT:
        return second.intValue;
    case ATTRTYPE_BOOL:
        return second.boolValue ? 1 : 0;
    default:
        return defaultValue;
    }
}

bool AttributeValue::getBool(bool defaultValue) const
{
    if (!second.set)
        return defaultValue;
    switch (first) {
    case ATTRTYPE_STRING: {
        bool b;
        return parseBool(second.stringValue, b) ? b : defaultValue;
    }
    case ATTRTYPE_DOUBLE:
        return second.doubleValue != 0.0;
    case ATTRTYPE_INT:
        return second.intValue != 0;
    case ATTRTYPE_BOOL:
        return second.boolValue;
    default:
        return defaultValue;
    }
}

Feature::Feature(Geometry* geometry, const SpatialReference* srs, const Style& style, FeatureID fid)
    : _fid(fid), _geom(geometry), _srs(srs), _geoInterp(GEOINTERP_GREAT_CIRCLE)
{
    // _style stays unset for an empty, unnamed style, so having no style remains distinct from
    // having one. A name alone is enough to keep it.
    if (!style.empty() || !style.getName().empty())
        _style = style;
}

Feature::Feature(const Feature& rhs, const osg::CopyOp& copyop)
    : osg::Object(rhs, copyop), _fid(rhs._fid), _srs(rhs._srs), _style(rhs._style), _geoInterp(rhs._geoInterp),
      _attrs(rhs._attrs)
{
    // A shallow copy shares the geometry, so editing its points through one feature changes the
    // other. Only DEEP_COPY_OBJECTS clones it; the attributes are copied either way.
    if (rhs._geom.valid())
        _geom = (copyop.getCopyFlags() & osg::CopyOp::DEEP_COPY_OBJECTS) ? rhs._geom->clone() : rhs._geom.get();
}

void Feature::setGeometry(Geometry* geometry)
{
    _geom = geometry;
}

void Feature::setSRS(const SpatialReference* srs)
{
    _srs = srs;
}

namespace {

// Makes the attribute of the given type hold value in the union's field.
template <typename T>
void assign(AttributeValue& a, AttributeType type, T AttributeValueUnion::*field, const T& value)
{
    a.first = type;
    // Starting from a fresh union clears whatever an earlier value of another type left in its
    // field. The flag is raised last, since the getters ignore a value that is not set.
    a.second = AttributeValueUnion();
    a.second.*field = value;
    a.second.set = true;
}

} // namespace

void Feature::set(const std::string& name, const std::string& value)
{
    assign(_attrs[name], ATTRTYPE_STRING, &AttributeValueUnion::stringValue, value);
}

void Feature::set(const std::string& name, double value)
{
    assign(_attrs[name], ATTRTYPE_DOUBLE, &AttributeValueUnion::doubleValue, value);
}

void Feature::set(const std::string& name, int value)
{
    assign(_attrs[name], ATTRTYPE_INT, &AttributeValueUnion::intValue, value);
}

void Feature::set(const std::string& name, bool value)
{
    assign(_attrs[name], ATTRTYPE_BOOL, &AttributeValueUnion::boolValue, value);
}

void Feature::setNull(const std::string& name, AttributeType type)
{
    // The name stays in the table with its type but no value: hasAttr() is true, while the getters
    // return their defaults. removeAttribute() drops the name itself.
    AttributeValue& a = _attrs[name];
    a.first = type;
    a.second = AttributeValueUnion();
}

void Feature::removeAttribute(const std::string& name)
{
    _attrs.erase(name);
}

bool Feature::hasAttr(const std::string& name) const
{
    return _attrs.count(name) > 0;
}

bool Feature::isSet(const std::string& name) const
{
    auto i = _attrs.find(name);
    return i != _attrs.end() && i->second.isSet();
}

std::string Feature::getString(const std::string& name) const
{
    auto i = _attrs.find(name);
    return i != _attrs.end() ? i->second.getString() : "";
}

double Feature::getDouble(const std::string& name, double defaultValue) const
{
    auto i = _attrs.find(name);
    return i != _attrs.end() ? i->second.getDouble(defaultValue) : defaultValue;
}

int Feature::getInt(const std::string& name, int defaultValue) const
{
    auto i = _attrs.find(name);
    return i != _attrs.end() ? i->second.getInt(defaultValue) : defaultValue;
}

bool Feature::getBool(const std::string& name, bool defaultValue) const
{
    auto i = _attrs.find(name);
    return i != _attrs.end() ? i->second.getBool(defaultValue) : defaultValue;
}

GeoExtent Feature::getExtent() const
{
    if (!_srs.valid() || !_geom.valid())
        return GeoExtent::INVALID;
    const Bounds b = _geom->getBounds();
    if (!b.isValid())
        return GeoExtent::INVALID;
    // The bounds are in the feature's own reference system, so callers working in another must
    // transform the extent.
    return GeoExtent(_srs.get(), b.xMin(), b.yMin(), b.xMax(), b.yMax());
}

namespace {
bool transformGeometry(Geometry* g, const SpatialReference* from, const SpatialReference* to)
{
    if (MultiGeometry* m = dynamic_cast<MultiGeometry*>(g)) {
        bool ok = true;
        // The recursive call stands before "&& ok" so that it runs for each part even after one
        // has failed.
        for (osg::ref_ptr<Geometry>& part : m->getComponents())
            ok = transformGeometry(part.get(), from, to) && ok;
        return ok;
    }
    std::vector<osg::Vec3d> pts(g->begin(), g->end());
    bool ok = from->transform(pts, to);
    // Points are written back even when the transform reports failure, so the geometry passed in
    // must be one the caller can discard.
    std::copy(pts.begin(), pts.end(), g->begin());
    // The iterators above cover only the outer ring; without this step the holes would stay in the
    // old coordinates.
    if (Polygon* poly = dynamic_cast<Polygon*>(g))
        for (osg::ref_ptr<Ring>& hole : poly->getHoles())
            ok = transformGeometry(hole.get(), from, to) && ok;
    return ok;
}
} // namespace

bool Feature::transform(const SpatialReference* srs)
{
    if (!srs || !_srs.valid())
        return false;
    // Equivalent systems need no change to coordinates, so only the reference is swapped.
    if (srs->isEquivalentTo(_srs.get())) {
        _srs = srs;
        return true;
    }
    if (_geom.valid()) {
        // On a copy, so a failure leaves the feature as it was.
        osg::ref_ptr<Geometry> copy = _geom->clone();
        if (!transformGeometry(copy.get(), _srs.get(), srs))
            return false;
        _geom = copy;
    }
    // Set only once the geometry has succeeded. A feature without geometry simply takes the new
    // system.
    _srs = srs;
    return true;
}
