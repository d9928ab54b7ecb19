/*
 * Drops points that follow too closely on the one before and splits segments that are too long,
 * editing line, ring and polygon features in place. The filter's push picks a spatial reference
 * for each feature, builds a SegmentMetric from it and the configured mode, and passes that with
 * the two limits to a Resampler, which walks the geometry and rewrites its point lists. The metric
 * decides how long a segment is and where inserted points lie. Lengths are metres for geographic
 * references and the reference's own units otherwise; heights are interpolated but do not count
 * towards length.
 */
#include <osgEarthFeatures/ResampleFilter>

#include <osgEarth/GeoMath>
#include <osgEarth/Notify>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Features {

namespace {

// Measures and interpolates segments in the way the filter's mode and the
// features' reference ask for.
class SegmentMetric
{
public:
    // The spherical modes need longitude and latitude, so a projected or null reference falls back
    // to linear whatever mode was asked for. Reading _geographic while setting _mode relies on it
    // being declared, and so initialised, first.
    SegmentMetric(const SpatialReference* srs, ResampleFilter::ResampleMode mode)
        : _geographic(srs && srs->isGeographic()), _mode(_geographic ? mode : ResampleFilter::RESAMPLE_LINEAR)
    {
        if (_geographic && srs->getEllipsoid())
            _radius = srs->getEllipsoid()->getRadiusEquator();
    }

    // A geographic segment is measured on the sphere even in linear mode, because a distance in
    // degrees could not be compared with limits in metres.
    double length(const osg::Vec3d& a, const osg::Vec3d& b) const
    {
        if (!_geographic)
            return osg::Vec2d(b.x() - a.x(), b.y() - a.y()).length();
        const double lat1 = osg::DegreesToRadians(a.y()), lon1 = osg::DegreesToRadians(a.x());
        const double lat2 = osg::DegreesToRadians(b.y()), lon2 = osg::DegreesToRadians(b.x());
        if (_mode == ResampleFilter::RESAMPLE_RHUMB)
            return GeoMath::rhumbDistance(lat1, lon1, lat2, lon2, _radius);
        return GeoMath::distance(lat1, lon1, lat2, lon2, _radius);
    }

    // The point a fraction t of the way from a to b.
    osg::Vec3d along(const osg::Vec3d& a, const osg::Vec3d& b, double t, double segmentLength) const
    {
        // Height changes evenly with t in each mode; the spherical functions yield only latitude
        // and longitude.
        const double z = a.z() + (b.z() - a.z()) * t;
        if (_mode == ResampleFilter::RESAMPLE_LINEAR) {
            osg::Vec3d p = a + (b - a) * t;
            p.z() = z;
            return p;
        }
        const double lat1 = osg::DegreesToRadians(a.y()), lon1 = osg::DegreesToRadians(a.x());
        const double lat2 = osg::DegreesToRadians(b.y()), lon2 = osg::DegreesToRadians(b.x());
        double lat = 0.0, lon = 0.0;
        // Both branches leave a on the bearing towards b and travel t times segmentLength, so that
        // length must come from length() of the same metric, or the points would be spaced
        // wrongly.
        if (_mode == ResampleFilter::RESAMPLE_RHUMB)
            GeoMath::rhumbDestination(lat1, lon1, GeoMath::rhumbBearing(lat1, lon1, lat2, lon2), segmentLength * t, lat,
                                      lon, _radius);
        else
            GeoMath::destination(lat1, lon1, GeoMath::bearing(lat1, lon1, lat2, lon2), segmentLength * t, lat, lon,
                                 _radius);
        double lonDeg = osg::RadiansToDegrees(lon);
        // Stay on the side of the antimeridian the segment starts on.
        while (lonDeg - a.x() > 180.0)
            lonDeg -= 360.0;
        // From 179 towards -179, a computed longitude of -179.5 lies 358.5 below the start and
        // becomes 180.5, so consecutive points do not jump across the map.
        while (lonDeg - a.x() < -180.0)
            lonDeg += 360.0;
        return osg::Vec3d(lonDeg, osg::RadiansToDegrees(lat), z);
    }

private:
    bool _geographic;
    ResampleFilter::ResampleMode _mode;
    double _radius = osg::WGS_84_RADIUS_EQUATOR;
};

// Keeps only a reference to the metric, which must therefore outlive it.
class Resampler
{
public:
    Resampler(const SegmentMetric& metric, double minLength, double maxLength)
        : _metric(metric), _min(minLength), _max(maxLength)
    {
    }

    // Multi-geometries are walked recursively down to their parts. Types without segments to
    // resample reach the default case and stay as they are.
    void apply(Geometry* geometry) const
    {
        if (!geometry)
            return;
        switch (geometry->getType()) {
        case Geometry::TYPE_MULTI:
            for (auto& part : static_cast<MultiGeometry*>(geometry)->getComponents())
                apply(part.get());
            break;
        case Geometry::TYPE_LINESTRING:
            resample(*geometry, false);
            break;
        case Geometry::TYPE_POLYGON:
            for (auto& hole : static_cast<Polygon*>(geometry)->getHoles())
                resample(*hole, true);
            resample(*geometry, true);
            break;
        case Geometry::TYPE_RING:
            resample(*geometry, true);
            break;
        default:
            break;
        }
    }

private:
    // Rings are kept open (no closing copy of the first point); their
    // closing segment is resampled like the others.
    void resample(Geometry& points, bool ring) const
    {
        if (points.size() < 2)
            return;
        // A ring that arrives with a closing copy is opened here and closed again at the end, so
        // it leaves in the form it came in.
        const bool wasClosed = ring && points.size() > 2 && points.front() == points.back();
        std::vector<osg::Vec3d> in(points.begin(), points.end());
        if (wasClosed)
            in.pop_back();
        // The first point is appended as a target only, which lets the loop treat the closing
        // segment like the others.
        if (ring)
            in.push_back(in.front());

        std::vector<osg::Vec3d> out;
        out.reserve(in.size());
        out.push_back(in.front());
        for (size_t i = 1; i < in.size(); ++i) {
            const bool last = i + 1 == in.size();
            // Lengths run from the last point kept, not from the previous input point. With a
            // minimum of 5, points at 0, 3, 6 and 20 lose 3 but keep 6, which is measured from 0.
            const osg::Vec3d& from = out.back();
            const osg::Vec3d& to = in[i];
            const double len = _metric.length(from, to);
            // The last point is exempt, so a line keeps its end even when the final segment is too
            // short.
            if (len < _min && !last)
                continue;
            if (len > _max) {
                // A length of 25 with a maximum of 10 gives ceil(2.5) = 3 pieces: points go in at
                // 1/3 and 2/3, and the segment's end follows below.
                double pieces = std::ceil(len / _max);
                // The cap is applied while the count is still a double, since converting a value
                // too large for unsigned is undefined. A capped segment may keep pieces longer
                // than the maximum.
                if (pieces > ResampleFilter::kMaxPiecesPerSegment)
                    pieces = ResampleFilter::kMaxPiecesPerSegment;
                // A copy is needed because from refers into out, whose storage may move when
                // points are pushed.
                const osg::Vec3d start = from;
                for (unsigned k = 1; k < unsigned(pieces); ++k)
                    out.push_back(_metric.along(start, to, double(k) / pieces, len));
            }
            // The closing point of a ring is its first point: not repeated.
            if (!(ring && last))
                out.push_back(to);
        }
        // A line shortened below two points, or a ring below three, keeps
        // its old points rather than becoming invalid.
        if ((ring && out.size() < 3) || out.size() < 2)
            return;
        if (wasClosed)
            out.push_back(out.front());
        points.assign(out.begin(), out.end());
    }

    const SegmentMetric& _metric;
    double _min;
    double _max;
};

} // namespace

ResampleFilter::ResampleFilter() = default;

ResampleFilter::ResampleFilter(double minLength, double maxLength)
{
    _minLength = minLength;
    _maxLength = maxLength;
}

ResampleFilter::ResampleFilter(const Config& conf)
{
    conf.get("min_length", _minLength);
    conf.get("max_length", _maxLength);
    // Each call pairs one word with one mode, and a word that matches none leaves the mode as it
    // was. getConfig must use the same three words.
    conf.get("mode", "linear", _mode, RESAMPLE_LINEAR);
    conf.get("mode", "great_circle", _mode, RESAMPLE_GREATCIRCLE);
    conf.get("mode", "rhumb_line", _mode, RESAMPLE_RHUMB);
}

Config ResampleFilter::getConfig() const
{
    Config conf("resample");
    conf.set("min_length", _minLength);
    conf.set("max_length", _maxLength);
    conf.set("mode", "linear", _mode, RESAMPLE_LINEAR);
    conf.set("mode", "great_circle", _mode, RESAMPLE_GREATCIRCLE);
    conf.set("mode", "rhumb_line", _mode, RESAMPLE_RHUMB);
    return conf;
}

FilterContext ResampleFilter::push(FeatureList& input, FilterContext& context)
{
    const double minLength = std::max(0.0, _minLength.get());
    double maxLength = _maxLength.get();
    // Written as a negation so that NaN is caught along with zero and negative values.
    if (!(maxLength > 0.0)) {
        OE_WARN << "resample: max_length must be above 0 (got " << maxLength << "); segments are not split"
                << std::endl;
        maxLength = std::numeric_limits<double>::max();
    }
    for (const auto& feature : input) {
        if (!feature.valid())
            continue;
        // A feature's own reference wins over the context's, so one list may mix references.
        const SpatialReference* srs = feature->getSRS() ? feature->getSRS() : context.getSRS();
        const SegmentMetric metric(srs, _mode.get());
        Resampler(metric, minLength, maxLength).apply(feature->getGeometry());
    }
    return context;
}

} // namespace Features
} // namespace osgEarth
