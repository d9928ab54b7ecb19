/*
 * Models a rectangle in a spatial reference system, treating the longitudes of a geographic one as
 * an arc of a circle. The state is a west and south edge plus width and height, so an extent
 * across the antimeridian needs no special form: 170 to -170 is west 170, width 20. Longitude
 * tests measure the eastward offset from a west edge with wrap360, and wrapLon brings moved edges
 * back into range. A negative width or height marks an invalid extent.
 */
#include <osgEarth/GeoExtent>

#include <osgEarth/StringUtils>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace osgEarth;

GeoExtent GeoExtent::INVALID;

namespace {

// Slack for rounding in edge comparisons, in the units of the reference system.
const double EPS = 1e-9;

// Angle brought into [0, 360); values within EPS below 360 count as 0.
double wrap360(double a)
{
    // fmod keeps the sign of its argument, so -30 stays -30 and needs the full turn added to
    // become 330.
    double r = std::fmod(a, 360.0);
    if (r < 0.0)
        r += 360.0;
    // Rounding can turn an offset of zero into 359.9999999999, which would place a point on the
    // west edge almost a full turn away from it.
    if (r > 360.0 - EPS)
        r = 0.0;
    return r;
}

// Longitude brought into [-180, 180).
double wrapLon(double x)
{
    // 190 becomes -170, and 180 becomes -180, as the upper end is excluded.
    return x - 360.0 * std::floor((x + 180.0) / 360.0);
}

} // namespace

GeoExtent::GeoExtent() : _west(0.0), _width(-1.0), _south(0.0), _height(-1.0) {}

GeoExtent::GeoExtent(const SpatialReference* srs) : _srs(srs), _west(0.0), _width(-1.0), _south(0.0), _height(-1.0) {}

GeoExtent::GeoExtent(const SpatialReference* srs, double west, double south, double east, double north) : GeoExtent(srs)
{
    set(west, south, east, north);
}

GeoExtent::GeoExtent(const SpatialReference* srs, const Bounds& bounds)
    : GeoExtent(srs, bounds.xMin(), bounds.yMin(), bounds.xMax(), bounds.yMax())
{
}

void GeoExtent::set(double west, double south, double east, double north)
{
    // Bad input leaves an invalid extent but keeps the reference system, so expandToInclude can
    // still fill it later.
    if (!_srs.valid() || !std::isfinite(west) || !std::isfinite(south) || !std::isfinite(east) ||
        !std::isfinite(north) || north < south) {
        _west = _south = 0.0;
        _width = _height = -1.0;
        return;
    }
    _south = south;
    _height = north - south;
    if (isGeographic()) {
        double width = east - west;
        if (width >= 360.0) {
            width = 360.0;
        } else if (width < 0.0) {
            width += 360.0; // crosses the antimeridian
        }
        _width = width;
        _west = width >= 360.0 && west == 180.0 ? -180.0 : wrapLon(west);
    } else {
        _west = west;
        // No wrapping in a projected system: an east below west gives a negative width and so an
        // invalid extent.
        _width = east - west;
    }
}

double GeoExtent::east() const
{
    double e = _west + _width;
    // West 170 with width 20 ends at 190, reported as -170; an edge at exactly 180 stays 180.
    if (isGeographic() && e > 180.0)
        e -= 360.0;
    return e;
}

bool GeoExtent::isValid() const
{
    return _srs.valid() && _width >= 0.0 && _height >= 0.0;
}

bool GeoExtent::isWholeEarth() const
{
    return isValid() && isGeographic() && _width >= 360.0 && _height >= 180.0;
}

bool GeoExtent::crossesAntimeridian() const
{
    // An extent that merely ends at 180 does not count as crossing.
    return isValid() && isGeographic() && _width < 360.0 && _west + _width > 180.0 + EPS;
}

bool GeoExtent::splitAcrossAntimeridian(GeoExtent& first, GeoExtent& second) const
{
    if (!crossesAntimeridian())
        return false;
    // 170 to -170 becomes 170 to 180 and -180 to -170. Neither half crosses, which is what lets
    // transform call itself on them.
    first = GeoExtent(_srs.get(), _west, south(), 180.0, north());
    second = GeoExtent(_srs.get(), -180.0, south(), east(), north());
    return true;
}

bool GeoExtent::getCentroid(double& out_x, double& out_y) const
{
    if (!isValid())
        return false;
    // Half the width is added to the west edge because averaging the edges fails across the
    // antimeridian: 170 and -170 would average to 0 instead of 180.
    out_x = normalizeX(_west + 0.5 * _width);
    out_y = _south + 0.5 * _height;
    return true;
}

GeoPoint GeoExtent::getCentroid() const
{
    double x, y;
    if (!getCentroid(x, y))
        return GeoPoint::INVALID;
    return GeoPoint(_srs.get(), x, y, 0.0, ALTMODE_ABSOLUTE);
}

bool GeoExtent::contains(double x, double y, const SpatialReference* srs) const
{
    if (!isValid())
        return false;
    if (srs && !srs->isHorizEquivalentTo(_srs.get())) {
        osg::Vec3d p;
        if (!srs->transform(osg::Vec3d(x, y, 0.0), _srs.get(), p))
            return false;
        x = p.x();
        y = p.y();
    }
    if (y < _south - EPS || y > north() + EPS)
        return false;
    // With west 170 and width 20, x = -175 has an offset of wrap360(-345) = 15 and lies inside.
    if (isGeographic())
        return _width >= 360.0 || wrap360(x - _west) <= _width + EPS;
    return x >= _west - EPS && x <= _west + _width + EPS;
}

bool GeoExtent::contains(const GeoPoint& point) const
{
    return point.isValid() && contains(point.x(), point.y(), point.getSRS());
}

bool GeoExtent::contains(const Bounds& rhs) const
{
    return rhs.isValid() && contains(GeoExtent(_srs.get(), rhs));
}

bool GeoExtent::contains(const GeoExtent& rhs) const
{
    if (!isValid() || !rhs.isValid())
        return false;
    // A failed transform returns an invalid extent, which the nested call rejects.
    if (!rhs._srs->isHorizEquivalentTo(_srs.get()))
        return contains(rhs.transform(_srs.get()));
    if (rhs._south < _south - EPS || rhs.north() > north() + EPS)
        return false;
    // The start offset and the width must fit together: in an arc 20 wide, one starting 5 in and
    // 18 wide ends at 23 and is not contained.
    if (isGeographic())
        return _width >= 360.0 || wrap360(rhs._west - _west) + rhs._width <= _width + EPS;
    return rhs._west >= _west - EPS && rhs._west + rhs._width <= _west + _width + EPS;
}

bool GeoExtent::intersects(const GeoExtent& rhs, bool checkSRS) const
{
    if (!isValid() || !rhs.isValid())
        return false;
    if (checkSRS && !rhs._srs->isHorizEquivalentTo(_srs.get()))
        return intersects(rhs.transform(_srs.get()), false);
    // Extents that only touch along an edge count as intersecting.
    if (rhs._south > north() || rhs.north() < _south)
        return false;
    if (isGeographic()) {
        if (_width >= 360.0 || rhs._width >= 360.0)
            return true;
        // Two arcs of the circle meet when either starts inside the other.
        return wrap360(rhs._west - _west) <= _width || wrap360(_west - rhs._west) <= rhs._width;
    }
    return rhs._west <= _west + _width && rhs._west + rhs._width >= _west;
}

bool GeoExtent::expandToInclude(double x, double y)
{
    if (!_srs.valid() || !std::isfinite(x) || !std::isfinite(y))
        return false;
    // The first point yields an extent of zero width and height, which is valid and can grow from
    // there.
    if (!isValid()) {
        set(x, y, x, y);
        return true;
    }
    if (y < _south) {
        _height += _south - y;
        _south = y;
    } else if (y > north()) {
        _height = y - _south;
    }
    if (isGeographic()) {
        if (_width >= 360.0 || wrap360(x - _west) <= _width)
            return true;
        // Grow the shorter way round.
        const double eastward = wrap360(x - (_west + _width));
        // For west 170, width 20 and x = -160, going east costs 10 and going west 330, so the
        // width becomes 30 and the west edge stays.
        const double westward = wrap360(_west - x);
        if (eastward <= westward) {
            _width += eastward;
        } else {
            _west = wrapLon(x);
            _width += westward;
        }
        if (_width >= 360.0) {
            _width = 360.0;
            _west = -180.0;
        }
    } else {
        if (x < _west) {
            _width += _west - x;
            _west = x;
        } else if (x > _west + _width) {
            _width = x - _west;
        }
    }
    return true;
}

bool GeoExtent::expandToInclude(const Bounds& rhs)
{
    return rhs.isValid() && expandToInclude(GeoExtent(_srs.get(), rhs));
}

bool GeoExtent::expandToInclude(const GeoExtent& input)
{
    if (!_srs.valid() || !input.isValid())
        return false;
    const GeoExtent rhs = input._srs->isHorizEquivalentTo(_srs.get()) ? input : input.transform(_srs.get());
    if (!rhs.isValid())
        return false;
    if (!isValid()) {
        _west = rhs._west;
        _width = rhs._width;
        _south = rhs._south;
        _height = rhs._height;
        return true;
    }
    // Both edges are worked out before either member changes, since north() depends on _south and
    // _height.
    const double s = std::min(_south, rhs._south);
    const double n = std::max(north(), rhs.north());
    _south = s;
    _height = n - s;

    if (!isGeographic()) {
        const double w = std::min(_west, rhs._west);
        const double e = std::max(_west + _width, rhs._west + rhs._width);
        _west = w;
        _width = e - w;
        return true;
    }
    const double a = _west, wa = _width, b = rhs._west, wb = rhs._width;
    if (wa >= 360.0 || wrap360(b - a) + wb <= wa + EPS)
        return true; // already covers rhs
    // rhs covers our whole arc, so its arc is taken over unchanged.
    if (wb >= 360.0 || wrap360(a - b) + wa <= wb + EPS) {
        _west = b;
        _width = wb;
        return true;
    }
    // Either from our west edge to rhs's east edge, or from rhs's west edge to ours.
    const double w1 = wrap360(b + wb - a);
    // For 170 to -170 joined with -160 to -150, w1 is 40 and w2 is 350, so the first wins and the
    // result runs from 170 to -150.
    const double w2 = wrap360(a + wa - b);
    // A candidate holds only if it is no narrower than the arc it starts with and reaches the end
    // of the other. The check is needed because wrap360 drops full turns, which makes arcs that
    // close the circle look short.
    const bool ok1 = w1 >= wa - EPS && wrap360(b - a) + wb <= w1 + EPS;
    const bool ok2 = w2 >= wb - EPS && wrap360(a - b) + wa <= w2 + EPS;
    if (ok1 && (!ok2 || w1 <= w2)) {
        _width = w1;
    } else if (ok2) {
        _west = b;
        _width = w2;
    } else {
        // Neither candidate holds when the arcs together go all the way round, as with 0 to 200
        // and 190 to 390.
        _west = -180.0;
        _width = 360.0;
    }
    return true;
}

GeoExtent GeoExtent::intersectionSameSRS(const GeoExtent& rhs) const
{
    if (!isValid() || !rhs.isValid() || !intersects(rhs, false))
        return GeoExtent::INVALID;
    const double s = std::max(_south, rhs._south);
    const double n = std::min(north(), rhs.north());

    if (!isGeographic()) {
        const double w = std::max(_west, rhs._west);
        const double e = std::min(_west + _width, rhs._west + rhs._width);
        return GeoExtent(_srs.get(), w, s, e, n);
    }
    // A full circle limits only the latitudes, so the other arc is kept whole.
    if (_width >= 360.0)
        return GeoExtent(_srs.get(), rhs._west, s, rhs._west + rhs._width, n);
    if (rhs._width >= 360.0)
        return GeoExtent(_srs.get(), _west, s, _west + _width, n);

    // The common arcs: where rhs starts inside us, and where we start inside rhs.
    std::vector<GeoExtent> parts;
    // Eastward distance from our west edge to that of rhs; the common arc starts there and ends at
    // whichever arc stops first.
    const double d1 = wrap360(rhs._west - _west);
    if (d1 <= _width)
        parts.emplace_back(_srs.get(), _west + d1, s, _west + std::min(_width, d1 + rhs._width), n);
    const double d2 = wrap360(_west - rhs._west);
    // Two wide arcs can meet at both ends and give two parts. When both start at the same edge the
    // first part is already the whole overlap, so zero distances are left out.
    if (d2 <= rhs._width && d2 > 0.0 && d1 > 0.0)
        parts.emplace_back(_srs.get(), rhs._west + d2, s, rhs._west + std::min(rhs._width, d2 + _width), n);
    if (parts.empty())
        return GeoExtent::INVALID;
    // One extent can hold only one arc, so two separate parts are joined and the result also takes
    // in the gap between them.
    GeoExtent out = parts.front();
    for (size_t i = 1; i < parts.size(); ++i)
        out.expandToInclude(parts[i]);
    return out;
}

GeoExtent GeoExtent::transform(const SpatialReference* srs) const
{
    GeoExtent out;
    transform(srs, out);
    return out;
}

bool GeoExtent::transform(const SpatialReference* srs, GeoExtent& output) const
{
    if (!isValid() || !srs)
        return false;
    // The east edge is passed on unwrapped, possibly above 180; set takes the width from the
    // difference.
    if (srs->isHorizEquivalentTo(_srs.get())) {
        output = GeoExtent(srs, _west, _south, _west + _width, north());
        return true;
    }
    GeoExtent first, second;
    // Each half is transformed by itself and the results merged, so the box conversion below never
    // gets an extent that crosses the antimeridian.
    if (splitAcrossAntimeridian(first, second)) {
        GeoExtent a = first.transform(srs);
        GeoExtent b = second.transform(srs);
        if (!a.isValid() && !b.isValid())
            return false;
        // If only one half can be transformed, that half alone is the result and the call still
        // succeeds.
        if (a.isValid())
            a.expandToInclude(b);
        output = a.isValid() ? a : b;
        return true;
    }
    double xmin = _west, ymin = _south, xmax = _west + _width, ymax = north();
    if (!_srs->transformExtentToMBR(srs, xmin, ymin, xmax, ymax))
        return false;
    output = GeoExtent(srs, xmin, ymin, xmax, ymax);
    return output.isValid();
}

Bounds GeoExtent::bounds() const
{
    // The upper x is not wrapped, so a crossing extent gives 170 to 190 and the minimum stays
    // below the maximum.
    return isValid() ? Bounds(_west, _south, _west + _width, north()) : Bounds();
}

void GeoExtent::getBounds(double& xmin, double& ymin, double& xmax, double& ymax) const
{
    // Unlike bounds(), this fills in the raw values of an invalid extent too, so callers should
    // check isValid() first.
    xmin = _west;
    ymin = _south;
    xmax = _west + _width;
    ymax = north();
}

void GeoExtent::scale(double xScale, double yScale)
{
    if (!isValid() || xScale < 0.0 || yScale < 0.0)
        return;
    // The centre is taken before the sizes change, so that the extent scales about its middle.
    double cx = _west + 0.5 * _width, cy = _south + 0.5 * _height;
    _width *= xScale;
    _height *= yScale;
    if (isGeographic() && _width >= 360.0)
        _width = 360.0;
    _west = isGeographic() ? wrapLon(cx - 0.5 * _width) : cx - 0.5 * _width;
    _south = cy - 0.5 * _height;
}

void GeoExtent::expand(double x, double y)
{
    if (!isValid())
        return;
    // x and y are total amounts, half for each side: a width of 10 expanded by 4 becomes 14 and
    // the west edge moves by 2.
    _width = std::max(0.0, _width + x);
    _height = std::max(0.0, _height + y);
    _west -= 0.5 * x;
    _south -= 0.5 * y;
    if (isGeographic()) {
        if (_width >= 360.0) {
            _width = 360.0;
            _west = -180.0;
        } else {
            _west = wrapLon(_west);
        }
    }
}

double GeoExtent::area() const
{
    // In squared units of the reference system, so square degrees for a geographic one. Without
    // the check the -1 by -1 of an invalid extent would count as 1.
    return isValid() ? _width * _height : 0.0;
}

double GeoExtent::normalizeX(double x) const
{
    // 180 is returned as it is, whereas wrapLon would turn it into -180.
    if (!isGeographic() || std::fabs(x) <= 180.0)
        return x;
    return wrapLon(x);
}

std::string GeoExtent::toString() const
{
    if (!isValid())
        return "INVALID";
    // The wrapped east edge is printed, so a crossing extent shows an east smaller than its west.
    return Stringify() << "SW=" << osgEarth::toString(west()) << "," << osgEarth::toString(south())
                       << " NE=" << osgEarth::toString(east()) << "," << osgEarth::toString(north())
                       << ", SRS=" << _srs->getName();
}

bool GeoExtent::operator==(const GeoExtent& rhs) const
{
    // Invalid extents are equal to each other whatever their reference systems.
    if (!isValid() && !rhs.isValid())
        return true;
    // Exact comparison without EPS, so extents that differ only by rounding are unequal.
    return isValid() && rhs.isValid() && _west == rhs._west && _width == rhs._width && _south == rhs._south &&
           _height == rhs._height && _srs->isHorizEquivalentTo(rhs._srs.get());
}
