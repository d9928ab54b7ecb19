/*
 * Turns init texts into shared spatial references and moves points, extents and distances between
 * them with the help of OGR. create() parses a text once and keeps the instance in a process-wide
 * cache, so raw pointers to it can be compared and used as map keys. Point transforms funnel into
 * transformPoints, which handles geocentric coordinates and the poles itself and leaves the rest
 * to ogrTransform, with one OGR transformation per thread and pair. After construction the OGR
 * handle and the remembered relatives are used under _mutex. That mutex is released before
 * create() is called, which takes the cache's own lock.
 */
#include <osgEarth/SpatialReference>

#include <osgEarth/Notify>
#include <osgEarth/StringUtils>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <ogr_spatialref.h>

#include <osg/Math>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

using namespace osgEarth;

namespace {

// At this latitude the northing of spherical Mercator equals MERC_HALF, so a world clamped to it
// projects to a square.
const double MERC_MAX_LAT = 85.05112877980659;
const double MERC_HALF = 20037508.342789244;

// Silences GDAL's error printing for the lifetime of the object (per thread).
struct QuietGdal
{
    QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietGdal() { CPLPopErrorHandler(); }
};

std::string exportWkt(const OGRSpatialReference& srs)
{
    // GDAL allocates the text, so it has to go back through CPLFree, even after a failed export.
    // Failure yields an empty string, which getGeographicSRS and getGeocentricSRS take as the
    // signal to use their fallback.
    char* text = nullptr;
    std::string out;
    if (srs.exportToWkt(&text) == OGRERR_NONE && text)
        out = text;
    CPLFree(text);
    return out;
}

std::string exportProj4(const OGRSpatialReference& srs)
{
    char* text = nullptr;
    std::string out;
    if (srs.exportToProj4(&text) == OGRERR_NONE && text)
        out = text;
    CPLFree(text);
    return out;
}

// Value of "+name=" in a PROJ text, or false.
bool projParam(const std::string& proj4, const std::string& name, double& out)
{
    // The plus and the equals sign keep a short name from matching inside a longer one: "a"
    // searches for "+a=" and so passes over "+lat_0=". The value runs to the next blank or to the
    // end of the text.
    const std::string tag = "+" + name + "=";
    const size_t at = proj4.find(tag);
    if (at == std::string::npos)
        return false;
    const size_t start = at + tag.size();
    const size_t end = proj4.find(' ', start);
    return parseDouble(proj4.substr(start, end == std::string::npos ? std::string::npos : end - start), out);
}

// Geodetic (radians, metres) from geocentric coordinates on an ellipsoid.
// Stable at the poles and at any height.
void ecefToGeodetic(const osg::EllipsoidModel& e, const osg::Vec3d& xyz, double& lat, double& lon, double& h)
{
    const double a = e.getRadiusEquator();
    const double b = e.getRadiusPolar();
    const double e2 = 1.0 - (b * b) / (a * a);
    const double x = xyz.x(), y = xyz.y(), z = xyz.z();
    const double p = std::sqrt(x * x + y * y);
    lon = std::atan2(y, x);
    // On the polar axis the sign of z picks the pole, and the height is what exceeds the polar
    // radius. The centre, z = 0, counts as north with a height of -b.
    if (p < 1e-9) {
        lat = z >= 0.0 ? osg::PI_2 : -osg::PI_2;
        h = std::fabs(z) - b;
        return;
    }
    // Bowring's start, refined by fixed-point steps.
    const double ep2 = (a * a - b * b) / (b * b);
    const double theta = std::atan2(z * a, p * b);
    const double st = std::sin(theta), ct = std::cos(theta);
    lat = std::atan2(z + ep2 * b * st * st * st, p - e2 * a * ct * ct * ct);
    // Each step takes the radius of curvature n at the current latitude and shifts z by e2 * n *
    // s, the distance from the centre to where the surface normal meets the axis.
    for (int i = 0; i < 4; ++i) {
        const double s = std::sin(lat);
        const double n = a / std::sqrt(1.0 - e2 * s * s);
        lat = std::atan2(z + e2 * n * s, p);
    }
    const double s = std::sin(lat), c = std::cos(lat);
    // This form avoids dividing by cos(lat), which goes to zero at the poles. At the equator it
    // reduces to p - a, at a pole to |z| - b.
    h = p * c + z * s - a * std::sqrt(1.0 - e2 * s * s);
}

std::mutex& cacheMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, osg::ref_ptr<SpatialReference>>& cache()
{
    static std::map<std::string, osg::ref_ptr<SpatialReference>> c;
    return c;
}

// Coordinate transformations are not thread-safe, so every thread keeps its own.
typedef std::pair<const SpatialReference*, const SpatialReference*> TransformKey;
std::map<TransformKey, std::unique_ptr<OGRCoordinateTransformation>>& threadTransforms()
{
    thread_local std::map<TransformKey, std::unique_ptr<OGRCoordinateTransformation>> t;
    return t;
}

} // namespace

// The key is trimmed and lower-cased, so "EPSG:4326" and " epsg:4326" give the same instance. The
// lock is held through createUncached, which keeps two threads from building one reference twice;
// createUncached must therefore not call create, since the mutex is not recursive. The cache owns
// the instance and callers get a plain pointer.
SpatialReference* SpatialReference::create(const std::string& init, const std::string& vinit)
{
    const std::string key = toLower(trim(init)) + "|" + toLower(trim(vinit));
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto found = cache().find(key);
    if (found != cache().end())
        return found->second.get();
    osg::ref_ptr<SpatialReference> srs = createUncached(init, vinit);
    // Failures are stored as well: the null entry makes later calls with the same text return null
    // without parsing it again.
    cache()[key] = srs;
    return srs.get();
}

// Tries the aliases first, then PROJ text, then EPSG codes, and hands what remains to GDAL's
// parser. Tests run on the lower-cased copy, while PROJ and free-form texts reach GDAL with their
// case kept. Returns null for blank or unusable texts, and otherwise a new instance that the
// caller must own.
SpatialReference* SpatialReference::createUncached(const std::string& init, const std::string& vinit)
{
    const std::string text = trim(init);
    const std::string low = toLower(text);
    if (low.empty())
        return nullptr;

    QuietGdal quiet;
    auto handle = std::make_unique<OGRSpatialReference>();
    OGRErr err = OGRERR_FAILURE;
    std::string name;
    bool plateCarre = false;

    if (low == "wgs84" || low == "wgs-84") {
        err = handle->SetWellKnownGeogCS("WGS84");
        name = "WGS84";
    } else if (low == "spherical-mercator" || low == "global-mercator" || low == "web-mercator" ||
               low == "epsg:900913" || low == "epsg:102100" || low == "epsg:102113" || low == "epsg:3785") {
        err = handle->importFromEPSG(3857);
        name = "Spherical Mercator";
    } else if (low == "plate-carre" || low == "plate-carree") {
        err = handle->importFromProj4("+proj=eqc +lat_ts=0 +lat_0=0 +lon_0=0 +x_0=0 +y_0=0 +datum=WGS84 +units=m "
                                      "+no_defs");
        name = "Plate Carre";
        plateCarre = true;
    } else if (low == "geocentric" || low == "ecef") {
        err = handle->importFromEPSG(4978);
        name = "ECEF";
    } else if (startsWith(low, "+")) {
        err = handle->importFromProj4(text.c_str());
    } else if (startsWith(low, "epsg:")) {
        // A code that is zero, negative or not a number fails without asking GDAL. The part after
        // the colon is trimmed, so "epsg: 4326" works too.
        long long code = 0;
        err = parseInteger(trim(low.substr(5)), code) && code > 0 ? handle->importFromEPSG(static_cast<int>(code))
                                                                  : OGRERR_FAILURE;
    } else {
        // No file or network look-ups: an init text names a reference, it does not point to one.
        err = handle->SetFromUserInput(text.c_str(), OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS_get());
    }

    if (err != OGRERR_NONE || handle->IsEmpty()) {
        OE_DEBUG << "Unusable spatial reference \"" << init << "\"" << std::endl;
        return nullptr;
    }
    // Makes x the longitude or easting and y the latitude or northing, whatever order the
    // authority defines. EPSG:4326 lists latitude first, so without this the points passed to OGR
    // would have their coordinates swapped.
    handle->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // The constructor takes whatever is neither geographic nor geocentric as projected, so other
    // kinds, such as local systems, have to be turned away here.
    if (!handle->IsGeographic() && !handle->IsProjected() && !handle->IsGeocentric()) {
        OE_DEBUG << "Spatial reference \"" << init << "\" is neither geographic, projected nor geocentric" << std::endl;
        return nullptr;
    }

    // Ownership of the handle passes to the new object. Its constructor reads a name from the
    // handle, which the fixed name of an alias then replaces.
    SpatialReference* srs = new SpatialReference(handle.release(), text, trim(vinit));
    if (!name.empty())
        srs->_name = name;
    // The flag comes from the alias alone, not from the parameters of the projection. guessBounds
    // and isHorizEquivalentTo depend on it.
    srs->_isPlateCarre = plateCarre;
    return srs;
}

SpatialReference::SpatialReference(OGRSpatialReference* handle, const std::string& init, const std::string& vinit)
    : _handle(handle), _init(init), _vinit(vinit)
{
    _isGeographic = _handle->IsGeographic() != 0;
    _isGeocentric = _handle->IsGeocentric() != 0;
    _isProjected = !_isGeographic && !_isGeocentric;
    _wkt = exportWkt(*_handle);
    _proj4 = exportProj4(*_handle);
    if (const char* n = _handle->GetName())
        _name = n;
    if (const char* d = _handle->GetAttrValue("DATUM"))
        _datum = d;

    // Both axes must be read without error and be positive; otherwise the default ellipsoid of
    // OSG, WGS84, is used.
    OGRErr e1 = OGRERR_NONE, e2 = OGRERR_NONE;
    const double a = _handle->GetSemiMajor(&e1);
    const double b = _handle->GetSemiMinor(&e2);
    _ellipsoid = (e1 == OGRERR_NONE && e2 == OGRERR_NONE && a > 0.0 && b > 0.0) ? new osg::EllipsoidModel(a, b)
                                                                                : new osg::EllipsoidModel();

    if (_isGeographic) {
        _units = Units::DEGREES;
    } else {
        const char* unitName = nullptr;
        const double toMeters = _handle->GetLinearUnits(&unitName);
        // A factor that is not positive or lies within 1e-12 of one counts as metres. Other units
        // keep their factor, such as 0.3048 for the international foot, and transformUnits
        // multiplies by it to reach metres.
        if (toMeters <= 0.0 || std::fabs(toMeters - 1.0) < 1e-12)
            _units = Units::METERS;
        else
            _units = Units(unitName ? unitName : "", unitName ? unitName : "", Units::TYPE_LINEAR, toMeters);
    }

    // The test reads the PROJ text, so a reference that has no PROJ export is not recognised as
    // Mercator.
    _isMercator = _isProjected &&
                  (_proj4.find("+proj=merc") != std::string::npos || _proj4.find("+proj=webmerc") != std::string::npos);
    if (_isMercator) {
        const char* auth = _handle->GetAuthorityCode(nullptr);
        double pa = 0.0, pb = 0.0;
        // Equal radii mean a sphere, as in "+a=6378137 +b=6378137". A Mercator text that names
        // only a datum has no such pair and counts as spherical only through webmerc or the code
        // 3857.
        const bool sphere = projParam(_proj4, "a", pa) && projParam(_proj4, "b", pb) && pa == pb;
        _isSphericalMercator =
            sphere || _proj4.find("+proj=webmerc") != std::string::npos || (auth && std::string(auth) == "3857");
    }
}

SpatialReference::~SpatialReference() = default;

// Compares the init texts, ignoring case. The datums behind them are not examined, so two names
// for one datum count as different.
bool SpatialReference::isVertEquivalentTo(const SpatialReference* rhs) const
{
    return rhs && ciEquals(_vinit, rhs->_vinit);
}

// Goes from cheap tests to the costly one: address, flags, WKT text, and only then OGR's own
// comparison. Two spherical Mercators match at once even when their WKT differs, and references of
// different kinds never reach OGR.
bool SpatialReference::isHorizEquivalentTo(const SpatialReference* rhs) const
{
    if (!rhs)
        return false;
    if (rhs == this)
        return true;
    if (_isSphericalMercator && rhs->_isSphericalMercator)
        return true;
    if (_isGeographic != rhs->_isGeographic || _isGeocentric != rhs->_isGeocentric ||
        _isPlateCarre != rhs->_isPlateCarre)
        return false;
    if (_wkt == rhs->_wkt)
        return true;
    return sameOgr(rhs);
}

bool SpatialReference::isEquivalentTo(const SpatialReference* rhs) const
{
    return rhs && (rhs == this || (isVertEquivalentTo(rhs) && isHorizEquivalentTo(rhs)));
}

// Remembers the answer on this side only; rhs works out and stores its own. Two threads may both
// miss the first look-up and compare twice, which just stores the same result again.
bool SpatialReference::sameOgr(const SpatialReference* rhs) const
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto known = _sameAs.find(rhs);
        if (known != _sameAs.end())
            return known->second;
    }
    bool same;
    {
        // Both handles are read, so both mutexes are needed, and scoped_lock takes them without
        // deadlock when another thread compares in the opposite direction. rhs must not be this,
        // or one mutex would be locked twice; isHorizEquivalentTo has returned before that can
        // happen.
        std::scoped_lock lock(_mutex, rhs->_mutex);
        // With these options, geographic references that differ only in whether latitude or
        // longitude comes first count as the same.
        const char* const options[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=YES",
                                       "CRITERION=EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS", nullptr};
        QuietGdal quiet;
        same = _handle->IsSame(rhs->_handle.get(), options) != 0;
        // Instances live as long as the process, so their addresses are stable keys.
        _sameAs[rhs] = same;
    }
    return same;
}

// Finds the geographic reference this one is based on, keeping the vertical init, and remembers
// it. Two threads may both do the work, since _mutex is not held across create, but the cache
// gives them the same instance. Spherical Mercator goes straight to WGS84, which is also the
// fallback when no WKT can be had.
const SpatialReference* SpatialReference::getGeographicSRS() const
{
    if (_isGeographic)
        return this;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_geographic.valid())
            return _geographic.get();
    }
    const SpatialReference* geo = nullptr;
    if (_isSphericalMercator) {
        geo = create("wgs84", _vinit);
    } else {
        std::string wkt;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            QuietGdal quiet;
            std::unique_ptr<OGRSpatialReference> g(_handle->CloneGeogCS());
            if (g)
                wkt = exportWkt(*g);
        }
        geo = wkt.empty() ? create("wgs84", _vinit) : create(wkt, _vinit);
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _geographic = geo;
    return geo;
}

const SpatialReference* SpatialReference::getGeocentricSRS() const
{
    if (_isGeocentric)
        return this;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_geocentric.valid())
            return _geocentric.get();
    }
    std::string wkt;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        QuietGdal quiet;
        // The new geocentric system takes over the datum and ellipsoid of this reference. If they
        // cannot be copied, the plain "geocentric" alias is used instead.
        OGRSpatialReference g;
        g.SetGeocCS("Geocentric");
        if (g.CopyGeogCSFrom(_handle.get()) == OGRERR_NONE)
            wkt = exportWkt(g);
    }
    const SpatialReference* out = wkt.empty() ? create("geocentric", _vinit) : create(wkt, _vinit);
    std::lock_guard<std::mutex> lock(_mutex);
    _geocentric = out;
    return out;
}

// Transforms in place and returns true only if every point succeeded; points that fail keep their
// values. outSRS must be neither null nor this, which transformPoints has checked.
bool SpatialReference::ogrTransform(osg::Vec3d* points, size_t count, const SpatialReference* outSRS) const
{
    auto& transforms = threadTransforms();
    const TransformKey key(this, outSRS);
    auto found = transforms.find(key);
    if (found == transforms.end()) {
        // Creating the transformation reads both handles, hence both locks. Later calls on this
        // thread find the entry in the map and need neither.
        std::scoped_lock lock(_mutex, outSRS->_mutex);
        QuietGdal quiet;
        std::unique_ptr<OGRCoordinateTransformation> ct(
            OGRCreateCoordinateTransformation(_handle.get(), outSRS->_handle.get()));
        if (!ct)
            OE_WARN << "No transformation from \"" << getName() << "\" to \"" << outSRS->getName() << "\"" << std::endl;
        // A null entry is kept too, so a pair without a transformation is tried and reported once
        // per thread and then just fails.
        found = transforms.emplace(key, std::move(ct)).first;
    }
    if (!found->second)
        return false;

    std::vector<double> x(count), y(count), z(count);
    for (size_t i = 0; i < count; ++i) {
        x[i] = points[i].x();
        y[i] = points[i].y();
        z[i] = points[i].z();
    }
    std::vector<int> ok(count, 0);
    {
        QuietGdal quiet;
        found->second->Transform(count, x.data(), y.data(), z.data(), ok.data());
    }
    bool all = true;
    for (size_t i = 0; i < count; ++i) {
        // Each point is judged by its own flag, not by one result for the batch. The finite test
        // also rejects infinities and NaN, which would otherwise be written into the caller's
        // points.
        if (ok[i] && std::isfinite(x[i]) && std::isfinite(y[i]) && std::isfinite(z[i]))
            points[i].set(x[i], y[i], z[i]);
        else
            all = false;
    }
    return all;
}

bool SpatialReference::transformPoints(osg::Vec3d* points, size_t count, const SpatialReference* outSRS) const
{
    if (!outSRS)
        return false;
    // Equivalent references need no work, so the points stay as they are and the call succeeds.
    if (count == 0 || outSRS == this || isEquivalentTo(outSRS))
        return true;

    if (_isGeocentric) {
        // Through the geographic reference of the same datum.
        const SpatialReference* geo = getGeographicSRS();
        if (!geo || geo == this)
            return false;
        // Longitude goes to x and latitude to y, in degrees, as the geographic reference expects.
        // This writes to the caller's array before the second leg runs, so the transform overloads
        // pass in copies.
        for (size_t i = 0; i < count; ++i) {
            double lat, lon, h;
            ecefToGeodetic(*_ellipsoid, points[i], lat, lon, h);
            points[i].set(osg::RadiansToDegrees(lon), osg::RadiansToDegrees(lat), h);
        }
        return geo->transformPoints(points, count, outSRS);
    }
    if (outSRS->_isGeocentric) {
        const SpatialReference* geo = outSRS->getGeographicSRS();
        if (!geo || geo == outSRS)
            return false;
        // Works on a copy so that the original points are still there for the point-by-point pass
        // when one of them fails.
        std::vector<osg::Vec3d> work(points, points + count);
        if (transformPoints(work.data(), count, geo)) {
            for (size_t i = 0; i < count; ++i)
                geo->transformToWorld(work[i], points[i]);
            return true;
        }
        // Point by point, so the ones that fail keep their values.
        bool all = true;
        for (size_t i = 0; i < count; ++i) {
            osg::Vec3d p = points[i];
            if (transformPoints(&p, 1, geo))
                geo->transformToWorld(p, points[i]);
            else
                all = false;
        }
        return all;
    }
    if (_isGeographic && outSRS->_isMercator) {
        // The poles have no image on a Mercator plane.
        bool all = true;
        std::vector<size_t> inside;
        for (size_t i = 0; i < count; ++i) {
            // Latitudes of 90 or more in size are left out and keep their values, while the others
            // are still projected. Of the latitudes 45, 90 and -30, the first and third are
            // transformed, the second stays 90, and the result is false.
            if (std::fabs(points[i].y()) < 90.0)
                inside.push_back(i);
            else
                all = false;
        }
        if (all)
            return ogrTransform(points, count, outSRS);
        std::vector<osg::Vec3d> work;
        for (size_t i : inside)
            work.push_back(points[i]);
        ogrTransform(work.data(), work.size(), outSRS);
        for (size_t k = 0; k < inside.size(); ++k)
            points[inside[k]] = work[k];
        return false;
    }
    return ogrTransform(points, count, outSRS);
}

// Works on a copy, so output is untouched on failure and may be the same object as input. The
// vector overload and transformExtentToMBR both call it that way.
bool SpatialReference::transform(const osg::Vec3d& input, const SpatialReference* outputSRS, osg::Vec3d& output) const
{
    osg::Vec3d p = input;
    if (!transformPoints(&p, 1, outputSRS))
        return false;
    output = p;
    return true;
}

bool SpatialReference::transform(std::vector<osg::Vec3d>& points, const SpatialReference* outputSRS) const
{
    if (!outputSRS)
        return false;
    std::vector<osg::Vec3d> work = points;
    if (transformPoints(work.data(), work.size(), outputSRS)) {
        points.swap(work);
        return true;
    }
    // Point by point, so the ones that fail keep their values.
    bool all = true;
    // The call stands before "&& all", so each point is tried even after an earlier one has
    // failed.
    for (osg::Vec3d& p : points)
        all = transform(p, outputSRS, p) && all;
    return all;
}

// Transforms at height 0 and drops the resulting height. Both outputs keep their values on
// failure.
bool SpatialReference::transform2D(double x, double y, const SpatialReference* outputSRS, double& out_x,
                                   double& out_y) const
{
    osg::Vec3d out;
    if (!transform(osg::Vec3d(x, y, 0.0), outputSRS, out))
        return false;
    out_x = out.x();
    out_y = out.y();
    return true;
}

// World coordinates are geocentric for a geographic reference; for other kinds they are the
// reference's own, and the input passes through. The input holds longitude in x and latitude in y,
// in degrees, while the ellipsoid takes latitude first and radians.
bool SpatialReference::transformToWorld(const osg::Vec3d& input, osg::Vec3d& out_world) const
{
    if (!_isGeographic) {
        out_world = input;
        return true;
    }
    double x, y, z;
    _ellipsoid->convertLatLongHeightToXYZ(osg::DegreesToRadians(input.y()), osg::DegreesToRadians(input.x()), input.z(),
                                          x, y, z);
    out_world.set(x, y, z);
    return true;
}

// Undoes transformToWorld. For a geocentric reference the local point equals the world point, yet
// the optional height is still worked out above the ellipsoid; for a projected one it is simply z.
bool SpatialReference::transformFromWorld(const osg::Vec3d& world, osg::Vec3d& out_local, double* out_geodeticZ) const
{
    if (_isProjected) {
        out_local = world;
        if (out_geodeticZ)
            *out_geodeticZ = world.z();
        return true;
    }
    double lat, lon, h;
    ecefToGeodetic(*_ellipsoid, world, lat, lon, h);
    if (out_geodeticZ)
        *out_geodeticZ = h;
    if (_isGeocentric)
        out_local = world;
    else
        out_local.set(osg::RadiansToDegrees(lon), osg::RadiansToDegrees(lat), h);
    return true;
}

// The four bounds are both input and output. They keep their values when the result is false and
// when the references are equivalent.
bool SpatialReference::transformExtentToMBR(const SpatialReference* toSRS, double& xmin, double& ymin, double& xmax,
                                            double& ymax) const
{
    if (!toSRS || xmin > xmax || ymin > ymax)
        return false;
    if (toSRS == this || isEquivalentTo(toSRS))
        return true;

    double y0 = ymin, y1 = ymax;
    if (_isGeographic && toSRS->isMercator()) {
        // Cuts the box to the latitudes Mercator can show: -90 to 90 becomes about -85.05 to
        // 85.05. A box from 86 to 90 has nothing left, as y0 then exceeds y1.
        y0 = std::max(y0, -MERC_MAX_LAT);
        y1 = std::min(y1, MERC_MAX_LAT);
        if (y0 > y1)
            return false;
    }
    // A grid over the box, so that bulges of the edges and extremes inside count.
    const int n = 10;
    Bounds b;
    std::vector<double> lons;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            osg::Vec3d p(xmin + (xmax - xmin) * i / n, y0 + (y1 - y0) * j / n, 0.0);
            if (transform(p, toSRS, p)) {
                b.expandBy(p.x(), p.y());
                lons.push_back(p.x());
            }
        }
    }
    if (!b.isValid())
        return false;
    xmin = b.xMin();
    ymin = b.yMin();
    xmax = b.xMax();
    ymax = b.yMax();
    if (toSRS->isGeographic() && xmax - xmin > 180.0) {
        // Longitudes on both sides of the antimeridian: the box is the
        // complement of the widest empty arc, when that arc is not the one
        // across the antimeridian already.
        std::sort(lons.begin(), lons.end());
        // For sorted longitudes -179, -170, 170 and 179 the widest gap is 340, from -170 to 170,
        // and the gap across the antimeridian is -179 + 360 - 179 = 2. The box becomes 170 to -170
        // + 360 = 190, so xmax may exceed 180. Evenly spread samples of the whole globe have no
        // gap above 180 and keep their box.
        double widest = 0.0;
        size_t after = 0;
        for (size_t k = 1; k < lons.size(); ++k) {
            if (lons[k] - lons[k - 1] > widest) {
                widest = lons[k] - lons[k - 1];
                after = k;
            }
        }
        const double wrapGap = lons.front() + 360.0 - lons.back();
        if (widest > 180.0 && widest > wrapGap) {
            xmin = lons[after];
            xmax = lons[after - 1] + 360.0;
        }
    }
    return true;
}

// Goes through metres, with the length of a degree of longitude at the given latitude. On WGS84
// that is about 111319 m at the equator and half of it at 60 degrees, so 2 degrees there give
// about 111319 m. Between two geographic references the distance stays unchanged.
double SpatialReference::transformUnits(double distance, const SpatialReference* outSRS, double latitude) const
{
    if (!outSRS)
        return distance;
    const double metersPerDegree =
        2.0 * osg::PI * _ellipsoid->getRadiusEquator() / 360.0 * std::cos(osg::DegreesToRadians(latitude));
    const bool inAngular = _isGeographic;
    const bool outAngular = outSRS->_isGeographic;
    if (inAngular && outAngular)
        return distance;
    if (inAngular)
        return distance * metersPerDegree / outSRS->_units.getFactorToBase();
    const double meters = distance * _units.getFactorToBase();
    if (outAngular)
        return metersPerDegree > 0.0 ? meters / metersPerDegree : distance;
    return meters / outSRS->_units.getFactorToBase();
}

// Uses the ellipsoid of outSRS, since the distance brings its own unit but no reference. Without
// outSRS the result is in metres.
double SpatialReference::transformUnits(const Distance& distance, const SpatialReference* outSRS, double latitude)
{
    if (!outSRS)
        return distance.as(Units::METERS);
    if (!outSRS->isGeographic())
        return distance.as(Units::METERS) / outSRS->getUnits().getFactorToBase();
    const double metersPerDegree =
        2.0 * osg::PI * outSRS->getEllipsoid()->getRadiusEquator() / 360.0 * std::cos(osg::DegreesToRadians(latitude));
    return metersPerDegree > 0.0 ? distance.as(Units::METERS) / metersPerDegree : distance.getValue();
}

// The matrix places a local frame at the point. A projected reference needs only a shift, as its
// axes are the same everywhere; the others get a frame from the ellipsoid, so a geocentric point
// is first turned into latitude, longitude and height.
bool SpatialReference::createLocalToWorld(const osg::Vec3d& point, osg::Matrixd& out_local2world) const
{
    if (_isProjected) {
        out_local2world = osg::Matrixd::translate(point);
        return true;
    }
    double lat, lon, h;
    if (_isGeocentric) {
        ecefToGeodetic(*_ellipsoid, point, lat, lon, h);
    } else {
        lat = osg::DegreesToRadians(point.y());
        lon = osg::DegreesToRadians(point.x());
        h = point.z();
    }
    _ellipsoid->computeLocalToWorldTransformFromLatLongHeight(lat, lon, h, out_local2world);
    return true;
}

bool SpatialReference::createWorldToLocal(const osg::Vec3d& point, osg::Matrixd& out_world2local) const
{
    osg::Matrixd l2w;
    if (!createLocalToWorld(point, l2w))
        return false;
    out_world2local.invert(l2w);
    return true;
}

// Geographic, spherical Mercator and Plate Carre references have fixed bounds. For other projected
// ones, an area in degrees is projected and its bounding box taken.
bool SpatialReference::guessBounds(Bounds& out) const
{
    if (_isGeographic) {
        out = Bounds(-180.0, -90.0, 180.0, 90.0);
        return true;
    }
    if (_isSphericalMercator) {
        out = Bounds(-MERC_HALF, -MERC_HALF, MERC_HALF, MERC_HALF);
        return true;
    }
    if (_isPlateCarre) {
        out = Bounds(-MERC_HALF, -MERC_HALF * 0.5, MERC_HALF, MERC_HALF * 0.5);
        return true;
    }
    if (_isGeocentric)
        return false;
    double w = -180.0, s = -90.0, e = 180.0, n = 90.0;
    // Other Mercators start from the whole world, which transformExtentToMBR cuts to their
    // latitudes. The rest use GDAL's area of use; one that crosses the antimeridian has w > e and
    // gives no bounds.
    if (!_isMercator) {
        std::lock_guard<std::mutex> lock(_mutex);
        QuietGdal quiet;
        if (!_handle->GetAreaOfUse(&w, &s, &e, &n, nullptr) || w > e)
            return false;
    }
    const SpatialReference* wgs84 = create("wgs84");
    if (!wgs84 || !wgs84->transformExtentToMBR(this, w, s, e, n))
        return false;
    out = Bounds(w, s, e, n);
    return true;
}
