/*
 * Turns styled features into a scene graph. A compile first settles on a session with a map
 * reference, then hands each feature to a Builder, which cleans, splits, raises and converts its
 * parts into double-precision world meshes and instances. Points pass through geographic degrees,
 * then map coordinates, then world coordinates, and heights are set while they are still in
 * degrees. The graph is built after the last feature, because its local origin is the centre of
 * the bounds that the pieces have grown. Features of one compile draw on a common vertex budget,
 * and overruns end up in the status.
 */
#include <osgEarthFeatures/GeometryCompiler>

#include "DepthOffsetTransform.h"

#include <osgEarth/DeclutterBin>
#include <osgEarth/DrapeableNode>
#include <osgEarth/ElevationLayer>
#include <osgEarth/Map>
#include <osgEarth/MapNode>
#include <osgEarth/Notify>
#include <osgEarth/Profile>
#include <osgEarth/SpatialReference>
#include <osgEarth/StringUtils>
#include <osgEarth/URI>
#include <osgEarth/VirtualProgram>
#include <osgEarthFeatures/ElevationResolver>
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/ExtrusionSymbol>
#include <osgEarthSymbology/IconSymbol>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/ModelSymbol>
#include <osgEarthSymbology/PointSymbol>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/RenderSymbol>
#include <osgEarthSymbology/SkinSymbol>
#include <osgEarthSymbology/TextSymbol>

#include <osg/AutoTransform>
#include <osg/BlendFunc>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LineStipple>
#include <osg/LineWidth>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/Point>
#include <osg/Texture2D>
#include <osg/TriangleIndexFunctor>
#include <osgText/Text>
#include <osgUtil/Tessellator>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>

namespace osgEarth {
namespace Features {

namespace {

// In metres. Lengths and arcs are measured on this sphere even when the map has an ellipsoid of
// its own, so they serve to choose piece counts and not to survey.
const double kEarthRadius = osg::WGS_84_RADIUS_EQUATOR;

// Takes the expression by value, so this feature's attributes are bound on a copy and not on the
// style that the next feature will read. Each variable is looked up in the feature by its name;
// without a feature it counts as 0.
double evalNumber(NumericExpression expr, const Feature* feature)
{
    for (const auto& var : expr.variables())
        expr.set(var, feature ? feature->getDouble(var.first) : 0.0);
    return expr.eval();
}

// Works like evalNumber, on a copy of its own. Without a feature the variables become empty
// strings, so the constant text of the expression still comes through.
std::string evalString(StringExpression expr, const Feature* feature)
{
    for (const auto& var : expr.variables())
        expr.set(var, feature ? feature->getString(var.first) : std::string());
    return expr.eval();
}

// One ring or line of a part, and its holes for a polygon.
struct Part
{
    Geometry::Type type = Geometry::TYPE_UNKNOWN; // POINTSET, LINESTRING, RING or POLYGON
    // As the source gives them: a ring may still repeat its first point at the end and run either
    // way round until Builder::add has tidied it.
    Vec3dVector points;
    std::vector<Vec3dVector> holes;
};

// Walks nested multi-geometries depth first, so out holds simple parts in source order. Null
// components, types without a case here and parts without points add nothing, which is why
// Builder::add can take the front point of a point set without a test.
void collectParts(const Geometry* geom, std::vector<Part>& out)
{
    if (!geom)
        return;
    if (geom->getType() == Geometry::TYPE_MULTI) {
        for (const auto& c : static_cast<const MultiGeometry*>(geom)->getComponents())
            collectParts(c.get(), out);
        return;
    }
    Part part;
    part.points.assign(geom->begin(), geom->end());
    switch (geom->getType()) {
    case Geometry::TYPE_POINT:
    case Geometry::TYPE_POINTSET:
        part.type = Geometry::TYPE_POINTSET;
        break;
    case Geometry::TYPE_LINESTRING:
        part.type = Geometry::TYPE_LINESTRING;
        break;
    case Geometry::TYPE_RING:
        part.type = Geometry::TYPE_RING;
        break;
    case Geometry::TYPE_POLYGON:
        part.type = Geometry::TYPE_POLYGON;
        // The cast is sound only under this case, since the type has just been checked. A hole
        // without points can be stored here; the size tests in Builder::add leave it out later.
        for (const auto& h : static_cast<const Polygon*>(geom)->getHoles())
            if (h.valid())
                part.holes.emplace_back(h->begin(), h->end());
        break;
    default:
        return;
    }
    if (!part.points.empty())
        out.push_back(std::move(part));
}

// Drops a closing copy of the first point.
void openRing(Vec3dVector& ring)
{
    // A loop, because the first point may be repeated more than once: A B C A A becomes A B C. One
    // point is kept even when all are equal, and the caller then refuses the ring for having fewer
    // than three.
    while (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
}

// Shoelace sum, positive for a counter-clockwise ring; the modulo joins the last point to the
// first. The square (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 and gives 0.5 * 2 = 1. An empty
// ring gives 0.
double signedArea2D(const Vec3dVector& ring)
{
    double a = 0.0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const osg::Vec3d& p = ring[i];
        const osg::Vec3d& q = ring[(i + 1) % n];
        a += p.x() * q.y() - q.x() * p.y();
    }
    return 0.5 * a;
}

// Reverses the ring in place unless it already turns the way asked. An area of zero counts as
// clockwise, so such a ring is reversed when ccw is true.
void windRing(Vec3dVector& ring, bool ccw)
{
    if ((signedArea2D(ring) > 0.0) != ccw)
        std::reverse(ring.begin(), ring.end());
}

// The longitude lon moved by whole turns to within 180 degrees of ref.
double nearLongitude(double lon, double ref)
{
    // fmod keeps the sign of its first argument, so d lies between -360 and 360 and one turn is
    // enough to correct it. For lon -179 and ref 179, d is -358, becomes 2, and the result is 181.
    double d = std::fmod(lon - ref, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d < -180.0)
        d += 360.0;
    return ref + d;
}

// Keeps consecutive longitudes within 180 degrees of each other.
void unwrapLongitudes(Vec3dVector& pts)
{
    // Each point is compared with its neighbour after that one was moved, so a shift carries along
    // the line: 170, -170, -160 becomes 170, 190, 200. The first point stays put, and later ones
    // may leave the range of -180 to 180.
    for (size_t i = 1; i < pts.size(); ++i)
        pts[i].x() = nearLongitude(pts[i].x(), pts[i - 1].x());
}

// Gate for Builder::prepare. A single NaN or infinity would spread through the bounds and
// interpolations that follow, so one bad coordinate refuses the whole list.
bool allFinite(const Vec3dVector& pts)
{
    for (const osg::Vec3d& p : pts)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return false;
    return true;
}

// Most vertices the tessellation of lines and outlines adds to one feature.
const size_t kMaxAddedVertices = 1000000;
// And to all the features of one compile together.
const size_t kMaxAddedVerticesPerCompile = 8000000;
// Most vertices tessellation adds to an outline that is filled (a polygon or
// the caps of an extrusion): filling costs far more per vertex than a line,
// and a million-vertex outline held a compile for many seconds.
const size_t kMaxAddedFilledVertices = 100000;

// The x axis meets the equator at longitude 0 and the z axis is the north pole: (0, 0) gives (1,
// 0, 0) and longitude 90 on the equator gives (0, 1, 0).
osg::Vec3d unitVector(double lonDeg, double latDeg)
{
    const double lon = osg::DegreesToRadians(lonDeg), lat = osg::DegreesToRadians(latDeg);
    return osg::Vec3d(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
}

// Mercator ordinate for a globe of radius 1. The clamp stops just short of the poles, where the
// tangent runs to infinity or zero and its logarithm is no longer finite.
double mercatorY(double latDeg)
{
    const double lat = osg::DegreesToRadians(std::clamp(latDeg, -89.999999, 89.999999));
    return std::log(std::tan(osg::PI_4 + lat / 2.0));
}

// Inverse of mercatorY, back in degrees: y = 0 gives 2 * 45 - 90 = 0, the equator.
double fromMercatorY(double y)
{
    return osg::RadiansToDegrees(2.0 * std::atan(std::exp(y)) - osg::PI_2);
}

// Length in metres of a segment between geographic points.
double segmentLength(const osg::Vec3d& a, const osg::Vec3d& b, GeoInterpolation interp)
{
    const double la = osg::DegreesToRadians(a.y()), lb = osg::DegreesToRadians(b.y());
    // Used as it stands on a rhumb line, so the points must be unwrapped: 179 to 181 counts as 2
    // degrees, but 179 to -179 would count as 358.
    const double dlon = osg::DegreesToRadians(b.x() - a.x());
    if (interp == GEOINTERP_RHUMB_LINE) {
        const double dlat = lb - la;
        const double dpsi = mercatorY(b.y()) - mercatorY(a.y());
        // On an east-west line both differences vanish and their ratio is undefined, so its limit,
        // the cosine of the latitude, stands in. At latitude 60 q is 0.5, and a degree of
        // longitude counts half of what it does at the equator.
        const double q = std::abs(dpsi) > 1e-12 ? dlat / dpsi : std::cos(la);
        return kEarthRadius * std::sqrt(dlat * dlat + q * q * dlon * dlon);
    }
    const double c = std::sin(la) * std::sin(lb) + std::cos(la) * std::cos(lb) * std::cos(dlon);
    // For coincident points rounding can push the cosine just past 1, where acos returns NaN; the
    // clamp prevents that.
    return kEarthRadius * std::acos(std::clamp(c, -1.0, 1.0));
}

// The point a fraction t along the segment (geographic, z linear).
osg::Vec3d interpolate(const osg::Vec3d& a, const osg::Vec3d& b, double t, GeoInterpolation interp)
{
    const double z = a.z() + (b.z() - a.z()) * t;
    if (interp == GEOINTERP_RHUMB_LINE) {
        // A rhumb line is straight on a Mercator map, so longitude and Mercator ordinate are mixed
        // linearly and the latitude is taken back afterwards. Halfway from the equator to latitude
        // 60 lies at about 35.3 degrees, not 30.
        const double lon = a.x() + (b.x() - a.x()) * t;
        const double y = mercatorY(a.y()) + (mercatorY(b.y()) - mercatorY(a.y())) * t;
        return osg::Vec3d(lon, fromMercatorY(y), z);
    }
    const osg::Vec3d ua = unitVector(a.x(), a.y()), ub = unitVector(b.x(), b.y());
    const double omega = std::acos(std::clamp(ua * ub, -1.0, 1.0));
    // For nearly coincident points sin(omega) goes to zero and the weights below would divide by
    // it; plain linear mixing is exact enough at that distance.
    if (omega < 1e-12)
        return osg::Vec3d(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, z);
    // Spherical interpolation: the two weights keep the result on the unit sphere and make equal
    // steps of t equal arcs. With omega at 90 degrees and t = 0.5, both weights are sin 45 / sin
    // 90, about 0.707.
    const osg::Vec3d v =
        ua * (std::sin((1.0 - t) * omega) / std::sin(omega)) + ub * (std::sin(t * omega) / std::sin(omega));
    // atan2 answers between -180 and 180, so the middle of an equator segment from 179 to 183
    // comes back as -179; with ref at 181 it is moved to 181.
    double lon = osg::RadiansToDegrees(std::atan2(v.y(), v.x()));
    const double lat = osg::RadiansToDegrees(std::asin(std::clamp(v.z(), -1.0, 1.0)));
    // Stay on the unwrapped side of the segment.
    const double ref = a.x() + (b.x() - a.x()) * t;
    return osg::Vec3d(nearLongitude(lon, ref), lat, z);
}

// How a line is split: a fixed number of pieces per segment, a longest piece
// in metres, or a longest piece in degrees of arc (0 = not split). A line
// clamped to the terrain of a globe has, whatever else is asked, no piece
// longer than clampDegrees of arc, so that it follows the curve and the
// relief instead of cutting under them.
struct Split
{
    // piecesOf tries segments, maxLength and maxDegrees in this order and lets the first one above
    // zero decide. clampDegrees comes on top and can only raise the count.
    unsigned segments = 0;
    double maxLength = 0.0;
    double maxDegrees = 0.0;
    double clampDegrees = 0.0;
};

// The longest piece of a line clamped to the terrain of a globe, in degrees
// of arc: its chord dips about 2.5 m under the curve, and the terrain is
// sampled every 11 km or closer.
constexpr double kClampedPieceDegrees = 0.1;

// Pieces of one segment, at least 1; a length that is not a number gives 1.
double piecesOf(const osg::Vec3d& a, const osg::Vec3d& b, const Split& split, GeoInterpolation interp)
{
    double pieces = 1.0;
    const double len = segmentLength(a, b, interp);
    // The 1e-9 taken off before rounding up keeps a whole multiple with a little rounding error
    // from gaining a piece: 3000.0000000001 m at 1000 m a piece stays 3 pieces instead of 4.
    if (split.segments > 0)
        pieces = split.segments;
    else if (split.maxLength > 0.0)
        pieces = std::ceil(len / split.maxLength - 1e-9);
    else if (split.maxDegrees > 0.0)
        pieces = std::ceil(osg::RadiansToDegrees(len / kEarthRadius) / split.maxDegrees - 1e-9);
    // A maximum, so a finer split asked for by the style is kept. A segment of one degree with 4
    // pieces asked is raised to 1 / 0.1 = 10.
    if (split.clampDegrees > 0.0)
        pieces = std::max(pieces, std::ceil(osg::RadiansToDegrees(len / kEarthRadius) / split.clampDegrees - 1e-9));
    // The floor of 1 also covers a segment of no length, for which the rounding above gives 0;
    // tessellate divides by the piece count.
    return std::isfinite(pieces) ? std::max(1.0, pieces) : 1.0;
}

// Whole pieces per segment, scaled down evenly so that at most budget points
// are added; budget is reduced by what was added and capped is set when
// the pieces asked for did not fit.
std::vector<size_t> fitPieces(const std::vector<double>& wanted, size_t& budget, bool& capped)
{
    // Summed as doubles, because a tiny piece length can ask for more pieces than an integer
    // holds. The cast to size_t comes after the scaling, when the numbers fit the budget.
    double added = 0.0;
    for (double w : wanted)
        added += w - 1.0;
    // Pieces of 5 and 3 ask for 4 + 2 = 6 extra points. With a budget of 3 the scale is 0.5, which
    // leaves 2 and 1 extra points, that is 3 and 2 pieces.
    const double scale = added > double(budget) ? double(budget) / added : 1.0;
    if (scale < 1.0)
        capped = true;
    std::vector<size_t> out;
    out.reserve(wanted.size());
    size_t used = 0;
    for (double w : wanted) {
        // Rounding down keeps the sum within the budget. When little is left, a segment may get no
        // extra point at all, but its own end points stay.
        const size_t extra = static_cast<size_t>(std::floor((w - 1.0) * scale));
        out.push_back(1 + extra);
        used += extra;
    }
    // budget is unsigned; taking at most what is there keeps it from wrapping round to a huge
    // number.
    budget -= std::min(budget, used);
    return out;
}

// Splits every segment of a geographic line (closed: the closing segment too,
// whose end point is not repeated).
Vec3dVector tessellate(const Vec3dVector& pts, bool closed, const Split& split, GeoInterpolation interp, size_t& budget,
                       bool& capped)
{
    if (pts.size() < 2)
        return pts;
    const size_t n = pts.size();
    // Four points make four segments when closed and three when open.
    const size_t segs = closed ? n : n - 1;
    // The closing segment returns to the first point, which may lie whole turns away after
    // unwrapping. A ring round the pole at 0, 120 and 240 must close at 360; going back to 0 would
    // run the wrong way round the globe.
    auto endOf = [&](size_t i) {
        osg::Vec3d b = pts[(i + 1) % n];
        if (closed && i + 1 == n)
            b.x() = nearLongitude(b.x(), pts[i].x());
        return b;
    };
    // Every count is worked out before the first point is added, since fitPieces has to see the
    // whole line to scale it evenly.
    std::vector<double> wanted(segs);
    for (size_t i = 0; i < segs; ++i)
        wanted[i] = piecesOf(pts[i], endOf(i), split, interp);
    const std::vector<size_t> pieces = fitPieces(wanted, budget, capped);
    Vec3dVector out;
    for (size_t i = 0; i < segs; ++i) {
        const osg::Vec3d& a = pts[i];
        const osg::Vec3d b = endOf(i);
        out.push_back(a);
        // Starts at 1, because a is already in. The end b enters as the start of the next segment
        // or, on an open line, after the loop, so the source points survive unchanged and none is
        // doubled.
        for (size_t k = 1; k < pieces[i]; ++k)
            out.push_back(interpolate(a, b, double(k) / pieces[i], interp));
    }
    if (!closed)
        out.push_back(pts.back());
    return out;
}

// Splits segments of points without a reference linearly.
Vec3dVector tessellateLinear(const Vec3dVector& pts, bool closed, unsigned segments, size_t& budget, bool& capped)
{
    // Points without a reference have no lengths in metres or degrees of arc, so a fixed count is
    // the only split that applies. Counts of 0 and 1 both leave the line as it is.
    if (pts.size() < 2 || segments < 2)
        return pts;
    const size_t n = pts.size();
    const size_t segs = closed ? n : n - 1;
    const std::vector<size_t> pieces = fitPieces(std::vector<double>(segs, double(segments)), budget, capped);
    Vec3dVector out;
    for (size_t i = 0; i < segs; ++i) {
        const osg::Vec3d& a = pts[i];
        const osg::Vec3d& b = pts[(i + 1) % n];
        // k = 0 yields a itself. From x = 0 to 10 in 4 pieces this adds 0, 2.5, 5 and 7.5; the 10
        // begins the next segment or ends the open line.
        for (size_t k = 0; k < pieces[i]; ++k)
            out.push_back(a + (b - a) * (double(k) / pieces[i]));
    }
    if (!closed)
        out.push_back(pts.back());
    return out;
}

osg::Vec4 colorOf(const Color& c)
{
    return osg::Vec4(c.r(), c.g(), c.b(), c.a());
}

// Triangle indices of a tessellated geometry.
struct TriangleCollector
{
    // Borrowed, and must point at a vector before a geometry accepts the functor, because every
    // triangle is written through it.
    std::vector<unsigned>* out = nullptr;
    // Called once for each triangle, with strips, fans and polygons already taken apart, so out
    // grows three indices at a time.
    void operator()(unsigned a, unsigned b, unsigned c)
    {
        out->push_back(a);
        out->push_back(b);
        out->push_back(c);
    }
};

// The post spacing clamped lines ask of the elevation data: half their
// longest piece, in the units of the map's first elevation layer with a
// profile (degrees, or metres for a projected one).
double elevationResolution(const Map* map)
{
    ElevationLayerVector layers;
    map->getLayers(layers);
    for (const auto& layer : layers) {
        const Profile* profile = layer->getProfile();
        // The spacing is 0.05 degrees, or 0.05 * 6378137 * pi / 180, about 5566 m, for a projected
        // profile. The first layer with a reference decides; later ones are not looked at.
        if (profile && profile->getSRS())
            return profile->getSRS()->isGeographic() ? kClampedPieceDegrees / 2
                                                     : kClampedPieceDegrees / 2 * kEarthRadius * osg::PI / 180.0;
    }
    return kClampedPieceDegrees / 2;
}

/**
 * One compilation: converts features into world-space pieces (double
 * precision), then builds the scene graph around a local origin.
 */
class Builder
{
public:
    Builder(const GeometryCompilerOptions& options, Session* session, const Style& style, const FilterContext& context)
        : _options(options), _session(session), _style(style), _context(context)
    {
        // Without a session or a map reference the builder stays without one: coordinates skip the
        // reference steps unchanged, and terrain heights count as 0.
        if (session && session->getMapSRS()) {
            _mapSRS = session->getMapSRS();
            _geocentric = session->isGeocentric();
        }
        _resolver = session ? session->getTerrainResolver() : nullptr;
        // A null symbol here turns off clamping, offset, scale, draping and the default depth
        // offset together, because each of them tests this pointer first.
        _altitude = options.ignoreAltitudeSymbol().get() ? nullptr : style.get<AltitudeSymbol>();
        // Clamping "on the GPU" clamps to the elevation data itself, not to
        // the tiles the live terrain happens to have loaded (from far away
        // coarse ones, far under the hills that load later). A resolver the
        // session was given is kept.
        const MapNode* mapNode = session ? session->getMapNode() : nullptr;
        if (_altitude && _altitude->isTerrainClamped() &&
            _altitude->technique().isSetTo(AltitudeSymbol::TECHNIQUE_GPU) && mapNode && session->getMap() &&
            _resolver == mapNode->getTerrain()) {
            _elevation = std::make_unique<ElevationResolver>(session->getMap(), elevationResolution(session->getMap()));
            _resolver = _elevation.get();
        }
        // Read options of the context win over those of the session; they are used for images and
        // models.
        _dbOptions = context.getDBOptions();
        if (!_dbOptions.valid() && session)
            _dbOptions = session->getDBOptions();

        // A symbol the style lacks is null, and the steps below ask for each pointer before using
        // it.
        _line = style.get<LineSymbol>();
        _polygon = style.get<PolygonSymbol>();
        _point = style.get<PointSymbol>();
        _extrusion = style.get<ExtrusionSymbol>();
        _skin = style.get<SkinSymbol>();
        _icon = style.get<IconSymbol>();
        _model = style.get<ModelSymbol>();
        _text = style.get<TextSymbol>();
        _render = style.get<RenderSymbol>();
    }

    // Called for each feature before build. Pieces, instances and bounds pile up in the members
    // until then.
    void add(const Feature* feature, const Geometry* geometry, const SpatialReference* srs);
    // Called once, after the last add. The node is handed over without a reference being held on
    // it, so the caller has to keep it in a ref_ptr.
    osg::Node* build();
    // Features whose tessellation was cut short by the vertex cap.
    unsigned numCapped() const { return _numCapped; }

private:
    // Drawing data of one part in world coordinates, narrowed to single precision only in
    // makeGeometry. Normals and texture coordinates are used when there is one for each vertex and
    // left out otherwise.
    struct Mesh
    {
        GLenum mode = GL_TRIANGLES;
        std::vector<osg::Vec3d> verts; // world
        std::vector<osg::Vec3f> normals;
        std::vector<osg::Vec2f> tex;
        std::vector<unsigned> starts; // first vertex of each primitive (strip modes)
        // One colour for the whole mesh; it has no default, so whoever fills the mesh must set it.
        osg::Vec4 color;
        std::string name;
    };
    // One icon, model or label at one point, kept as plain data until build knows the local origin
    // and can make its node.
    struct Instance
    {
        enum Kind
        {
            ICON,
            MODEL,
            TEXT
        } kind = ICON;
        osg::Vec3d world;
        // The same place in map coordinates. On a globe these are degrees and a height, from which
        // modelNode finds the local directions of east, north and up.
        osg::Vec3d mapPoint;
        // In degrees, clockwise from north; modelNode turns by its negative, as positive angles
        // turn counter-clockwise.
        double heading = 0.0;
        double scale = 1.0;
        std::string resource; // icon or model location; label text
        double size = 16.0;
    };

    bool georeferenced() const { return _mapSRS.valid(); }
    bool prepare(const SpatialReference* srs, Vec3dVector& pts) const;
    void applyAltitude(const Feature* feature, Vec3dVector& pts, const osg::Vec3d& centroid) const;
    double terrainHeight(double lon, double lat) const;
    void toMap(Vec3dVector& pts) const;
    osg::Vec3d toWorld(const osg::Vec3d& mapPoint) const;
    osg::Vec3d upAt(const osg::Vec3d& world) const;
    // The up at a map point whose world point is given: on the globe the
    // ellipsoid's normal at the point's own latitude and longitude (what
    // upAt finds after taking the world point back to them).
    osg::Vec3d upAtMapPoint(const osg::Vec3d& mapPoint, const osg::Vec3d& world) const;
    Split lineSplit() const;

    void addPoints(const Feature* f, const Vec3dVector& pts);
    void addLine(const Feature* f, const Vec3dVector& pts, bool closed);
    void addPolygonFill(const Feature* f, const Vec3dVector& outer, const std::vector<Vec3dVector>& holes, Mesh& mesh,
                        const osg::Vec4& color) const;
    void addExtrusion(const Feature* f, const Part& part, const Vec3dVector& outer,
                      const std::vector<Vec3dVector>& holes);
    void addInstances(const Feature* f, const Part& part, const Vec3dVector& geo);

    osg::Geometry* makeGeometry(const Mesh& mesh, const osg::Vec3d& origin) const;
    osg::Image* image(const std::string& location);
    osg::Node* model(const std::string& location);
    osg::Node* iconNode(const Instance& inst, const osg::Vec3d& origin);
    osg::Node* modelNode(const Instance& inst, const osg::Vec3d& origin);
    // The phases of build: the mesh geodes with their states, the
    // extrusion (walls and roofs, skinned), and icons, models and labels.
    osg::Geode* addMeshGeode(const char* name, const std::vector<Mesh>& meshes, const osg::Vec3d& origin,
                             osg::Group* parent);
    void applyPointState(osg::StateSet* ss) const;
    void applyLineState(osg::StateSet* ss, bool draped) const;
    static void applyColorMaterial(osg::StateSet* ss);
    osg::Texture2D* skinTexture(const optional<StringExpression>& img);
    osg::Geode* extrusionGeode(const osg::Vec3d& origin);
    void addInstanceNodes(const osg::Vec3d& origin, osg::Group* parent);
    osgText::Text* textDrawable(const Instance& inst, const osg::Vec3d& origin) const;
    void applyRenderState(osg::StateSet* ss) const;
    bool wantsDepthOffset(DepthOffsetOptions& out) const;
    // Asked wherever draping changes the path: heights are not sampled, the split for clamped
    // lines is left out, and build hangs the meshes under a DrapeableNode.
    bool draped() const
    {
        return _altitude && _altitude->isTerrainClamped() &&
               _altitude->technique().isSetTo(AltitudeSymbol::TECHNIQUE_DRAPE);
    }

    // Options, style and context are held by reference, so they must outlive the builder. compile
    // keeps to this by using the builder within a single call.
    const GeometryCompilerOptions& _options;
    Session* _session;
    const Style& _style;
    const FilterContext& _context;
    osg::ref_ptr<const SpatialReference> _mapSRS;
    bool _geocentric = false;
    // Borrowed from the session, or pointing at the object that _elevation owns, or null.
    const TerrainResolver* _resolver = nullptr;
    // Owns the resolver for the elevation data. _resolver points into it, so it must not be
    // replaced or reset while heights are still being read.
    std::unique_ptr<ElevationResolver> _elevation;
    osg::ref_ptr<const osgDB::Options> _dbOptions;

    // These symbol pointers are borrowed from _style and are valid just as long as it is.
    const LineSymbol* _line;
    const PolygonSymbol* _polygon;
    const PointSymbol* _point;
    const ExtrusionSymbol* _extrusion;
    const SkinSymbol* _skin;
    const IconSymbol* _icon;
    const ModelSymbol* _model;
    const TextSymbol* _text;
    const RenderSymbol* _render;
    const AltitudeSymbol* _altitude;

    // Kept apart by kind, because build gives each kind its own geode and state, and walls and
    // roofs may carry different skins.
    std::vector<Mesh> _points, _lines, _polygons, _walls, _roofs;
    std::vector<Instance> _instances;
    // Read results by location, with null for a failed read, so many instances with one location
    // share a single read.
    std::map<std::string, osg::ref_ptr<osg::Image>> _images;
    std::map<std::string, osg::ref_ptr<osg::Node>> _models;
    // World bounds of the pieces collected so far. They stay invalid while nothing was added, and
    // build takes that as the sign of an empty result.
    osg::BoundingBoxd _bounds;
    unsigned _numCapped = 0;
    // What is left for the features still to come; add lowers it by the points that each feature
    // really gained.
    size_t _compileBudget = kMaxAddedVerticesPerCompile;
};

// Points of a feature into geographic degrees (longitudes unwrapped); false
// when they cannot be transformed.
bool Builder::prepare(const SpatialReference* srs, Vec3dVector& pts) const
{
    if (!allFinite(pts))
        return false;
    // Without a map reference the points are used exactly as they are, in whatever units they
    // have.
    if (!georeferenced())
        return true;
    const SpatialReference* geo = _mapSRS->getGeographicSRS();
    // Points that come without a reference are taken to be in geographic degrees already.
    if (srs && geo && !srs->isEquivalentTo(geo)) {
        if (!srs->transform(pts, geo))
            return false;
    }
    // Latitudes beyond the poles are taken at the pole (far beyond, they
    // made degenerate rings that the polygon tessellator crawls through).
    for (osg::Vec3d& p : pts)
        p.y() = std::clamp(p.y(), -90.0, 90.0);
    // Has to follow the transform, since whole turns only make sense in degrees.
    unwrapLongitudes(pts);
    return true;
}

double Builder::terrainHeight(double lon, double lat) const
{
    // Callers still hold degrees at this stage, which is why the lookup below names the geographic
    // reference and not that of the map.
    if (!_resolver || !georeferenced())
        return 0.0;
    double h = 0.0;
    // A height at or below -1.0e7 is treated like a failed lookup. Both give 0, so the geometry
    // lands at zero height plus its offset instead of vanishing far below.
    if (_resolver->getHeight(_mapSRS->getGeographicSRS(), lon, lat, &h) && h > -1.0e7)
        return h;
    return 0.0;
}

// Changes z only, and must run before toMap, because the terrain is asked by longitude and
// latitude.
void Builder::applyAltitude(const Feature* f, Vec3dVector& pts, const osg::Vec3d& centroid) const
{
    if (!_altitude)
        return;
    // Draped geometry is projected onto the terrain as it is drawn: its
    // heights are not sampled (a read of the live terrain, which a build off
    // the GUI thread, such as a KML read, must not make).
    const AltitudeSymbol::Clamping clamping = draped() ? AltitudeSymbol::CLAMP_NONE : _altitude->clamping().get();
    // Both expressions may depend on the feature, so they are evaluated once for each call. When
    // unset, an offset of 0 and a scale of 1 leave the heights alone.
    const double offset = _altitude->verticalOffset().isSet() ? evalNumber(_altitude->verticalOffset().get(), f) : 0.0;
    const double scale = _altitude->verticalScale().isSet() ? evalNumber(_altitude->verticalScale().get(), f) : 1.0;
    const bool centroidBinding = _altitude->binding().isSetTo(AltitudeSymbol::BINDING_CENTROID);
    // One terrain height for the whole part keeps a footprint on a slope level. Fills and
    // extrusions pass the centre of the outer ring for the holes as well, so that ring and holes
    // agree.
    const double centroidHeight =
        (clamping == AltitudeSymbol::CLAMP_TO_TERRAIN || clamping == AltitudeSymbol::CLAMP_RELATIVE_TO_TERRAIN) &&
                centroidBinding
            ? terrainHeight(centroid.x(), centroid.y())
            : 0.0;
    for (auto& p : pts) {
        switch (clamping) {
        case AltitudeSymbol::CLAMP_TO_TERRAIN:
            // The point's own height is dropped: terrain at 120 and an offset of 2 give 122
            // whatever z was.
            p.z() = (centroidBinding ? centroidHeight : terrainHeight(p.x(), p.y())) + offset;
            break;
        case AltitudeSymbol::CLAMP_RELATIVE_TO_TERRAIN:
            // The point's own height counts from the ground: terrain at 120, z = 10, scale 2 and
            // offset 2 give 120 + 20 + 2 = 142.
            p.z() = (centroidBinding ? centroidHeight : terrainHeight(p.x(), p.y())) + p.z() * scale + offset;
            break;
        case AltitudeSymbol::CLAMP_ABSOLUTE:
        case AltitudeSymbol::CLAMP_NONE:
        default:
            // No terrain is involved, and draped parts come this way too: z = 10, scale 2 and
            // offset 2 give 22.
            p.z() = p.z() * scale + offset;
            break;
        }
    }
}

void Builder::toMap(Vec3dVector& pts) const
{
    if (!georeferenced())
        return;
    // A geographic map already uses these degrees, so only a projected one needs the transform.
    // Anything that counts in degrees has to happen before this call.
    const SpatialReference* geo = _mapSRS->getGeographicSRS();
    if (geo && !_mapSRS->isEquivalentTo(geo))
        geo->transform(pts, _mapSRS.get());
}

osg::Vec3d Builder::toWorld(const osg::Vec3d& p) const
{
    if (georeferenced() && _geocentric) {
        // The fallback ellipsoid lives on the stack, so em must not be kept beyond this block.
        const osg::EllipsoidModel* em = _mapSRS->getEllipsoid();
        osg::EllipsoidModel wgs84;
        if (!em)
            em = &wgs84;
        osg::Vec3d w;
        // The ellipsoid wants latitude first and in radians, the reverse of the x, y order of map
        // points.
        em->convertLatLongHeightToXYZ(osg::DegreesToRadians(std::clamp(p.y(), -90.0, 90.0)),
                                      osg::DegreesToRadians(p.x()), p.z(), w.x(), w.y(), w.z());
        return w;
    }
    return p;
}

// Has unit length either way: the normal of the ellipsoid on a globe, the z axis on a flat map.
osg::Vec3d Builder::upAt(const osg::Vec3d& world) const
{
    if (georeferenced() && _geocentric) {
        osg::EllipsoidModel wgs84;
        const osg::EllipsoidModel* em = _mapSRS->getEllipsoid() ? _mapSRS->getEllipsoid() : &wgs84;
        return em->computeLocalUpVector(world.x(), world.y(), world.z());
    }
    return osg::Vec3d(0, 0, 1);
}

osg::Vec3d Builder::upAtMapPoint(const osg::Vec3d& p, const osg::Vec3d& world) const
{
    if (!georeferenced() || !_geocentric)
        return upAt(world);
    // The normal at a geodetic latitude needs no axis lengths: latitude 90 gives (0, 0, 1), and
    // latitude 0 with longitude 90 gives (0, 1, 0).
    const double lat = osg::DegreesToRadians(std::clamp(p.y(), -90.0, 90.0));
    const double lon = osg::DegreesToRadians(p.x());
    return osg::Vec3d(std::cos(lon) * std::cos(lat), std::sin(lon) * std::cos(lat), std::sin(lat));
}

Split Builder::lineSplit() const
{
    Split split;
    // The style's piece count wins over its piece size, and both win over the compiler's
    // granularity, which counts only on a globe.
    if (_line && _line->tessellation().isSet() && _line->tessellation().get() > 0)
        split.segments = _line->tessellation().get();
    else if (_line && _line->tessellationSize().isSet() && _line->tessellationSize()->as(Units::METERS) > 0.0)
        split.maxLength = _line->tessellationSize()->as(Units::METERS);
    else if (_geocentric && _options.maxGranularity().get() > 0.0)
        split.maxDegrees = _options.maxGranularity().get();
    // Draped lines need no such limit, because their projection puts them on the terrain whatever
    // their own height.
    if (_geocentric && georeferenced() && _altitude && _altitude->isTerrainClamped() && !draped())
        split.clampDegrees = kClampedPieceDegrees;
    return split;
}

// The order of steps matters: rings are cleaned and wound in degrees, then split, then given
// heights, then taken to map and world. Splitting before the heights lets the added points pick up
// the terrain beneath them.
void Builder::add(const Feature* feature, const Geometry* geometry, const SpatialReference* srs)
{
    std::vector<Part> parts;
    collectParts(geometry, parts);

    // The compiler's option overrides the feature's own choice, and great circles are used when
    // neither is set.
    GeoInterpolation interp = GEOINTERP_GREAT_CIRCLE;
    if (_options.geoInterp().isSet())
        interp = _options.geoInterp().get();
    else if (feature && feature->geoInterp().isSet())
        interp = feature->geoInterp().get();

    const bool hasRenderable = _line || _polygon || _point || _extrusion || _icon || _model || _text;
    // A feature may add what the compile has left, up to its own cap. After 7,600,000 points only
    // 400,000 remain for the next one. The parts of a feature share this amount.
    size_t budget = std::min(kMaxAddedVertices, _compileBudget);
    const size_t featureBudget = budget;
    bool capped = false;

    for (Part& part : parts) {
        Vec3dVector pts = part.points;
        std::vector<Vec3dVector> holes = part.holes;
        // Only this part is skipped; the other parts of the feature are still drawn.
        if (!prepare(srs, pts))
            continue;
        // One bad hole drops its whole polygon, since filling the ring without it would cover
        // ground that the feature leaves open.
        bool ok = true;
        for (auto& h : holes)
            ok = ok && prepare(srs, h);
        if (!ok)
            continue;
        // Holes sit on the same side of the antimeridian as their ring.
        for (auto& h : holes) {
            if (!h.empty() && !pts.empty()) {
                // The hole moves as a whole and keeps its shape. For a ring that starts at 181 and
                // a hole that starts at -178, d is -359 and the shift of 360 puts the hole at 182.
                const double d = h.front().x() - pts.front().x();
                const double shift = d > 180.0 ? -360.0 : (d < -180.0 ? 360.0 : 0.0);
                for (auto& p : h)
                    p.x() += shift;
            }
        }

        const bool areal = part.type == Geometry::TYPE_RING || part.type == Geometry::TYPE_POLYGON;
        if (areal) {
            openRing(pts);
            for (auto& h : holes)
                openRing(h);
            if (pts.size() < 3)
                continue;
            // The ring runs counter-clockwise and its holes clockwise. addExtrusion relies on this
            // for wall normals that point away from the solid.
            windRing(pts, true);
            for (auto& h : holes)
                windRing(h, false);
        }

        // Takes the points before they are split, in degrees and without heights applied; icons,
        // models and labels come in addition to whatever is drawn for the part below.
        addInstances(feature, part, pts);

        // A style without any drawing symbol still shows something: lines as strips, rings and
        // polygons as fills and point sets as points, in white.
        const bool drawLine = _line || (!hasRenderable && part.type == Geometry::TYPE_LINESTRING);
        const bool drawFill = _polygon || (!hasRenderable && areal);
        const bool drawPoints = _point || (!hasRenderable && part.type == Geometry::TYPE_POINTSET);

        if (part.type == Geometry::TYPE_POINTSET) {
            if (drawPoints) {
                // A copy, as heights and map coordinates are written into it. With centroid
                // binding, the terrain under the first point sets the height of the whole set.
                Vec3dVector p = pts;
                applyAltitude(feature, p, p.front());
                toMap(p);
                addPoints(feature, p);
            }
            continue;
        }

        // Lines and outlines follow the globe.
        const Split split = lineSplit();
        // Captures by reference, so each call spends from the feature's budget. The rings and
        // lines split first have the first claim on it.
        auto densify = [&](const Vec3dVector& v, bool closed) {
            if (!georeferenced())
                return tessellateLinear(v, closed, split.segments, budget, capped);
            return tessellate(v, closed, split, interp, budget, capped);
        };
        // Outlines to be filled draw on a smaller budget of their own.
        auto densifyFilled = [&](const Vec3dVector& v, bool closed, size_t& filled) {
            // Spends from two budgets at once, limited by the smaller. With 300,000 left for the
            // feature and 100,000 for fills, a ring that gains 40,000 points leaves 260,000 and
            // 60,000.
            const size_t before = std::min(budget, filled);
            size_t left = before;
            Vec3dVector out = georeferenced() ? tessellate(v, closed, split, interp, left, capped)
                                              : tessellateLinear(v, closed, split.segments, left, capped);
            budget -= before - left;
            filled -= before - left;
            return out;
        };

        // An extrusion takes the place of fill and outline for the part, hence the continue at its
        // end. The polygon symbol then only lends its colour to walls and roof.
        if (_extrusion && pts.size() >= 2) {
            // Shared by the ring and its holes, and renewed for each part.
            size_t filled = kMaxAddedFilledVertices;
            Vec3dVector outer = areal ? densifyFilled(pts, true, filled) : densify(pts, false);
            std::vector<Vec3dVector> inner;
            if (part.type == Geometry::TYPE_POLYGON)
                for (auto& h : holes)
                    if (h.size() >= 3)
                        inner.push_back(densifyFilled(h, true, filled));
            addExtrusion(feature, part, outer, inner);
            continue;
        }

        if (drawFill && areal) {
            size_t filled = kMaxAddedFilledVertices;
            Vec3dVector outer = densifyFilled(pts, true, filled);
            std::vector<Vec3dVector> inner;
            for (auto& h : holes)
                if (h.size() >= 3)
                    inner.push_back(densifyFilled(h, true, filled));
            // Measured in degrees on the outer ring and used for the holes too, so that with
            // centroid binding both get the same height and the fill stays flat.
            osg::BoundingBoxd bb;
            for (auto& p : outer)
                bb.expandBy(p);
            applyAltitude(feature, outer, bb.center());
            for (auto& h : inner)
                applyAltitude(feature, h, bb.center());
            toMap(outer);
            for (auto& h : inner)
                toMap(h);
            Mesh mesh;
            const Color c = _polygon && _polygon->fill().isSet() ? _polygon->fill()->color() : Color::White;
            addPolygonFill(feature, outer, inner, mesh, colorOf(c));
            for (const auto& w : mesh.verts)
                _bounds.expandBy(w);
            if (!mesh.verts.empty())
                _polygons.push_back(std::move(mesh));
        }

        if (drawLine) {
            // Split anew from the plain points: the outline may use the feature's whole remaining
            // budget and so come out finer than the fill. The result is still in degrees, as
            // addLine sets heights itself.
            addLine(feature, densify(pts, areal), areal);
            if (areal && _line)
                for (auto& h : holes)
                    if (h.size() >= 3)
                        addLine(feature, densify(h, true), true);
        }
    }
    // Counted once for a feature, however many of its parts were cut short.
    if (capped)
        ++_numCapped;
    // Charges the points really added and not those asked for, so a feature that needed none
    // leaves the shared budget whole.
    _compileBudget -= std::min(_compileBudget, featureBudget - budget);
}

// Expects map coordinates with heights already set, unlike addLine, which takes degrees and does
// both steps itself.
void Builder::addPoints(const Feature*, const Vec3dVector& pts)
{
    Mesh mesh;
    mesh.mode = GL_POINTS;
    const Color c = _point && _point->fill().isSet() ? _point->fill()->color() : Color::White;
    mesh.color = colorOf(c);
    for (const auto& p : pts) {
        mesh.verts.push_back(toWorld(p));
        _bounds.expandBy(mesh.verts.back());
    }
    _points.push_back(std::move(mesh));
}

void Builder::addLine(const Feature* f, const Vec3dVector& geo, bool closed)
{
    if (geo.size() < 2)
        return;
    Vec3dVector pts = geo;
    osg::BoundingBoxd bb;
    for (auto& p : pts)
        bb.expandBy(p);
    // The centre is that of this line alone, so with centroid binding the outline of a hole takes
    // its height at the hole's own middle.
    applyAltitude(f, pts, bb.center());
    toMap(pts);
    Mesh mesh;
    mesh.mode = GL_LINE_STRIP;
    const Color c = _line && _line->stroke().isSet() ? _line->stroke()->color() : Color::White;
    mesh.color = colorOf(c);
    for (const auto& p : pts)
        mesh.verts.push_back(toWorld(p));
    // A line strip does not close by itself, so the first vertex is repeated: a ring of 4 points
    // makes 5 vertices.
    if (closed)
        mesh.verts.push_back(mesh.verts.front());
    for (const auto& w : mesh.verts)
        _bounds.expandBy(w);
    _lines.push_back(std::move(mesh));
}

// Fills a ring with holes (map coordinates) into triangles, facing up.
void Builder::addPolygonFill(const Feature*, const Vec3dVector& outer, const std::vector<Vec3dVector>& holes,
                             Mesh& mesh, const osg::Vec4& color) const
{
    if (outer.size() < 3)
        return;
    // Tessellate around a local centre so that single precision suffices.
    osg::BoundingBoxd bb;
    for (const auto& p : outer)
        bb.expandBy(p);
    // At x = 10,000,000 neighbouring floats lie 1 apart, so corners of a small ring would fall
    // together; counted from the centre they keep their detail.
    const osg::Vec3d centre = bb.center();

    osg::ref_ptr<osg::Geometry> g = new osg::Geometry();
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array();
    // Holes go in as further polygons of the same geometry. The odd winding rule below then leaves
    // open what lies inside an even number of rings.
    auto addRing = [&](const Vec3dVector& ring) {
        const unsigned first = v->size();
        for (const auto& p : ring)
            v->push_back(osg::Vec3(p - centre));
        g->addPrimitiveSet(new osg::DrawArrays(GL_POLYGON, first, ring.size()));
    };
    addRing(outer);
    for (const auto& h : holes)
        addRing(h);
    g->setVertexArray(v.get());

    osg::ref_ptr<osgUtil::Tessellator> tess = new osgUtil::Tessellator();
    // Works on the rings of the geometry together. Taken one by one, each hole would be filled as
    // a polygon of its own.
    tess->setTessellationType(osgUtil::Tessellator::TESS_TYPE_GEOMETRY);
    tess->setWindingType(osgUtil::Tessellator::TESS_WINDING_ODD);
    tess->setBoundaryOnly(false);
    // Rings are judged as seen from straight above the map, so differing heights along a ring do
    // not tilt the view.
    tess->setTessellationNormal(osg::Vec3(0, 0, 1));
    tess->retessellatePolygons(*g);

    // Read back from the geometry instead of reusing v, since the tessellator may add vertices
    // where edges cross.
    const osg::Vec3Array* out = dynamic_cast<const osg::Vec3Array*>(g->getVertexArray());
    if (!out)
        return;
    std::vector<unsigned> indices;
    osg::TriangleIndexFunctor<TriangleCollector> functor;
    functor.out = &indices;
    g->accept(functor);

    std::vector<osg::Vec3d> mapPts(out->size());
    for (size_t i = 0; i < out->size(); ++i)
        mapPts[i] = osg::Vec3d((*out)[i]) + centre;
    mesh.mode = GL_TRIANGLES;
    mesh.color = color;
    // Slivers along straight runs of points have no area on the map; drop them.
    const double minArea = 1.0e-12 * std::max(1.0e-300, (bb.xMax() - bb.xMin()) * (bb.yMax() - bb.yMin()));
    std::vector<std::array<osg::Vec3d, 3>> triangles;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const osg::Vec3d& ma = mapPts[indices[t]];
        const osg::Vec3d& mb = mapPts[indices[t + 1]];
        const osg::Vec3d& mc = mapPts[indices[t + 2]];
        // Twice the signed area. Only its size counts here, as emit settles the winding. For a box
        // of 2 by 1 map units the limit is 2e-12.
        const double area2 = (mb.x() - ma.x()) * (mc.y() - ma.y()) - (mc.x() - ma.x()) * (mb.y() - ma.y());
        if (std::abs(area2) > minArea)
            triangles.push_back({ma, mb, mc});
    }
    // One triangle of the fill, given its map points, world points and ups,
    // wound counter-clockwise seen from above (the sum of its corners' ups
    // is on the same side of its plane as the up at its middle).
    auto emit = [&](const osg::Vec3d* m[3], const osg::Vec3d* w[3], const osg::Vec3d* up[3]) {
        int order[3] = {0, 1, 2};
        // In OSG ^ is the cross product and * between vectors the dot product. A negative value
        // means that the triangle faces down, and swapping two corners turns it over.
        if (((*w[1] - *w[0]) ^ (*w[2] - *w[0])) * (*up[0] + *up[1] + *up[2]) < 0.0)
            std::swap(order[1], order[2]);
        for (int k : order) {
            mesh.verts.push_back(*w[k]);
            mesh.normals.push_back(osg::Vec3f(*up[k]));
            // Map coordinates stand in as texture coordinates; addExtrusion later rescales them
            // into repeats of the roof's skin.
            mesh.tex.push_back(osg::Vec2f(m[k]->x(), m[k]->y()));
        }
    };
    // A draped fill on the globe is drawn where it lies by the pick pass and
    // projected from above onto the terrain: large triangles would cut
    // through the globe below its surface between their corners. All are
    // split alike, into grids whose edges span at most a tenth of a degree of
    // arc (a dip of 2.5 m); a fill too large for the budget of triangles is
    // split coarser (a 20-degree fill stays within about 100 m). Grid points
    // are weighted sums of the corners, so the points on an edge two
    // triangles share are the same and the fill has no pinholes. Each grid
    // point is taken to the world (and its up found) once, not once for
    // every triangle around it: the area tool rebuilds its fill at every
    // move of the mouse.
    int n = 1;
    // In every other case n stays 1 and each triangle is emitted whole.
    if (_geocentric && draped() && !triangles.empty()) {
        const double limit = osg::DegreesToRadians(0.1);
        // Angle at the earth's centre between two map points, in radians. The clamp guards acos
        // against rounding, and a point at the centre itself gives 0 instead of a division by
        // zero.
        auto arc = [&](const osg::Vec3d& m0, const osg::Vec3d& m1) {
            const osg::Vec3d p = toWorld(m0), q = toWorld(m1);
            const double lp = p.length(), lq = q.length();
            return lp > 0.0 && lq > 0.0 ? std::acos(std::clamp(p * q / (lp * lq), -1.0, 1.0)) : 0.0;
        };
        double widest = 0.0;
        for (const auto& t : triangles)
            widest = std::max({widest, arc(t[0], t[1]), arc(t[1], t[2]), arc(t[2], t[0])});
        // Each triangle becomes n * n. For 100 triangles the budget of 65536 allows
        // floor(sqrt(655.36)) = 25: a widest edge of 1.95 degrees gets the 20 it asks for, one of
        // 4.95 degrees gets 25 instead of 50. With more triangles than the budget, n is 1.
        const double budget = double(1u << 16);
        n = int(std::max(1.0, std::min({std::ceil(widest / limit),
                                        std::floor(std::sqrt(budget / double(triangles.size()))), 4096.0})));
    }
    // n * n small triangles with three vertices each: n = 3 needs 27. Vertices are not shared
    // between triangles.
    const size_t perTriangle = size_t(n) * size_t(n) * 3;
    mesh.verts.reserve(mesh.verts.size() + triangles.size() * perTriangle);
    mesh.normals.reserve(mesh.normals.size() + triangles.size() * perTriangle);
    mesh.tex.reserve(mesh.tex.size() + triangles.size() * perTriangle);
    // The grid of one triangle, row v holding n + 1 - v points.
    std::vector<osg::Vec3d> gridMap, gridWorld, gridUp;
    std::vector<size_t> rowStart(size_t(n) + 2);
    // For n = 2 the rows hold 3, 2 and 1 points and start at 0, 3 and 5; the last entry is the
    // total, 6. index below depends on the points being pushed in this same row order.
    for (int v = 0, at = 0; v <= n + 1; ++v) {
        rowStart[size_t(v)] = size_t(at);
        at += n + 1 - v;
    }
    for (const auto& t : triangles) {
        gridMap.clear();
        // The weights n - u - v, u and v add up to n. For n = 2, the point u = 1, v = 1 is (t[1] +
        // t[2]) / 2, the middle of that edge. With n = 1 the corners are copied as they are.
        for (int v = 0; v <= n; ++v)
            for (int u = 0; u + v <= n; ++u)
                gridMap.push_back(n == 1
                                      ? t[u == 1   ? 1
                                          : v == 1 ? 2
                                                   : 0]
                                      : (t[0] * double(n - u - v) + t[1] * double(u) + t[2] * double(v)) / double(n));
        gridWorld.resize(gridMap.size());
        gridUp.resize(gridMap.size());
        for (size_t i = 0; i < gridMap.size(); ++i) {
            gridWorld[i] = toWorld(gridMap[i]);
            gridUp[i] = upAtMapPoint(gridMap[i], gridWorld[i]);
        }
        auto index = [&](int u, int v) { return rowStart[size_t(v)] + size_t(u); };
        auto cell = [&](size_t a, size_t b, size_t c) {
            const osg::Vec3d* m[3] = {&gridMap[a], &gridMap[b], &gridMap[c]};
            const osg::Vec3d* w[3] = {&gridWorld[a], &gridWorld[b], &gridWorld[c]};
            const osg::Vec3d* up[3] = {&gridUp[a], &gridUp[b], &gridUp[c]};
            emit(m, w, up);
        };
        for (int v = 0; v < n; ++v)
            for (int u = 0; u + v < n; ++u) {
                // Each grid step gives an upright triangle and, except at the slanted edge, the
                // inverted one beside it. For n = 3 that is 6 + 3 = 9, the n * n reserved above.
                cell(index(u, v), index(u + 1, v), index(u, v + 1));
                if (u + v + 1 < n)
                    cell(index(u + 1, v), index(u + 1, v + 1), index(u, v + 1));
            }
    }
}

void Builder::addExtrusion(const Feature* f, const Part& part, const Vec3dVector& outerGeo,
                           const std::vector<Vec3dVector>& holesGeo)
{
    const bool areal = part.type == Geometry::TYPE_RING || part.type == Geometry::TYPE_POLYGON;
    const double height =
        _extrusion->heightExpression().isSet() ? evalNumber(_extrusion->heightExpression().get(), f) : 10.0;
    // An unset option counts as true, so roofs are flat unless the style says otherwise.
    const bool flatten = _extrusion->flatten().get() || !_extrusion->flatten().isSet();

    osg::BoundingBoxd bb;
    for (auto& p : outerGeo)
        bb.expandBy(p);
    Vec3dVector outer = outerGeo;
    std::vector<Vec3dVector> holes = holesGeo;
    applyAltitude(f, outer, bb.center());
    for (auto& h : holes)
        applyAltitude(f, h, bb.center());

    // Highest base of the outer ring; holes do not count. It is taken after the altitude step, so
    // clamped bases carry their terrain height.
    double maxBase = -DBL_MAX;
    for (const auto& p : outer)
        maxBase = std::max(maxBase, p.z());
    // With bases at 100 and 104 and a height of 10, a flat roof lies at 114 all round; otherwise
    // the tops are at 110 and 114 and follow the bases.
    auto topOf = [&](const osg::Vec3d& p) { return flatten ? maxBase + height : p.z() + height; };

    // Skin sizes (metres per texture repeat).
    double wallW = 0.0, wallH = 0.0, roofW = 0.0, roofH = 0.0;
    if (_skin) {
        wallW = _skin->verticalWidth().isSet() ? evalNumber(_skin->verticalWidth().get(), f) : 0.0;
        wallH = _skin->verticalHeight().isSet() ? evalNumber(_skin->verticalHeight().get(), f) : 0.0;
        roofW = _skin->horizontalWidth().isSet() ? evalNumber(_skin->horizontalWidth().get(), f) : 0.0;
        roofH = _skin->horizontalHeight().isSet() ? evalNumber(_skin->horizontalHeight().get(), f) : 0.0;
    }
    // The texture coordinates divide by these sizes, so a missing, zero or negative one is
    // replaced by 10.
    if (wallW <= 0.0)
        wallW = 10.0;
    if (wallH <= 0.0)
        wallH = 10.0;

    const Color fill = _polygon && _polygon->fill().isSet() ? _polygon->fill()->color() : Color::White;
    Mesh walls;
    walls.mode = GL_TRIANGLES;
    walls.color = colorOf(fill);
    walls.name = "walls";

    // Tops are found before toMap and converted separately from the bases. On a globe both share
    // longitude and latitude, so a wall rises along the ellipsoid's normal there and not along the
    // z axis.
    auto addWalls = [&](const Vec3dVector& ring, bool closed) {
        Vec3dVector base = ring, top = ring;
        for (size_t i = 0; i < top.size(); ++i)
            top[i].z() = topOf(ring[i]);
        toMap(base);
        toMap(top);
        double along = 0.0;
        const size_t n = base.size();
        // The subtraction needs a ring that is not empty; add calls in with at least two points.
        const size_t segs = closed ? n : n - 1;
        for (size_t i = 0; i < segs; ++i) {
            const size_t j = (i + 1) % n;
            const osg::Vec3d b0 = toWorld(base[i]), b1 = toWorld(base[j]);
            const osg::Vec3d t0 = toWorld(top[i]), t1 = toWorld(top[j]);
            // Edge cross up points out of the solid, given the winding set in add: a southern edge
            // running east has a normal facing south. In a clockwise hole it points into the
            // opening. One normal for the whole wall keeps the corners sharp.
            osg::Vec3d normal = (b1 - b0) ^ (t0 - b0);
            normal.normalize();
            const double len = (b1 - b0).length();
            // along runs on from wall to wall, so the skin continues round corners: with wallW at
            // 10, walls of 25 m and 5 m cover 0 to 2.5 and 2.5 to 3.
            const float u0 = along / wallW, u1 = (along + len) / wallW;
            along += len;
            const float v0b = 0.0f, v0t = (t0 - b0).length() / wallH, v1t = (t1 - b1).length() / wallH;
            // Two triangles, b0 b1 t1 and b0 t1 t0, both counter-clockwise as seen from the side
            // that the normal points to.
            const osg::Vec3d q[6] = {b0, b1, t1, b0, t1, t0};
            const osg::Vec2f uv[6] = {{u0, v0b}, {u1, v0b}, {u1, v1t}, {u0, v0b}, {u1, v1t}, {u0, v0t}};
            for (int k = 0; k < 6; ++k) {
                walls.verts.push_back(q[k]);
                walls.normals.push_back(osg::Vec3f(normal));
                walls.tex.push_back(uv[k]);
            }
        }
    };
    // A line gives walls along its length only: no wall from its end back to its start and, below,
    // no roof.
    addWalls(outer, areal);
    for (const auto& h : holes)
        addWalls(h, true);
    for (const auto& w : walls.verts)
        _bounds.expandBy(w);
    if (!walls.verts.empty())
        _walls.push_back(std::move(walls));

    if (areal) {
        Vec3dVector roofOuter = outer;
        for (auto& p : roofOuter)
            p.z() = topOf(p);
        std::vector<Vec3dVector> roofHoles = holes;
        // Holes go through the same topOf as the outer ring, so their rims meet the tops of the
        // walls around them.
        for (auto& h : roofHoles)
            for (auto& p : h)
                p.z() = topOf(p);
        toMap(roofOuter);
        for (auto& h : roofHoles)
            toMap(h);
        Mesh roof;
        addPolygonFill(f, roofOuter, roofHoles, roof, colorOf(fill));
        roof.name = "roof";
        // Roof texture repeats in metres (map units on a flat map, degrees scaled on a globe).
        if (roofW <= 0.0)
            roofW = 10.0;
        if (roofH <= 0.0)
            roofH = 10.0;
        // The box is in degrees, hence this latitude. A degree is taken as 110540 m north-south
        // and 111320 m times the cosine east-west: at latitude 60 a roof 0.001 degrees wide is
        // 55.66 m, or 5.566 repeats of 10 m.
        const double lat = osg::DegreesToRadians(bb.center().y());
        const double sx = georeferenced() && _mapSRS->isGeographic() ? 111320.0 * std::cos(lat) : 1.0;
        const double sy = georeferenced() && _mapSRS->isGeographic() ? 110540.0 : 1.0;
        // Counted from the roof's own corner: coordinates of a million
        // repeats (a globe's longitude in metres) lose the texture's detail.
        osg::Vec2f corner(FLT_MAX, FLT_MAX);
        for (const auto& t : roof.tex)
            corner.set(std::min(corner.x(), t.x()), std::min(corner.y(), t.y()));
        for (auto& t : roof.tex)
            t.set((t.x() - corner.x()) * sx / roofW, (t.y() - corner.y()) * sy / roofH);
        for (const auto& w : roof.verts)
            _bounds.expandBy(w);
        if (!roof.verts.empty())
            _roofs.push_back(std::move(roof));
    }
}

void Builder::addInstances(const Feature* f, const Part& part, const Vec3dVector& geo)
{
    if (!_icon && !_model && !_text)
        return;
    // Points of a point set carry one instance each; other geometry one at its centre.
    Vec3dVector anchors;
    if (part.type == Geometry::TYPE_POINTSET) {
        anchors = geo;
    } else {
        osg::BoundingBoxd bb;
        for (const auto& p : geo)
            bb.expandBy(p);
        anchors.push_back(bb.center());
        // The middle of the box would mix the lowest and highest point; the height of the middle
        // vertex, the third of five, is used instead.
        if (part.type == Geometry::TYPE_LINESTRING && !geo.empty())
            anchors.back().z() = geo[geo.size() / 2].z();
    }
    osg::BoundingBoxd all;
    for (const auto& p : anchors)
        all.expandBy(p);
    // With centroid binding, the anchors of a point set share the terrain height at the centre of
    // their common box.
    applyAltitude(f, anchors, all.center());
    toMap(anchors);

    // An anchor can yield an icon, a model and a label at once, each a copy of base with its own
    // kind and resource.
    for (const auto& a : anchors) {
        Instance base;
        base.mapPoint = a;
        base.world = toWorld(a);
        _bounds.expandBy(base.world);
        if (_icon && _icon->url().isSet()) {
            Instance inst = base;
            inst.kind = Instance::ICON;
            // Resolved against the context of the expression, so a relative location works. The
            // full form is also the key under which the image is cached.
            inst.resource = URI(evalString(_icon->url().get(), f), _icon->url()->uriContext()).full();
            inst.scale = _icon->scale().isSet() ? evalNumber(_icon->scale().get(), f) : 1.0;
            inst.heading = _icon->heading().isSet() ? evalNumber(_icon->heading().get(), f) : 0.0;
            _instances.push_back(inst);
        }
        if (_model && _model->url().isSet()) {
            Instance inst = base;
            inst.kind = Instance::MODEL;
            inst.resource = URI(evalString(_model->url().get(), f), _model->url()->uriContext()).full();
            inst.scale = _model->scale().isSet() ? evalNumber(_model->scale().get(), f) : 1.0;
            inst.heading = _model->heading().isSet() ? evalNumber(_model->heading().get(), f) : 0.0;
            _instances.push_back(inst);
        }
        if (_text && _text->content().isSet()) {
            Instance inst = base;
            inst.kind = Instance::TEXT;
            inst.resource = evalString(_text->content().get(), f);
            inst.size = _text->size().isSet() ? evalNumber(_text->size().get(), f) : 16.0;
            // An empty label makes no instance, although its anchor has already grown the bounds.
            if (!inst.resource.empty())
                _instances.push_back(inst);
        }
    }
}

osg::Geometry* Builder::makeGeometry(const Mesh& mesh, const osg::Vec3d& origin) const
{
    auto* g = new osg::Geometry();
    g->setName(mesh.name);
    g->setUseVertexBufferObjects(_options.useVertexBufferObjects().get());
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array();
    v->reserve(mesh.verts.size());
    // The origin is subtracted in double precision and the small rest narrowed. Globe coordinates
    // reach over 6 million metres, where floats lie 0.5 m apart and vertices would visibly jitter.
    for (const auto& p : mesh.verts)
        v->push_back(osg::Vec3(p - origin));
    g->setVertexArray(v.get());
    // Points and lines carry no normals, so the test leaves the array out for them.
    if (mesh.normals.size() == mesh.verts.size() && !mesh.normals.empty()) {
        osg::ref_ptr<osg::Vec3Array> n = new osg::Vec3Array(mesh.normals.begin(), mesh.normals.end());
        g->setNormalArray(n.get(), osg::Array::BIND_PER_VERTEX);
    }
    if (mesh.tex.size() == mesh.verts.size() && !mesh.tex.empty()) {
        osg::ref_ptr<osg::Vec2Array> t = new osg::Vec2Array(mesh.tex.begin(), mesh.tex.end());
        g->setTexCoordArray(0, t.get(), osg::Array::BIND_PER_VERTEX);
    }
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array();
    c->push_back(mesh.color);
    g->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    g->addPrimitiveSet(new osg::DrawArrays(mesh.mode, 0, v->size()));
    return g;
}

namespace {

// A resource read once per location: later asks get the same object, or the
// same null after a failed read (warned about once). read returns a reference
// so the object outlives the read result holding it.
template <typename T, typename Read>
T* cachedRead(std::map<std::string, osg::ref_ptr<T>>& cache, const std::string& location, const char* what, Read read)
{
    auto it = cache.find(location);
    if (it != cache.end())
        return it->second.get();
    osg::ref_ptr<T> object;
    if (!location.empty()) {
        object = read(URI(location));
        if (!object.valid())
            OE_WARN << "Feature styling: cannot read the " << what << " \"" << location << "\"" << std::endl;
    }
    cache[location] = object;
    // A plain pointer; the cache entry holds the reference, so the object lives at least as long
    // as the map.
    return object.get();
}

} // namespace

// Multiplies the colour by the skin texture on unit 0, at the vertex's first
// texture coordinates.
static const std::string& skinColoring()
{
    // The uniform and function names must match those used in extrusionGeode, or the skin is not
    // found when drawing.
    static const std::string source = "uniform sampler2D oe_skin_texture;\n"
                                      "void oe_skin_coloring(inout vec4 color)\n"
                                      "{\n"
                                      "    color *= texture2D(oe_skin_texture, oe_layer_tilec.st);\n"
                                      "}\n";
    return source;
}

osg::Image* Builder::image(const std::string& location)
{
    return cachedRead(_images, location, "image", [this](const URI& uri) -> osg::ref_ptr<osg::Image> {
        return uri.readImage(_dbOptions.get()).getImage();
    });
}

osg::Node* Builder::model(const std::string& location)
{
    return cachedRead(_models, location, "model", [this](const URI& uri) -> osg::ref_ptr<osg::Node> {
        return uri.readNode(_dbOptions.get()).getNode();
    });
}

// Offset of an icon of size (w, h) for its alignment: the quad's lower left corner.
osg::Vec2 iconCorner(IconSymbol::Alignment a, float w, float h)
{
    // Starts centred, and each switch then moves one axis. The anchor is at (0, 0), so a 32 by 16
    // icon gets its corner at (-16, -8) when centred, (0, 0) for left bottom and (-32, -16) for
    // right top.
    float x = -w / 2, y = -h / 2;
    switch (a) {
    case IconSymbol::ALIGN_LEFT_TOP:
    case IconSymbol::ALIGN_LEFT_CENTER:
    case IconSymbol::ALIGN_LEFT_BOTTOM:
        x = 0;
        break;
    case IconSymbol::ALIGN_RIGHT_TOP:
    case IconSymbol::ALIGN_RIGHT_CENTER:
    case IconSymbol::ALIGN_RIGHT_BOTTOM:
        x = -w;
        break;
    default:
        break;
    }
    switch (a) {
    case IconSymbol::ALIGN_LEFT_TOP:
    case IconSymbol::ALIGN_CENTER_TOP:
    case IconSymbol::ALIGN_RIGHT_TOP:
        y = -h;
        break;
    case IconSymbol::ALIGN_LEFT_BOTTOM:
    case IconSymbol::ALIGN_CENTER_BOTTOM:
    case IconSymbol::ALIGN_RIGHT_BOTTOM:
        y = 0;
        break;
    default:
        break;
    }
    return osg::Vec2(x, y);
}

osg::Node* Builder::iconNode(const Instance& inst, const osg::Vec3d& origin)
{
    osg::Image* img = image(inst.resource);
    if (!img)
        return nullptr;
    // With automatic scaling to the screen a unit is a pixel, so a 64-pixel image at scale 0.5 is
    // drawn 32 pixels wide.
    const float w = img->s() * inst.scale, h = img->t() * inst.scale;
    const IconSymbol::Alignment align = _icon->alignment().get();
    const osg::Vec2 corner = iconCorner(_icon->alignment().isSet() ? align : IconSymbol::ALIGN_CENTER_CENTER, w, h);
    osg::ref_ptr<osg::Geometry> quad =
        osg::createTexturedQuadGeometry(osg::Vec3(corner.x(), corner.y(), 0), osg::Vec3(w, 0, 0), osg::Vec3(0, h, 0));
    osg::StateSet* ss = quad->getOrCreateStateSet();
    auto* tex = new osg::Texture2D(img);
    // Keeps OSG from resampling images whose sides are not powers of two; the plain linear filter
    // below needs no mipmaps either.
    tex->setResizeNonPowerOfTwoHint(false);
    tex->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    ss->setTextureAttributeAndModes(0, tex, osg::StateAttribute::ON);
    ss->setMode(GL_BLEND, osg::StateAttribute::ON);
    ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);

    auto* geode = new osg::Geode();
    geode->addDrawable(quad.get());
    auto* at = new osg::AutoTransform();
    at->setName("icon");
    at->setAutoRotateMode(osg::AutoTransform::ROTATE_TO_SCREEN);
    at->setAutoScaleToScreen(true);
    at->setPosition(inst.world - origin);
    if (inst.heading != 0.0)
        at->setRotation(osg::Quat(osg::DegreesToRadians(-inst.heading), osg::Vec3d(0, 0, 1)));
    at->addChild(geode);
    if (_icon->declutter().get())
        DeclutterBin::activate(at);
    return at;
}

osg::Node* Builder::modelNode(const Instance& inst, const osg::Vec3d& origin)
{
    osg::Node* node = model(inst.resource);
    if (!node)
        return nullptr;
    osg::Matrixd frame;
    // On a globe the frame turns the model's x, y and z axes to east, north and up at its point. A
    // flat map has these directions already and needs only the move.
    if (georeferenced() && _geocentric) {
        osg::EllipsoidModel wgs84;
        const osg::EllipsoidModel* em = _mapSRS->getEllipsoid() ? _mapSRS->getEllipsoid() : &wgs84;
        const osg::Vec3d geo = inst.mapPoint;
        em->computeLocalToWorldTransformFromLatLongHeight(osg::DegreesToRadians(geo.y()),
                                                          osg::DegreesToRadians(geo.x()), geo.z(), frame);
    } else {
        frame.makeTranslate(inst.world);
    }
    // Negated because positive angles turn counter-clockwise about up: a heading of 90 brings the
    // model's y axis from north to east.
    const osg::Quat heading(osg::DegreesToRadians(-inst.heading), osg::Vec3d(0, 0, 1));
    if (_model->autoScale().get()) {
        auto* at = new osg::AutoTransform();
        at->setName("model");
        at->setAutoScaleToScreen(true);
        if (_model->minAutoScale().isSet())
            at->setMinimumScale(_model->minAutoScale().get());
        if (_model->maxAutoScale().isSet())
            at->setMaximumScale(_model->maxAutoScale().get());
        at->setPosition(inst.world - origin);
        // AutoTransform takes position and rotation separately, so only the turning part of the
        // frame is used here.
        at->setRotation(heading * frame.getRotate());
        at->addChild(node);
        return at;
    }
    // OSG multiplies row vectors, so the factors act from left to right: scale, turn, place in the
    // world, subtract the origin. In double precision the large world offsets cancel before
    // anything is narrowed.
    osg::Matrixd m = osg::Matrixd::scale(inst.scale, inst.scale, inst.scale) * osg::Matrixd::rotate(heading) * frame *
                     osg::Matrixd::translate(-origin);
    auto* mt = new osg::MatrixTransform(m);
    mt->setName("model");
    mt->addChild(node);
    // Scaling stretches the normals too, which would brighten or darken a lit model; this mode
    // restores their length.
    if (inst.scale != 1.0)
        mt->getOrCreateStateSet()->setMode(GL_RESCALE_NORMAL, osg::StateAttribute::ON);
    return mt;
}

bool Builder::wantsDepthOffset(DepthOffsetOptions& out) const
{
    // An offset enabled in the style wins over the default one for clamped geometry. When the
    // result is false, out is left as it was.
    if (_render && _render->depthOffset().isSet() && _render->depthOffset()->enabled().get()) {
        out = _render->depthOffset().get();
        return true;
    }
    // GPU clamping is done by clamping on the CPU; the offset keeps the
    // clamped geometry above the terrain it follows.
    if (_altitude && _altitude->isTerrainClamped() && _altitude->technique().isSetTo(AltitudeSymbol::TECHNIQUE_GPU)) {
        out = DepthOffsetOptions();
        return true;
    }
    return false;
}

void Builder::applyRenderState(osg::StateSet* ss) const
{
    if (_render) {
        if (_render->lighting().isSet()) {
            const auto v = _render->lighting().get() ? osg::StateAttribute::ON : osg::StateAttribute::OFF;
            // Sets the mode for the fixed pipeline and the define for shaders, so that both follow
            // the style.
            ss->setMode(GL_LIGHTING, v);
            ss->setDefine("OE_LIGHTING", v);
        }
        if (_render->depthTest().isSet())
            ss->setMode(GL_DEPTH_TEST, _render->depthTest().get() ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
        if (_render->backfaceCulling().isSet())
            ss->setMode(GL_CULL_FACE,
                        _render->backfaceCulling().get() ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
        if (_render->order().isSet())
            ss->setRenderBinDetails(static_cast<int>(_render->order()->eval()), "DepthSortedBin");
    }
    bool transparent = _render && _render->transparent().get();
    // One see-through fill or stroke colour is enough to blend the whole result, since this state
    // belongs to the root.
    if (_polygon && _polygon->fill().isSet() && _polygon->fill()->color().a() < 1.0f)
        transparent = true;
    if (_line && _line->stroke().isSet() && _line->stroke()->color().a() < 1.0f)
        transparent = true;
    if (transparent) {
        ss->setMode(GL_BLEND, osg::StateAttribute::ON);
        ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        // An explicit order has already chosen a bin above; the transparent hint would replace it.
        if (!(_render && _render->order().isSet()))
            ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    }
}

osg::Node* Builder::build()
{
    osg::ref_ptr<osg::Group> root = new osg::Group();
    root->setName("features");
    applyRenderState(root->getOrCreateStateSet());

    // Nothing was added, so the caller gets an empty group and not null.
    if (!_bounds.valid())
        return root.release();

    // Must be the same origin for every piece below: vertices are stored relative to it, and the
    // transforms add it back.
    const osg::Vec3d origin = _bounds.center();
    osg::ref_ptr<osg::MatrixTransform> xform = new osg::MatrixTransform(osg::Matrixd::translate(origin));
    xform->setName("local origin");
    // Draped points, lines and fills are projected onto the terrain; the
    // rest stands on the clamped positions.
    osg::ref_ptr<osg::MatrixTransform> drapedXform;
    // Has a transform of its own because the draped meshes go under another parent than the pieces
    // that stand on their heights.
    if (draped()) {
        drapedXform = new osg::MatrixTransform(osg::Matrixd::translate(origin));
        drapedXform->setName("local origin");
    }
    osg::Group* meshParent = drapedXform.valid() ? drapedXform.get() : xform.get();

    if (osg::Geode* g = addMeshGeode("points", _points, origin, meshParent))
        applyPointState(g->getOrCreateStateSet());
    if (osg::Geode* g = addMeshGeode("lines", _lines, origin, meshParent))
        applyLineState(g->getOrCreateStateSet(), drapedXform.valid());
    if (osg::Geode* g = addMeshGeode("polygons", _polygons, origin, meshParent))
        applyColorMaterial(g->getOrCreateStateSet());
    if (!_walls.empty() || !_roofs.empty())
        xform->addChild(extrusionGeode(origin));
    addInstanceNodes(origin, xform.get());

    DepthOffsetOptions dopts;
    if (drapedXform.valid() && xform->getNumChildren() == 0) {
        // Nothing but draped geometry.
    } else if (wantsDepthOffset(dopts)) {
        auto* offset = new DepthOffsetTransform(dopts);
        offset->setName("depth offset");
        offset->addChild(xform.get());
        root->addChild(offset);
    } else {
        root->addChild(xform.get());
    }
    if (drapedXform.valid() && drapedXform->getNumChildren() > 0) {
        auto* drape = new DrapeableNode(_session ? _session->getMapNode() : nullptr);
        drape->setName("draped");
        drape->addChild(drapedXform.get());
        root->addChild(drape);
    }
    return root.release();
}

osg::Geode* Builder::addMeshGeode(const char* name, const std::vector<Mesh>& meshes, const osg::Vec3d& origin,
                                  osg::Group* parent)
{
    // Null tells build to skip the state as well, and no empty geode enters the graph.
    if (meshes.empty())
        return nullptr;
    auto* geode = new osg::Geode();
    geode->setName(name);
    for (const auto& m : meshes)
        geode->addDrawable(makeGeometry(m, origin));
    parent->addChild(geode);
    return geode;
}

void Builder::applyPointState(osg::StateSet* ss) const
{
    const float size = _point && _point->size().isSet() ? _point->size().get() : 1.0f;
    ss->setAttributeAndModes(new osg::Point(size));
    // Points and lines have no normals, so lighting would give them arbitrary shades.
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    if (_point && _point->smooth().get())
        ss->setMode(GL_POINT_SMOOTH, osg::StateAttribute::ON);
}

void Builder::applyLineState(osg::StateSet* ss, bool draped) const
{
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    const Stroke stroke = _line && _line->stroke().isSet() ? _line->stroke().get() : Stroke();
    // Widths are drawn in pixels whatever their units.
    const float width = stroke.width().isSet() ? stroke.width().get() : 1.0f;
    // OpenGL rejects widths of zero or less, hence the lower limit.
    ss->setAttributeAndModes(new osg::LineWidth(std::max(0.1f, width)));
    if (stroke.stipplePattern().isSet() || stroke.stippleFactor().isSet()) {
        // All 16 bits set means a solid line, which suits a style that gives only a factor. OpenGL
        // takes factors from 1 to 256, and the clamp below keeps to that.
        const unsigned short pattern = stroke.stipplePattern().isSet() ? stroke.stipplePattern().get() : 0xFFFF;
        const int factor = stroke.stippleFactor().isSet() ? std::clamp<int>(stroke.stippleFactor().get(), 1, 256) : 1;
        ss->setAttributeAndModes(new osg::LineStipple(factor, pattern));
    }
    if (stroke.smooth().get())
        ss->setMode(GL_LINE_SMOOTH, osg::StateAttribute::ON);
    // The projection of draped geometry has no depth: lines (a fill's
    // outline) are drawn after the fills, in a bin nested in theirs.
    if (draped)
        ss->setRenderBinDetails(1, "RenderBin");
}

// Lit surfaces take their colour from the vertices.
void Builder::applyColorMaterial(osg::StateSet* ss)
{
    auto* mat = new osg::Material();
    // Without this mode a lit surface would show the material's own colour and not the one of its
    // mesh.
    mat->setColorMode(osg::Material::AMBIENT_AND_DIFFUSE);
    ss->setAttributeAndModes(mat);
}

osg::Texture2D* Builder::skinTexture(const optional<StringExpression>& img)
{
    if (!_skin || !img.isSet())
        return nullptr;
    // Evaluated without a feature, so one wall image and one roof image serve all extrusions of
    // the compile.
    osg::Image* im = image(URI(img->eval(), img->uriContext()).full());
    if (!im)
        return nullptr;
    auto* tex = new osg::Texture2D(im);
    // Skin coordinates count repeats and run well past 1, so the texture has to repeat in both
    // directions.
    tex->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    tex->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    tex->setResizeNonPowerOfTwoHint(false);
    return tex;
}

osg::Geode* Builder::extrusionGeode(const osg::Vec3d& origin)
{
    auto* geode = new osg::Geode();
    geode->setName("extrusion");
    applyColorMaterial(geode->getOrCreateStateSet());
    osg::ref_ptr<osg::Texture2D> wallTex = skinTexture(_skin ? _skin->verticalImage() : optional<StringExpression>());
    osg::ref_ptr<osg::Texture2D> roofTex = skinTexture(_skin ? _skin->horizontalImage() : optional<StringExpression>());
    // A skin is sampled by a colouring function of its own as well: under
    // a virtual program (a host's highlight on its scene root) the fixed
    // pipeline's texturing is gone.
    auto skin = [](osg::Geometry* g, osg::Texture2D* tex) {
        osg::StateSet* ss = g->getOrCreateStateSet();
        ss->setTextureAttributeAndModes(0, tex);
        // The value is the texture unit used in the line above; the two have to change together.
        ss->addUniform(new osg::Uniform("oe_skin_texture", 0));
        VirtualProgram::getOrCreate(ss)->setFunction("oe_skin_coloring", skinColoring(),
                                                     VirtualProgram::LOCATION_FRAGMENT_COLORING, -1.0f);
    };
    // A copy, so that the colour can be changed without touching the collected mesh. Under a skin
    // it becomes white, because the texture is multiplied by it and a fill colour would tint the
    // image.
    for (Mesh m : _walls) {
        if (wallTex.valid())
            m.color = osg::Vec4(1, 1, 1, 1);
        osg::Geometry* g = makeGeometry(m, origin);
        if (wallTex.valid())
            skin(g, wallTex.get());
        geode->addDrawable(g);
    }
    for (Mesh m : _roofs) {
        if (roofTex.valid())
            m.color = osg::Vec4(1, 1, 1, 1);
        osg::Geometry* g = makeGeometry(m, origin);
        if (roofTex.valid())
            skin(g, roofTex.get());
        geode->addDrawable(g);
    }
    return geode;
}

void Builder::addInstanceNodes(const osg::Vec3d& origin, osg::Group* parent)
{
    // Held by ref_ptr, so a group that stays empty, and is not added to the parent at the end, is
    // freed on return.
    osg::ref_ptr<osg::Group> icons = new osg::Group();
    icons->setName("icons");
    icons->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    osg::ref_ptr<osg::Group> models = new osg::Group();
    models->setName("models");
    osg::ref_ptr<osg::Geode> texts = new osg::Geode();
    texts->setName("text");
    {
        // Labels are drawn over the scene; with declutter on, overlapping
        // labels give way to the one of higher priority.
        osg::StateSet* ss = texts->getOrCreateStateSet();
        ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
        ss->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
        ss->setRenderBinDetails(100, "RenderBin");
    }
    for (const Instance& inst : _instances) {
        if (inst.kind == Instance::ICON) {
            // Null when the image could not be read; that icon is left out and the others still go
            // in.
            if (osg::Node* n = iconNode(inst, origin))
                icons->addChild(n);
        } else if (inst.kind == Instance::MODEL) {
            if (osg::Node* n = modelNode(inst, origin))
                models->addChild(n);
        } else {
            texts->addDrawable(textDrawable(inst, origin));
        }
    }
    // The labels share one geode and one priority, so decluttering is asked to weigh each drawable
    // by itself and not the geode as a whole.
    if (_text && _text->declutter().get())
        DeclutterBin::activate(texts.get(), _text->priority().isSet() ? float(_text->priority()->eval()) : 0.0f,
                               DeclutterBin::EACH_DRAWABLE);
    if (icons->getNumChildren() > 0)
        parent->addChild(icons.get());
    if (models->getNumChildren() > 0)
        parent->addChild(models.get());
    if (texts->getNumDrawables() > 0)
        parent->addChild(texts.get());
}

osgText::Text* Builder::textDrawable(const Instance& inst, const osg::Vec3d& origin) const
{
    auto* t = new osgText::Text();
    // Anything not marked as ASCII is read as UTF-8, which plain ASCII text satisfies as well.
    t->setText(inst.resource, _text->encoding().isSetTo(TextSymbol::ENCODING_ASCII) ? osgText::String::ENCODING_ASCII
                                                                                    : osgText::String::ENCODING_UTF8);
    // Sizes are pixels on the screen, so labels stay equally large at any distance, and the axis
    // setting below keeps them facing the viewer.
    t->setCharacterSizeMode(osgText::Text::SCREEN_COORDS);
    t->setCharacterSize(static_cast<float>(inst.size));
    t->setAxisAlignment(osgText::Text::SCREEN);
    // The cast relies on the symbol's alignment values being the same as those of osgText; a
    // change to either enum would shift the labels.
    t->setAlignment(_text->alignment().isSet() ? static_cast<osgText::Text::AlignmentType>(_text->alignment().get())
                                               : osgText::Text::CENTER_CENTER);
    t->setColor(_text->fill().isSet() ? colorOf(_text->fill()->color()) : osg::Vec4(1, 1, 1, 1));
    if (_text->font().isSet() && !_text->font()->empty()) {
        osg::ref_ptr<osgText::Font> font = osgText::readRefFontFile(_text->font().get());
        // When the font file cannot be read, the text keeps its default font and is still drawn.
        if (font.valid())
            t->setFont(font.get());
    }
    if (_text->halo().isSet()) {
        t->setBackdropType(_text->haloBackdropType().isSet() ? _text->haloBackdropType().get()
                                                             : osgText::Text::OUTLINE);
        t->setBackdropColor(colorOf(_text->halo()->color()));
        if (_text->haloOffset().isSet())
            t->setBackdropOffset(_text->haloOffset().get());
        if (_text->haloImplementation().isSet())
            t->setBackdropImplementation(_text->haloImplementation().get());
    }
    t->setPosition(osg::Vec3(inst.world - origin));
    return t;
}

} // namespace

GeometryCompiler::GeometryCompiler() = default;

GeometryCompiler::GeometryCompiler(const GeometryCompilerOptions& options, Session* session)
    : _options(options), _session(session)
{
}

osg::Node* GeometryCompiler::compile(const FeatureList& features, const Style& style, const FilterContext& context)
{
    // Without a session, the first georeferenced feature (or the context)
    // names the output reference.
    osg::ref_ptr<Session> session = _session;
    if (!session.valid() || !session->getMapSRS()) {
        // The context's reference comes first; after it, the first feature that has one decides,
        // and later features are converted to that. If none is found the session may stay null,
        // which Builder accepts.
        const SpatialReference* srs = context.getSRS();
        for (const auto& f : features)
            if (!srs && f.valid() && f->getSRS())
                srs = f->getSRS();
        if (srs) {
            // A session made for this call, so the caller's own is not given a map reference. Its
            // terrain resolver and read options are carried over.
            osg::ref_ptr<Session> s = new Session();
            if (session.valid()) {
                s->setTerrainResolver(session->getTerrainResolver());
                s->setDBOptions(session->getDBOptions());
            }
            // A projected reference makes a flat map in its own units. Any other is reduced to its
            // geographic reference, and the result is a geocentric globe.
            s->setMapSRS(srs->isProjected() ? srs : srs->getGeographicSRS(), !srs->isProjected());
            session = s;
        }
    }
    Builder builder(_options, session.get(), style, context);
    for (const auto& f : features) {
        if (!f.valid() || !f->getGeometry())
            continue;
        // A feature's own reference wins over that of the context.
        builder.add(f.get(), f->getGeometry(), f->getSRS() ? f->getSRS() : context.getSRS());
    }
    _status = Status::OK();
    if (builder.numCapped() > 0) {
        // Still counts as no error: every source point is in the result, and only the added ones
        // are fewer than asked for. The status is set anew by each compile, so a message does not
        // outlast the next call.
        _status = Status(Status::NoError,
                         Stringify() << builder.numCapped() << " feature(s) asked for more line tessellation than the "
                                     << kMaxAddedVertices << " vertices a feature (" << kMaxAddedFilledVertices
                                     << " a filled outline, " << kMaxAddedVerticesPerCompile
                                     << " all features of a compile) may add");
        OE_WARN << "Feature compile: " << _status.message() << std::endl;
    }
    return builder.build();
}

// A null feature makes an empty list, so the result is the empty group from build and not null.
osg::Node* GeometryCompiler::compile(Feature* feature, const Style& style, const FilterContext& context)
{
    FeatureList list;
    if (feature)
        list.push_back(feature);
    return compile(list, style, context);
}

// An empty style has no symbols, so each part is drawn in white in the way that suits its kind.
osg::Node* GeometryCompiler::compile(Feature* feature, const FilterContext& context)
{
    return compile(feature, Style(), context);
}

osg::Node* GeometryCompiler::compile(Geometry* geometry, const SpatialReference* srs, const Style& style,
                                     const FilterContext& context)
{
    // The wrapper is needed only during the call and is released on return. With a null srs, the
    // reference of the context is used instead.
    osg::ref_ptr<Feature> feature = new Feature(geometry, srs);
    return compile(feature.get(), style, context);
}

} // namespace Features
} // namespace osgEarth
