/*
 * Defines how a rectangular extent in some reference system is cut into a pyramid of tiles, and
 * finds the tiles for points, extents and keys. The create() functions check their input and
 * return null when it is unusable; the constructor then settles the tile counts at level 0. Each
 * deeper level doubles both counts, with columns running from the west edge and rows down from the
 * north edge. Queries with a foreign extent go through clampAndTransformExtent(), which uses the
 * geographic extent cached by the constructor.
 */
#include <osgEarth/Profile>

#include <osgEarth/Notify>
#include <osgEarth/StringUtils>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_set>

using namespace osgEarth;

const std::string Profile::GLOBAL_GEODETIC = "global-geodetic";
const std::string Profile::SPHERICAL_MERCATOR = "spherical-mercator";
const std::string Profile::GLOBAL_MERCATOR = "global-mercator";
const std::string Profile::PLATE_CARRE = "plate-carre";

namespace {
const double MERC_HALF = 20037508.342789244;
// Deepest level whose tile counts still fit an unsigned.
const unsigned MAX_LOD = 30;
} // namespace

Profile::Profile(const SpatialReference* srs, double xmin, double ymin, double xmax, double ymax, unsigned wide,
                 unsigned high, const std::string& name)
    : _extent(srs, xmin, ymin, xmax, ymax), _numTilesWideAtLod0(wide), _numTilesHighAtLod0(high), _name(name)
{
    // One missing count is enough to derive both from the shape, replacing one that was given, so
    // that tiles come out roughly square: 360 by 180 gives 2 x 1, 100 by 300 gives 1 x 3. Clamping
    // the ratio keeps very thin extents within the tile limit.
    if (_numTilesWideAtLod0 == 0 || _numTilesHighAtLod0 == 0) {
        const double ar = std::clamp(_extent.height() > 0.0 ? _extent.width() / _extent.height() : 1.0,
                                     1.0 / MAX_TILES_AT_LOD0, double(MAX_TILES_AT_LOD0));
        if (ar >= 1.0) {
            _numTilesHighAtLod0 = 1;
            _numTilesWideAtLod0 = std::max(1u, unsigned(std::lround(ar)));
        } else {
            _numTilesWideAtLod0 = 1;
            _numTilesHighAtLod0 = std::max(1u, unsigned(std::lround(1.0 / ar)));
        }
    }
    if (srs && _extent.isValid())
        _latLongExtent = srs->isGeographic() ? _extent : _extent.transform(srs->getGeographicSRS());
}

// Named profiles are built at first use and shared from then on; the static references keep them
// alive and the mutex covers their creation. Unknown names give null, on which create() tries the
// text as a reference system.
const Profile* Profile::createNamed(const std::string& name)
{
    static std::mutex mutex;
    static osg::ref_ptr<const Profile> geodetic, mercator, plateCarre;
    const std::string low = toLower(trim(name));
    std::lock_guard<std::mutex> lock(mutex);
    if (low == GLOBAL_GEODETIC) {
        if (!geodetic.valid())
            geodetic = new Profile(SpatialReference::create("wgs84"), -180, -90, 180, 90, 2, 1, GLOBAL_GEODETIC);
        return geodetic.get();
    }
    if (low == SPHERICAL_MERCATOR || low == GLOBAL_MERCATOR || low == "web-mercator") {
        if (!mercator.valid())
            mercator = new Profile(SpatialReference::create("spherical-mercator"), -MERC_HALF, -MERC_HALF, MERC_HALF,
                                   MERC_HALF, 1, 1, SPHERICAL_MERCATOR);
        return mercator.get();
    }
    if (low == PLATE_CARRE || low == "plate-carree") {
        if (!plateCarre.valid())
            plateCarre = new Profile(SpatialReference::create("plate-carre"), -MERC_HALF, -0.5 * MERC_HALF, MERC_HALF,
                                     0.5 * MERC_HALF, 2, 1, PLATE_CARRE);
        return plateCarre.get();
    }
    return nullptr;
}

Status Profile::checkTileCounts(double wide, double high)
{
    // Written as negations so that NaN is refused as well. Zero passes, as it asks for derived
    // counts, and doubles keep the product from overflowing.
    if (!(wide >= 0.0) || !(high >= 0.0) || wide > MAX_TILES_AT_LOD0 || high > MAX_TILES_AT_LOD0 ||
        wide * high > MAX_TILES_AT_LOD0) {
        return Status(Status::ConfigurationError, Stringify() << "A profile takes at most " << MAX_TILES_AT_LOD0
                                                              << " tiles at level 0; " << wide << " x " << high
                                                              << " were asked for");
    }
    return Status::OK();
}

Status Profile::check(const ProfileOptions& options)
{
    return checkTileCounts(options.numTilesWideAtLod0().isSet() ? std::max(0, options.numTilesWideAtLod0().get()) : 0,
                           options.numTilesHighAtLod0().isSet() ? std::max(0, options.numTilesHighAtLod0().get()) : 0);
}

const Profile* Profile::create(const SpatialReference* srs, double xmin, double ymin, double xmax, double ymax,
                               unsigned numTilesWideAtLod0, unsigned numTilesHighAtLod0)
{
    // The negated comparisons refuse NaN as well as empty or reversed bounds; infinite ones fail
    // the size test below.
    if (!srs || !(xmin < xmax) || !(ymin < ymax))
        return nullptr;
    // No reference has coordinates this far out; transforming such an
    // extent can take the projection library very long.
    const double kMaxCoordinate = 1e12;
    if (!(std::max({std::abs(xmin), std::abs(xmax), std::abs(ymin), std::abs(ymax)}) <= kMaxCoordinate))
        return nullptr;
    if (checkTileCounts(numTilesWideAtLod0, numTilesHighAtLod0).isError())
        return nullptr;
    // The empty name marks a custom profile, which toProfileOptions() writes out in full. The
    // object is new, so the caller must take it into a ref_ptr.
    return new Profile(srs, xmin, ymin, xmax, ymax, numTilesWideAtLod0, numTilesHighAtLod0, "");
}

const Profile* Profile::create(const std::string& srsInit, double xmin, double ymin, double xmax, double ymax,
                               const std::string& vsrsInit, unsigned numTilesWideAtLod0, unsigned numTilesHighAtLod0)
{
    return create(SpatialReference::create(srsInit, vsrsInit), xmin, ymin, xmax, ymax, numTilesWideAtLod0,
                  numTilesHighAtLod0);
}

const Profile* Profile::create(const std::string& srsInitOrName, const std::string& vsrsInit,
                               unsigned numTilesWideAtLod0, unsigned numTilesHighAtLod0)
{
    // The shared named profiles have fixed tile counts and vertical reference, so a name is tried
    // only when the caller asks for neither.
    if (vsrsInit.empty() && numTilesWideAtLod0 == 0 && numTilesHighAtLod0 == 0) {
        if (const Profile* named = createNamed(srsInitOrName))
            return named;
    }
    const SpatialReference* srs = SpatialReference::create(srsInitOrName, vsrsInit);
    if (!srs)
        return nullptr;
    // Geographic systems get the whole globe, and each missing count its own default: 4 wide with
    // no height given makes 4 x 1.
    if (srs->isGeographic())
        return create(srs, -180, -90, 180, 90, numTilesWideAtLod0 ? numTilesWideAtLod0 : 2,
                      numTilesHighAtLod0 ? numTilesHighAtLod0 : 1);
    Bounds b;
    if (!srs->guessBounds(b))
        return nullptr;
    return create(srs, b.xMin(), b.yMin(), b.xMax(), b.yMax(), numTilesWideAtLod0, numTilesHighAtLod0);
}

const Profile* Profile::create(const ProfileOptions& options)
{
    // A name wins over the other options; bounds, counts and reference system are then ignored.
    if (options.namedProfile().isSet() && !options.namedProfile()->empty())
        return create(options.namedProfile().get());
    if (!options.srsString().isSet() || options.srsString()->empty())
        return nullptr;
    const Status counts = check(options);
    if (counts.isError()) {
        OE_WARN << counts.message() << std::endl;
        return nullptr;
    }
    const unsigned wide = options.numTilesWideAtLod0().isSet() ? std::max(0, options.numTilesWideAtLod0().get()) : 0;
    const unsigned high = options.numTilesHighAtLod0().isSet() ? std::max(0, options.numTilesHighAtLod0().get()) : 0;
    const std::string vsrs = options.vsrsString().isSet() ? options.vsrsString().get() : "";
    if (options.bounds().isSet()) {
        const Bounds& b = options.bounds().get();
        return create(options.srsString().get(), b.xMin(), b.yMin(), b.xMax(), b.yMax(), vsrs, wide, high);
    }
    return create(options.srsString().get(), vsrs, wide, high);
}

Profile::ProfileType Profile::getProfileType() const
{
    const SpatialReference* srs = getSRS();
    if (!srs)
        return TYPE_UNKNOWN;
    if (srs->isGeographic())
        return TYPE_GEODETIC;
    // Tested before isProjected(), since Mercator is a projection too and would otherwise count as
    // local.
    if (srs->isMercator())
        return TYPE_MERCATOR;
    if (srs->isProjected())
        return TYPE_LOCAL;
    return TYPE_UNKNOWN;
}

void Profile::getNumTiles(unsigned lod, unsigned& out_tilesWide, unsigned& out_tilesHigh) const
{
    // Deeper levels get the counts of level 30, because a shift by the full width of the type is
    // undefined. Two tiles at level 0 make 2 << 3 = 16 at level 3.
    lod = std::min(lod, MAX_LOD);
    out_tilesWide = _numTilesWideAtLod0 << lod;
    out_tilesHigh = _numTilesHighAtLod0 << lod;
}

void Profile::getTileDimensions(unsigned lod, double& out_width, double& out_height) const
{
    unsigned wide, high;
    getNumTiles(lod, wide, high);
    out_width = _extent.width() / wide;
    out_height = _extent.height() / high;
}

GeoExtent Profile::calculateExtent(unsigned lod, unsigned tileX, unsigned tileY) const
{
    double w, h;
    getTileDimensions(lod, w, h);
    // Rows count down from the north. At level 1 of the global geodetic profile tiles measure 90
    // by 90 degrees, so column 1, row 0 covers -90 to 0 in x and 0 to 90 in y.
    const double xmin = _extent.west() + w * tileX;
    const double ymax = _extent.north() - h * tileY;
    return GeoExtent(getSRS(), xmin, ymax - h, xmin + w, ymax);
}

void Profile::getRootKeys(std::vector<TileKey>& out_keys) const
{
    out_keys.clear();
    for (unsigned y = 0; y < _numTilesHighAtLod0; ++y)
        for (unsigned x = 0; x < _numTilesWideAtLod0; ++x)
            out_keys.emplace_back(0, x, y, this);
}

TileKey Profile::createTileKey(double x, double y, unsigned level) const
{
    if (!_extent.contains(x, y))
        return TileKey::INVALID;
    unsigned wide, high;
    getNumTiles(level, wide, high);
    double w, h;
    getTileDimensions(level, w, h);
    // Where the extent crosses the antimeridian, x can be smaller than the west edge: with west at
    // 170, x = -175 gives -345, and adding 360 gives the true offset of 15.
    double dx = x - _extent.west();
    if (getSRS()->isGeographic() && dx < 0.0)
        dx += 360.0;
    // Points on the east or south edge belong to the last tile: at level 1 of the global geodetic
    // profile x = 180 gives 360 / 90 = 4, cut to column 3.
    const unsigned tx = std::min(wide - 1, unsigned(std::max(0.0, std::floor(dx / w))));
    const unsigned ty = std::min(high - 1, unsigned(std::max(0.0, std::floor((_extent.north() - y) / h))));
    return TileKey(level, tx, ty, this);
}

// Fills one continuous range of columns, so the caller must pass a part that does not cross the
// antimeridian, already in this profile's reference system.
void Profile::addIntersectingTiles(const GeoExtent& part, unsigned lod, std::vector<TileKey>& out_keys) const
{
    const GeoExtent clamped = part.intersectionSameSRS(_extent);
    if (!clamped.isValid())
        return;
    unsigned wide, high;
    getNumTiles(lod, wide, high);
    double w, h;
    getTileDimensions(lod, w, h);
    // A small fraction of a tile keeps edges that merely touch a tile out of it.
    const double ex = w * 1e-9, ey = h * 1e-9;
    const double x0 = clamped.west() - _extent.west();
    const double x1 = x0 + clamped.width();
    const double y0 = _extent.north() - clamped.north();
    const double y1 = y0 + clamped.height();
    auto cell = [](double v, double size, unsigned count) {
        return unsigned(std::clamp(std::floor(v / size), 0.0, double(count - 1)));
    };
    const unsigned cx0 = cell(x0 + ex, w, wide);
    // The far edge is pulled in: for x from 0 to 90 at level 1 of the global geodetic profile,
    // offsets 180 and 270 would give columns 2 and 3, but only 2 is wanted. The max() keeps an
    // extent of no width in one tile.
    const unsigned cx1 = cell(std::max(x0 + ex, x1 - ex), w, wide);
    const unsigned cy0 = cell(y0 + ey, h, high);
    const unsigned cy1 = cell(std::max(y0 + ey, y1 - ey), h, high);
    // The keys found so far at this level, to leave out the ones found again.
    auto id = [](unsigned x, unsigned y) { return (std::uint64_t(x) << 32) | y; };
    // Both sides of a split extent can fall into the same tile at a coarse level. The set is not
    // extended below, as the loop visits each cell once.
    std::unordered_set<std::uint64_t> known;
    for (const TileKey& k : out_keys)
        if (k.getLOD() == lod &&
            (k.getProfile() == this || (k.getProfile() && k.getProfile()->isHorizEquivalentTo(this))))
            known.insert(id(k.getTileX(), k.getTileY()));
    for (unsigned y = cy0; y <= cy1; ++y) {
        for (unsigned x = cx0; x <= cx1; ++x) {
            if (known.empty() || known.count(id(x, y)) == 0)
                out_keys.emplace_back(lod, x, y, this);
        }
    }
}

// Adds to out_keys without clearing it, which lets both sides of a split extent share the list; an
// extent that misses the profile adds nothing.
void Profile::getIntersectingTiles(const GeoExtent& extent, unsigned localLOD, std::vector<TileKey>& out_keys) const
{
    if (!extent.isValid() || !isOK())
        return;
    // Each side of the antimeridian on its own, so a projected profile does
    // not get the whole width between them.
    GeoExtent west, east;
    if (extent.splitAcrossAntimeridian(west, east)) {
        getIntersectingTiles(west, localLOD, out_keys);
        getIntersectingTiles(east, localLOD, out_keys);
        return;
    }
    const GeoExtent ext = extent.getSRS()->isHorizEquivalentTo(getSRS()) ? extent : clampAndTransformExtent(extent);
    if (!ext.isValid())
        return;
    // Tested again after the transform, since the result can cross the antimeridian in this
    // profile's terms.
    GeoExtent first, second;
    if (ext.splitAcrossAntimeridian(first, second)) {
        addIntersectingTiles(first, localLOD, out_keys);
        addIntersectingTiles(second, localLOD, out_keys);
    } else {
        addIntersectingTiles(ext, localLOD, out_keys);
    }
}

void Profile::getIntersectingTiles(const TileKey& key, std::vector<TileKey>& out_keys) const
{
    if (!key.valid())
        return;
    getIntersectingTiles(key.getExtent(), getEquivalentLOD(key.getProfile(), key.getLOD()), out_keys);
}

// Picks the level whose tile height is closest to that of the other profile's tile, converted to
// this profile's units. With heights of 180, 90, 45 and 22.5 and a target of 50, the differences
// are 130, 40, 5 and 27.5, so the search stops at level 3 and returns 2. A tie goes to the coarser
// level.
unsigned Profile::getEquivalentLOD(const Profile* rhsProfile, unsigned rhsLOD) const
{
    if (!rhsProfile || rhsProfile->isHorizEquivalentTo(this))
        return rhsLOD;
    double rhsWidth, rhsHeight;
    rhsProfile->getTileDimensions(rhsLOD, rhsWidth, rhsHeight);
    if (rhsHeight <= 0.0)
        return rhsLOD;
    const double target = rhsProfile->getSRS()->transformUnits(rhsHeight, getSRS());
    // Tile heights halve with each level: take the closest.
    unsigned best = 0;
    double bestDelta = DBL_MAX;
    for (unsigned lod = 0; lod <= MAX_LOD; ++lod) {
        double w, h;
        getTileDimensions(lod, w, h);
        const double delta = std::fabs(h - target);
        if (delta < bestDelta) {
            bestDelta = delta;
            best = lod;
        } else {
            break;
        }
    }
    return best;
}

// Finds the first level whose pixels are no wider than resolution. For the global geodetic profile
// and 256 pixels, levels 0 to 2 give about 0.70, 0.35 and 0.18 degrees, so 0.2 yields level 2. If
// none is fine enough the deepest level is returned.
unsigned Profile::getLevelOfDetailForHorizResolution(double resolution, int tileSize) const
{
    if (tileSize <= 0 || resolution <= 0.0)
        return 0;
    for (unsigned lod = 0; lod < MAX_LOD; ++lod) {
        double w, h;
        getTileDimensions(lod, w, h);
        if (w / tileSize <= resolution)
            return lod;
    }
    return MAX_LOD;
}

GeoExtent Profile::clampAndTransformExtent(const GeoExtent& input, bool* out_clamped) const
{
    if (out_clamped)
        *out_clamped = false;
    if (!input.isValid() || !isOK())
        return GeoExtent::INVALID;
    if (input.getSRS()->isHorizEquivalentTo(getSRS())) {
        const GeoExtent out = input.intersectionSameSRS(_extent);
        if (out_clamped)
            *out_clamped = out != input;
        return out;
    }
    // Clamp in geographic terms first, so the transform stays inside the profile's domain.
    const SpatialReference* geo = _latLongExtent.getSRS();
    const GeoExtent gcs = input.getSRS()->isHorizEquivalentTo(geo) ? input : input.transform(geo);
    if (!gcs.isValid())
        return GeoExtent::INVALID;
    // Mercator cannot reach the poles: for the named mercator profile, latitude 90 is cut to about
    // 85.05 here, before the transform.
    const GeoExtent clampedGcs = gcs.intersectionSameSRS(_latLongExtent);
    if (!clampedGcs.isValid())
        return GeoExtent::INVALID;
    if (out_clamped)
        *out_clamped = clampedGcs != gcs;
    const GeoExtent out = clampedGcs.transform(getSRS());
    // The transform may land slightly outside the profile, so the result is cut once more.
    return out.isValid() ? out.intersectionSameSRS(_extent) : GeoExtent::INVALID;
}

bool Profile::isHorizEquivalentTo(const Profile* rhs) const
{
    if (!rhs)
        return false;
    if (rhs == this)
        return true;
    if (_numTilesWideAtLod0 != rhs->_numTilesWideAtLod0 || _numTilesHighAtLod0 != rhs->_numTilesHighAtLod0)
        return false;
    if (!getSRS() || !getSRS()->isHorizEquivalentTo(rhs->getSRS()))
        return false;
    const double tol = std::max(_extent.width(), _extent.height()) * 1e-9;
    return std::fabs(_extent.west() - rhs->_extent.west()) <= tol &&
           std::fabs(_extent.south() - rhs->_extent.south()) <= tol &&
           std::fabs(_extent.width() - rhs->_extent.width()) <= tol &&
           std::fabs(_extent.height() - rhs->_extent.height()) <= tol;
}

bool Profile::isEquivalentTo(const Profile* rhs) const
{
    // The horizontal test comes first because it refuses a null rhs before its reference system is
    // read.
    return isHorizEquivalentTo(rhs) && getSRS()->isVertEquivalentTo(rhs->getSRS());
}

ProfileOptions Profile::toProfileOptions() const
{
    if (!_name.empty())
        return ProfileOptions(_name);
    ProfileOptions op;
    if (getSRS()) {
        op.srsString() = getSRS()->getHorizInitString();
        if (!getSRS()->getVertInitString().empty())
            op.vsrsString() = getSRS()->getVertInitString();
    }
    // The right side is west plus width, not the east edge, so it stays above the left one across
    // the antimeridian: west 170 and width 20 give 190. create() refuses reversed bounds.
    op.bounds() = Bounds(_extent.west(), _extent.south(), _extent.west() + _extent.width(), _extent.north());
    op.numTilesWideAtLod0() = int(_numTilesWideAtLod0);
    op.numTilesHighAtLod0() = int(_numTilesHighAtLod0);
    return op;
}

std::string Profile::toString() const
{
    return Stringify() << "[Profile " << (_name.empty() ? std::string("custom") : _name) << ", "
                       << (getSRS() ? getSRS()->getName() : std::string("no SRS")) << ", " << _extent.toString() << ", "
                       << _numTilesWideAtLod0 << "x" << _numTilesHighAtLod0 << " tiles at level 0]";
}
