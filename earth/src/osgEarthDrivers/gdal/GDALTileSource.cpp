#include <osgEarthDrivers/gdal/GDALTileSource>

#include <osgEarth/Notify>
#include <osgEarth/Progress>
#include <osgEarth/Registry>
#include <osgEarth/SpatialReference>
#include <osgEarth/StringUtils>

#include "DriverUtils.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <gdalwarper.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace osgEarth {
namespace Drivers {

namespace {

// See GDALTileSource::setStretchesRows.
std::atomic<bool> s_stretchRows{true};
std::atomic<bool> s_sumCopies{true};

struct QuietErrors
{
    QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietErrors() { CPLPopErrorHandler(); }
};

GDALResampleAlg resampleAlg(GDALOptions::Interpolation interp)
{
    switch (interp) {
    case GDALOptions::INTERP_NEAREST:
        return GRA_NearestNeighbour;
    case GDALOptions::INTERP_BILINEAR:
        return GRA_Bilinear;
    default:
        return GRA_Average;
    }
}

std::string wktOf(const SpatialReference* srs)
{
    return srs ? srs->getWKT() : std::string();
}

// The values a band's data type can hold (0..1 for floating point types).
void typeRange(GDALDataType type, double& lo, double& hi)
{
    switch (type) {
    case GDT_UInt16:
        lo = 0.0, hi = 65535.0;
        break;
    case GDT_Int16:
        lo = -32768.0, hi = 32767.0;
        break;
    case GDT_UInt32:
        lo = 0.0, hi = 4294967295.0;
        break;
    case GDT_Int32:
        lo = -2147483648.0, hi = 2147483647.0;
        break;
    default:
        lo = 0.0, hi = 1.0;
        break;
    }
}

bool isFloat(GDALDataType type)
{
    return type == GDT_Float32 || type == GDT_Float64;
}

// A band's minimum and maximum: the statistics stored with the file, else
// its computed (approximate) ones; false when neither is there.
bool valueRange(GDALRasterBandH band, double& mn, double& mx)
{
    double mean = 0.0, dev = 0.0;
    bool found = GDALGetRasterStatistics(band, TRUE, FALSE, &mn, &mx, &mean, &dev) == CE_None;
    if (!found) {
        double minMax[2] = {0.0, 0.0};
        found = GDALComputeRasterMinMax(band, TRUE, minMax) == CE_None;
        mn = minMax[0];
        mx = minMax[1];
    }
    return found && std::isfinite(mn) && std::isfinite(mx);
}

// The range a band's values are shown over: its minimum and maximum, else
// (or when all values are alike) the data type's range. An alpha band is a
// mask: 0 is transparent and its own maximum opaque, so an alpha of 0..255
// kept in a 16-bit band shows as well as one over the type's whole range; an
// alpha that is 0 throughout stays transparent.
void displayRange(GDALRasterBandH band, bool alpha, double& lo, double& hi)
{
    const GDALDataType type = GDALGetRasterDataType(band);
    typeRange(type, lo, hi);
    double mn = 0.0, mx = 0.0;
    const bool found = valueRange(band, mn, mx);
    if (alpha) {
        lo = 0.0;
        if (found && mx > 0.0)
            hi = mx;
        return;
    }
    if (!found)
        return;
    if (mx > mn) {
        lo = mn;
        hi = mx;
    } else if (isFloat(type)) {
        // One value throughout: shown within 0..1 when it lies there.
        lo = std::min(0.0, mn);
        hi = std::max(1.0, mx);
    }
}

// The band that carries a source's alpha: the first one marked so, else the
// fourth of four (0 when there is none).
int alphaBandOf(GDALDatasetH ds)
{
    const int count = GDALGetRasterCount(ds);
    for (int b = 1; b <= count; ++b) {
        if (GDALGetRasterColorInterpretation(GDALGetRasterBand(ds, b)) == GCI_AlphaBand)
            return count == 1 ? 0 : b;
    }
    return count == 4 ? 4 : 0;
}

// One opened copy of a raster at one resolution (the raster itself or one
// of its overviews): the dataset, the Byte views images are read from, and
// the coordinate transformers into the references tiles were warped to.
struct RasterLevel
{
    GDALDatasetH ds = nullptr;
    GDALDatasetH expanded = nullptr; // palette expanded to RGBA (a VRT over ds)
    GDALDatasetH scaled = nullptr;   // wider bands scaled to Byte (a VRT over ds)
    bool viewsMade = false;

    struct Transformer
    {
        osg::ref_ptr<const SpatialReference> srs;
        void* exact = nullptr;
        void* approx = nullptr;
    };
    std::vector<Transformer> transformers;

    RasterLevel() = default;
    RasterLevel(const RasterLevel&) = delete;
    RasterLevel& operator=(const RasterLevel&) = delete;
    ~RasterLevel()
    {
        for (Transformer& t : transformers) {
            if (t.approx)
                GDALDestroyApproxTransformer(t.approx);
            if (t.exact)
                GDALDestroyGenImgProjTransformer(t.exact);
        }
        if (scaled)
            GDALClose(scaled);
        if (expanded)
            GDALClose(expanded);
        if (ds)
            GDALClose(ds);
    }

    // The transformer from this level's pixels into a reference, made once
    // and aimed at one tile's grid: null when there is none.
    void* transformerInto(const SpatialReference* srs, const double dstGeoTransform[6])
    {
        for (const Transformer& t : transformers) {
            if (t.srs.get() == srs) {
                GDALSetGenImgProjTransformerDstGeoTransform(t.exact, dstGeoTransform);
                return t.approx;
            }
        }
        Transformer t;
        t.srs = srs;
        char** options = CSLSetNameValue(nullptr, "DST_SRS", wktOf(srs).c_str());
        t.exact = GDALCreateGenImgProjTransformer2(ds, nullptr, options);
        CSLDestroy(options);
        if (!t.exact)
            return nullptr;
        // A quarter of a destination pixel at most off the exact position.
        t.approx = GDALCreateApproxTransformer(GDALGenImgProjTransform, t.exact, 0.125);
        transformers.push_back(t);
        GDALSetGenImgProjTransformerDstGeoTransform(t.exact, dstGeoTransform);
        return t.approx;
    }
};

} // namespace

// The dataset handles of one raster that one thread reads through; a handle
// is never used by two threads at once.
struct GDALTileSource::Handle
{
    // -1: the raster at full resolution; otherwise the overview's index.
    std::map<int, std::unique_ptr<RasterLevel>> levels;
    // The thread that used it last: GDAL caches blocks per dataset, so a
    // thread reading neighbouring tiles finds its blocks again.
    std::thread::id user;
};

struct GDALTileSource::Raster
{
    std::string name;     // the file (or connection) as given
    std::string openName; // what GDAL opens: the name, or the subdataset's
    osg::ref_ptr<const SpatialReference> srs;
    GeoExtent extent; // in srs
    double gt[6] = {0, 1, 0, 0, 0, -1};
    int width = 0, height = 0;
    bool palette = false;
    bool wide = false;                   // bands wider than Byte, scaled for images
    std::vector<double> overviewFactors; // the raster's width over each overview's

    // How wider bands are scaled to Byte: found once, at the first image.
    std::once_flag scaleOnce;
    std::vector<std::string> scaleArgs;

    // A raster without overviews read for coarse tiles: the image (its Byte
    // bands as tiles use them) at a quarter of its resolution, kept in
    // memory and read by every tile that shrinks the raster four times or
    // more, instead of all of its pixels each time. Made at the first such
    // read, for rasters of at most kCopyMaxPixels.
    static constexpr double kCopyFactor = 4.0;
    static constexpr double kCopyMaxPixels = 4096.0 * 4096.0;
    std::once_flag copyOnce;
    bool copyMade = false;
    // The bands interleaved by pixel, shared with other sources' rasters over
    // the same file made alike.
    std::shared_ptr<const std::vector<unsigned char>> copyPixels;
    int copyWidth = 0, copyHeight = 0;
    double copyGt[6] = {0, 1, 0, 0, 0, -1};
    std::vector<GDALColorInterp> copyInterp; // one a band
    bool copyHasNoData = false;
    double copyNoData = 0.0;

    // Whether tiles that shrink the raster by reduction read the copy.
    bool copyServes(double reduction) const
    {
        return overviewFactors.empty() && reduction >= kCopyFactor * 0.99 && width >= 64 && height >= 64 &&
               double(width) * height <= kCopyMaxPixels;
    }
    // Makes the copy once (true when it is there).
    bool makeCopy(Handle& h, GDALOptions::Interpolation interp);
    // Whether the copy is summed from the raster's own pixels (a quarter of
    // its Byte bands, every pixel valid, averaged) rather than read through
    // GDAL's resampling: the same pixels, at a fraction of the time.
    bool sumsCopy(GDALDatasetH src, const std::vector<int>& map, GDALOptions::Interpolation interp, int w, int h) const;
    bool sumCopy(GDALDatasetH src, const std::vector<int>& map, int w, int h, std::vector<unsigned char>& out) const;
    // A dataset of a handle's own over the copy's pixels.
    GDALDatasetH copyDataset() const;

    std::mutex mutex; // guards what follows
    std::vector<std::unique_ptr<Handle>> pool;
    std::vector<std::pair<osg::ref_ptr<const SpatialReference>, GeoExtent>> extents;

    // Whether tiles in srs are read straight from the raster: the same
    // reference and a north-up grid without rotation.
    bool readsDirectly(const SpatialReference* other) const
    {
        return gt[2] == 0.0 && gt[4] == 0.0 && gt[1] > 0.0 && gt[5] < 0.0 && other &&
               (other == srs.get() || srs->isEquivalentTo(other));
    }

    // Whether tiles in another reference reach the raster along separate
    // axes, columns by longitude alone and rows by latitude alone: a
    // north-up geographic raster and Mercator tiles on the same datum, or
    // the reverse.
    bool stretchesRowsInto(const SpatialReference* other) const
    {
        if (!other || gt[2] != 0.0 || gt[4] != 0.0 || !(gt[1] > 0.0) || !(gt[5] < 0.0))
            return false;
        if (!((srs->isGeographic() && other->isSphericalMercator()) ||
              (srs->isSphericalMercator() && other->isGeographic())))
            return false;
        if (!srs->getGeographicSRS()->isHorizEquivalentTo(other->getGeographicSRS()))
            return false;
        // Longitudes beyond the antimeridian would need a second window.
        return !srs->isGeographic() || (extent.west() >= -180.0 - 1e-9 && extent.east() <= 180.0 + 1e-9);
    }

    // The raster's extent in another reference (kept once computed).
    GeoExtent extentIn(const SpatialReference* other)
    {
        if (other == srs.get())
            return extent;
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& e : extents) {
            if (e.first.get() == other)
                return e.second;
        }
        GeoExtent e = extent.transform(other);
        extents.emplace_back(other, e);
        return e;
    }

    // A handle for the calling thread: the one it used last when it is free.
    std::unique_ptr<Handle> take()
    {
        const std::thread::id self = std::this_thread::get_id();
        std::lock_guard<std::mutex> lock(mutex);
        std::unique_ptr<Handle> h;
        if (pool.empty()) {
            h = std::make_unique<Handle>();
        } else {
            size_t pick = pool.size() - 1;
            for (size_t i = 0; i < pool.size(); ++i)
                if (pool[i]->user == self)
                    pick = i;
            h = std::move(pool[pick]);
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        h->user = self;
        return h;
    }
    void give(std::unique_ptr<Handle> h)
    {
        std::lock_guard<std::mutex> lock(mutex);
        pool.push_back(std::move(h));
    }

    GDALDatasetH openAt(int overview) const
    {
        char** openOptions = nullptr;
        if (overview >= 0)
            openOptions = CSLSetNameValue(openOptions, "OVERVIEW_LEVEL", std::to_string(overview).c_str());
        GDALDatasetH ds =
            GDALOpenEx(openName.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, openOptions, nullptr);
        CSLDestroy(openOptions);
        return ds;
    }

    // The level of a handle, opened on first use; null when it cannot be opened.
    RasterLevel* level(Handle& h, int overview)
    {
        std::unique_ptr<RasterLevel>& slot = h.levels[overview];
        if (!slot && overview == kCopyLevel) {
            GDALDatasetH ds = copyMade ? copyDataset() : nullptr;
            if (!ds)
                return nullptr;
            slot = std::make_unique<RasterLevel>();
            slot->ds = ds;
            slot->viewsMade = true; // already the image's Byte bands
        }
        if (!slot) {
            QuietErrors quiet;
            GDALDatasetH ds = openAt(overview);
            if (!ds)
                return overview >= 0 ? level(h, -1) : nullptr;
            slot = std::make_unique<RasterLevel>();
            slot->ds = ds;
        }
        return slot.get();
    }

    // What images are read from at a level: Byte bands.
    GDALDatasetH imageSource(Handle& h, RasterLevel& lv);

    // The level of the in-memory copy (see copyServes).
    static constexpr int kCopyLevel = -2;

    // The overview whose pixels come closest to a resolution (in the
    // raster's units) without being coarser; -1 for the raster itself.
    int overviewFor(double resolution) const
    {
        int best = -1;
        for (size_t i = 0; i < overviewFactors.size(); ++i) {
            if (gt[1] * overviewFactors[i] <= resolution * 1.01 &&
                (best < 0 || overviewFactors[i] > overviewFactors[best]))
                best = static_cast<int>(i);
        }
        return best;
    }
};

// Lends a thread one handle of a raster for as long as it reads.
struct GDALTileSource::Lease
{
    explicit Lease(Raster& r) : raster(r), handle(r.take()) {}
    ~Lease() { raster.give(std::move(handle)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Raster& raster;
    std::unique_ptr<Handle> handle;
};

namespace {

GDALDatasetH translateToVrt(GDALDatasetH src, const std::vector<std::string>& args)
{
    // A list that grows by doubling: a raster of tens of thousands of bands
    // has five arguments per band, and adding them one by one to a plain
    // string list copies it each time.
    CPLStringList argv;
    for (const std::string& a : args)
        argv.AddString(a.c_str());
    GDALTranslateOptions* to = GDALTranslateOptionsNew(argv.List(), nullptr);
    if (!to)
        return nullptr;
    GDALDatasetH out = GDALTranslate("", src, to, nullptr);
    GDALTranslateOptionsFree(to);
    return out;
}

// The scaling of every band of base to Byte: each band from its range to
// 0..255 (1..255 where it has no data, which becomes 0).
// Most bands whose values are scaled for display. The image shows at most
// four of them, and GDAL takes time that grows with the square of the
// number of scaled bands (a 400-byte file that declares 32,000 bands held
// each tile read for seconds): a raster with more bands is read unscaled.
const int kMaxScaledBands = 1024;

std::vector<std::string> scaleArguments(GDALDatasetH base)
{
    std::vector<std::string> args = {"-of", "VRT", "-ot", "Byte"};
    const int count = GDALGetRasterCount(base);
    if (count > kMaxScaledBands) {
        OE_WARN << "GDAL: a raster of " << count << " bands is shown without scaling its values (at most "
                << kMaxScaledBands << " bands are scaled)" << std::endl;
        return {};
    }
    const int alpha = alphaBandOf(base);
    bool anyNoData = false;
    for (int b = 1; b <= count; ++b) {
        GDALRasterBandH band = GDALGetRasterBand(base, b);
        int hasNoData = 0;
        GDALGetRasterNoDataValue(band, &hasNoData);
        anyNoData |= hasNoData != 0;
        double lo = 0.0, hi = 1.0;
        displayRange(band, b == alpha, lo, hi);
        args.push_back("-scale_" + std::to_string(b));
        for (double v : {lo, hi, hasNoData ? 1.0 : 0.0, 255.0})
            args.push_back(CPLSPrintf("%.17g", v));
    }
    if (anyNoData) {
        args.push_back("-a_nodata");
        args.push_back("0");
    }
    return args;
}

} // namespace

GDALDatasetH GDALTileSource::Raster::imageSource(Handle& h, RasterLevel& lv)
{
    if (!lv.viewsMade) {
        lv.viewsMade = true;
        QuietErrors quiet;
        if (palette)
            lv.expanded = translateToVrt(lv.ds, {"-of", "VRT", "-expand", "rgba"});
        // Warping or reading into the Byte tile would clamp 16-bit and
        // floating point values (a 16-bit RGB image shows white): the
        // bands are scaled by the range of the full-resolution raster.
        if (wide) {
            std::call_once(scaleOnce, [&] {
                RasterLevel* full = &lv;
                if (h.levels.count(-1) == 0 || h.levels[-1].get() != &lv)
                    full = level(h, -1);
                if (full)
                    scaleArgs = scaleArguments(full->expanded ? full->expanded : full->ds);
            });
            if (!scaleArgs.empty())
                lv.scaled = translateToVrt(lv.expanded ? lv.expanded : lv.ds, scaleArgs);
        }
    }
    if (lv.scaled)
        return lv.scaled;
    return lv.expanded ? lv.expanded : lv.ds;
}

GDALTileSource::GDALTileSource(const TileSourceOptions& options) : TileSource(options), _gdalOptions(options) {}

void GDALTileSource::setStretchesRows(bool value)
{
    s_stretchRows = value;
}

bool GDALTileSource::getStretchesRows()
{
    return s_stretchRows;
}

void GDALTileSource::setSumsCopies(bool value)
{
    s_sumCopies = value;
}

bool GDALTileSource::getSumsCopies()
{
    return s_sumCopies;
}

GDALTileSource::~GDALTileSource()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _rasters.clear();
}

std::vector<std::string> GDALTileSource::getSourceNames() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> out;
    for (const auto& r : _rasters)
        out.push_back(r->name);
    return out;
}

bool GDALTileSource::readsCoarseTilesAtFullResolution() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    for (const auto& r : _rasters)
        if (r->overviewFactors.empty())
            return true;
    return false;
}

Status GDALTileSource::initialize(const osgDB::Options* readOptions)
{
    DriverUtils::initGDAL();
    const GDALOptions& opt = _gdalOptions;

    // What to open: the connection text, or the file or folder of the url.
    std::vector<std::string> names;
    if (opt.connection().isSet() && !opt.connection()->empty() && !(opt.url().isSet() && !opt.url()->empty())) {
        names.push_back(opt.connection().get());
    } else {
        if (!opt.url().isSet() || opt.url()->empty())
            return Status(Status::ConfigurationError, "No \"url\" given");
        std::string path = opt.url()->full();
        if (opt.url()->context().empty()) {
            URIContext context(readOptions);
            if (!context.empty())
                path = context.getCanonicalPath(opt.url()->base());
        }
        std::error_code ec;
        if (!DriverUtils::isRemote(path) && std::filesystem::is_directory(path, ec)) {
            const std::vector<std::string> white = DriverUtils::splitExtensions(opt.extensions().get());
            const std::vector<std::string> black = DriverUtils::splitExtensions(opt.blackExtensions().get());
            names = DriverUtils::filesBelow(path, white, black);
            if (names.empty())
                return Status(Status::ResourceUnavailable, "No raster files in the folder \"" + path + "\"");
        } else if (DriverUtils::isSpecialFile(path)) {
            // A pipe or a device: opening it could wait for ever.
            return Status(Status::ResourceUnavailable, "\"" + path + "\" is not a raster file");
        } else {
            names.push_back(path);
        }
    }

    std::string firstError;
    std::vector<std::unique_ptr<Raster>> rasters;
    for (const std::string& name : names) {
        QuietErrors quiet;
        GDALDatasetH ds = GDALOpen(name.c_str(), GA_ReadOnly);
        if (!ds) {
            if (firstError.empty())
                firstError = "Cannot open \"" + name + "\" with GDAL";
            continue;
        }
        std::string openName = name;
        const int sub = opt.subDataSet().get();
        if (sub > 0) {
            const std::string key = "SUBDATASET_" + std::to_string(sub) + "_NAME";
            const char* subName = CSLFetchNameValue(GDALGetMetadata(ds, "SUBDATASETS"), key.c_str());
            if (subName)
                openName = subName;
            GDALDatasetH subDs = subName ? GDALOpen(subName, GA_ReadOnly) : nullptr;
            GDALClose(ds);
            ds = subDs;
            if (!ds) {
                if (firstError.empty())
                    firstError = "\"" + name + "\" has no subdataset " + std::to_string(sub);
                continue;
            }
        }
        auto raster = std::make_unique<Raster>();
        raster->name = name;
        raster->openName = openName;
        // The dataset opened here is the first handle of the pool.
        auto first = std::make_unique<Handle>();
        first->levels[-1] = std::make_unique<RasterLevel>();
        first->levels[-1]->ds = ds;
        raster->pool.push_back(std::move(first));
        if (GDALGetRasterCount(ds) < 1) {
            if (firstError.empty())
                firstError = "\"" + name + "\" has no raster band";
            continue;
        }
        const char* wkt = GDALGetProjectionRef(ds);
        double* gt = raster->gt;
        if (!wkt || !*wkt || GDALGetGeoTransform(ds, gt) != CE_None) {
            if (firstError.empty())
                firstError = "\"" + name + "\" has no spatial reference or no geotransform";
            continue;
        }
        raster->srs = SpatialReference::create(wkt);
        if (!raster->srs.valid()) {
            if (firstError.empty())
                firstError = "\"" + name + "\" has a spatial reference that cannot be read";
            continue;
        }
        raster->width = GDALGetRasterXSize(ds);
        raster->height = GDALGetRasterYSize(ds);
        const double w = raster->width, h = raster->height;
        double xs[4] = {gt[0], gt[0] + w * gt[1], gt[0] + h * gt[2], gt[0] + w * gt[1] + h * gt[2]};
        double ys[4] = {gt[3], gt[3] + w * gt[4], gt[3] + h * gt[5], gt[3] + w * gt[4] + h * gt[5]};
        raster->extent = GeoExtent(raster->srs.get(), *std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                                   *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4));
        // A geotransform without area (zero, tiny or not finite pixel sizes)
        // places the raster nowhere; warping from it sends the projection
        // library into an endless recursion.
        if (!raster->extent.isValid() || !std::isfinite(raster->extent.width()) ||
            !std::isfinite(raster->extent.height()) || !(raster->extent.width() > 0.0) ||
            !(raster->extent.height() > 0.0)) {
            if (firstError.empty())
                firstError = "\"" + name + "\" has a geotransform that covers no area";
            continue;
        }

        GDALRasterBandH band1 = GDALGetRasterBand(ds, 1);
        raster->palette =
            GDALGetRasterColorInterpretation(band1) == GCI_PaletteIndex && GDALGetRasterColorTable(band1) != nullptr;
        if (!raster->palette) {
            for (int b = 1; b <= GDALGetRasterCount(ds); ++b)
                raster->wide |= GDALGetRasterDataType(GDALGetRasterBand(ds, b)) != GDT_Byte;
        }
        for (int i = 0; i < GDALGetOverviewCount(band1); ++i) {
            GDALRasterBandH ovr = GDALGetOverview(band1, i);
            const int ow = ovr ? GDALGetRasterBandXSize(ovr) : 0;
            raster->overviewFactors.push_back(ow > 0 ? w / ow : 1.0);
        }
        rasters.push_back(std::move(raster));
    }
    if (rasters.empty())
        return Status(Status::ResourceUnavailable, firstError.empty() ? "Nothing to open" : firstError);

    // The profile: the options', else one that suits the data.
    const SpatialReference* srs = rasters.front()->srs.get();
    osg::ref_ptr<const Profile> profile;
    if (opt.profile().isSet()) {
        profile = Profile::create(opt.profile().get());
        if (!profile.valid())
            return Status(Status::ConfigurationError, "The \"profile\" option names no usable profile");
    } else if (srs->isGeographic()) {
        profile = Registry::instance()->getGlobalGeodeticProfile();
    } else if (srs->isSphericalMercator()) {
        profile = Registry::instance()->getSphericalMercatorProfile();
    } else {
        GeoExtent all = rasters.front()->extent;
        for (const auto& r : rasters)
            all.expandToInclude(r->extent.transform(srs));
        profile = Profile::create(srs, all.xMin(), all.yMin(), all.xMax(), all.yMax());
        if (!profile.valid())
            return Status(Status::ConfigurationError, "No profile fits the raster's extent");
    }
    setProfile(profile.get());

    // The data extents end at "max_data_level_override" when it is set.
    // The resolution level is that of the finest raster: where tiles have
    // as many pixels as the raster over their extent.
    getDataExtents().clear();
    const int tileSize = std::max(1, getPixelsPerTile());
    unsigned resolutionLevel = 0;
    for (const auto& r : rasters) {
        GeoExtent e = profile->clampAndTransformExtent(r->extent);
        if (!e.isValid())
            continue;
        if (opt.maxDataLevelOverride().isSet() && opt.maxDataLevelOverride().get() > 0)
            getDataExtents().push_back(DataExtent(e, 0u, opt.maxDataLevelOverride().get()));
        else
            getDataExtents().push_back(DataExtent(e, 0u));
        const GeoExtent inProfile = r->extentIn(profile->getSRS());
        double res = 0.0;
        if (inProfile.isValid() && inProfile.width() > 0.0 && inProfile.height() > 0.0)
            res = std::min(inProfile.width() / r->width, inProfile.height() / r->height);
        if (res > 0.0 && std::isfinite(res))
            resolutionLevel =
                std::max(resolutionLevel, profile->getLevelOfDetailForHorizResolution(res * 1.0001, tileSize));
    }
    if (opt.maxDataLevelOverride().isSet() && opt.maxDataLevelOverride().get() > 0)
        resolutionLevel = opt.maxDataLevelOverride().get();
    setResolutionLevel(resolutionLevel);

    std::lock_guard<std::mutex> lock(_mutex);
    _rasters = std::move(rasters);
    return Status::OK();
}

namespace {

// Where a tile's pixels lie: the tile's extent cut into size x size pixels,
// or, for heights, size x size posts with pixel centres on the edges.
struct TileGrid
{
    double x0 = 0, y0 = 0; // west and north edge of the first pixel
    double px = 1, py = 1; // pixel size
    int size = 0;

    TileGrid(const GeoExtent& extent, int n, bool posts) : size(n)
    {
        if (posts) {
            px = extent.width() / (n - 1);
            py = extent.height() / (n - 1);
            x0 = extent.west() - px / 2;
            y0 = extent.north() + py / 2;
        } else {
            px = extent.width() / n;
            py = extent.height() / n;
            x0 = extent.west();
            y0 = extent.north();
        }
    }

    void geoTransform(double gt[6]) const
    {
        gt[0] = x0;
        gt[1] = px;
        gt[2] = 0.0;
        gt[3] = y0;
        gt[4] = 0.0;
        gt[5] = -py;
    }
};

// The pixels of a tile that a raster in the tile's own reference covers
// (those whose centres lie on it: columns c0..c1-1, rows r0..r1-1), and the
// raster window they come from, in fractional pixels of the raster.
struct Window
{
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    double x = 0, y = 0, w = 0, h = 0;
};

bool directWindow(const double gt[6], int width, int height, const TileGrid& g, Window& out)
{
    const double west = gt[0], east = gt[0] + width * gt[1];
    const double north = gt[3], south = gt[3] + height * gt[5];
    // Tile pixel indices, kept within 0..size before they become integers:
    // a raster with absurd coordinates gives positions far out of range, or
    // no number at all.
    const auto index = [&](double v) {
        return std::isnan(v) ? 0 : static_cast<int>(std::min(std::max(v, 0.0), double(g.size)));
    };
    out.c0 = index(std::ceil((west - g.x0) / g.px - 0.5 - 1e-9));
    out.c1 = index(std::floor((east - g.x0) / g.px - 0.5 + 1e-9) + 1);
    out.r0 = index(std::ceil((g.y0 - north) / g.py - 0.5 - 1e-9));
    out.r1 = index(std::floor((g.y0 - south) / g.py - 0.5 + 1e-9) + 1);
    if (out.c0 >= out.c1 || out.r0 >= out.r1)
        return false;
    double x = (g.x0 + out.c0 * g.px - gt[0]) / gt[1];
    double y = (gt[3] - (g.y0 - out.r0 * g.py)) / -gt[5];
    double x1 = x + (out.c1 - out.c0) * g.px / gt[1];
    double y1 = y + (out.r1 - out.r0) * g.py / -gt[5];
    x = std::max(0.0, x);
    y = std::max(0.0, y);
    x1 = std::min<double>(width, x1);
    y1 = std::min<double>(height, y1);
    // Whole pixels stay whole despite rounding.
    auto snap = [](double v) { return std::fabs(v - std::round(v)) < 1e-6 ? std::round(v) : v; };
    out.x = snap(x);
    out.y = snap(y);
    out.w = snap(x1) - out.x;
    out.h = snap(y1) - out.y;
    return out.w > 0.0 && out.h > 0.0;
}

GDALRIOResampleAlg readAlg(GDALOptions::Interpolation interp)
{
    switch (interp) {
    case GDALOptions::INTERP_NEAREST:
        return GRIORA_NearestNeighbour;
    case GDALOptions::INTERP_BILINEAR:
        return GRIORA_Bilinear;
    default:
        return GRIORA_Average;
    }
}

// The integer window GDAL wants around a fractional one, and the extra
// arguments that carry the fractional one and the resampling.
struct ReadArgs
{
    int x, y, w, h;
    GDALRasterIOExtraArg extra;

    ReadArgs(const Window& win, int width, int height, GDALRIOResampleAlg alg)
    {
        x = std::clamp(static_cast<int>(std::floor(win.x)), 0, width - 1);
        y = std::clamp(static_cast<int>(std::floor(win.y)), 0, height - 1);
        w = std::clamp(static_cast<int>(std::ceil(win.x + win.w)) - x, 1, width - x);
        h = std::clamp(static_cast<int>(std::ceil(win.y + win.h)) - y, 1, height - y);
        INIT_RASTERIO_EXTRA_ARG(extra);
        extra.eResampleAlg = alg;
        extra.bFloatingPointWindowValidity = TRUE;
        extra.dfXOff = win.x;
        extra.dfYOff = win.y;
        extra.dfXSize = win.w;
        extra.dfYSize = win.h;
    }
};

// The colour and alpha bands of an image source, as the tile uses them.
struct ImageBands
{
    std::vector<int> color; // 1 (grey) or 3 bands
    int alpha = 0;
    bool hasNoData = false;
    double noData = 0.0;

    explicit ImageBands(GDALDatasetH src)
    {
        const int count = GDALGetRasterCount(src);
        for (int b = 1; b <= count; ++b) {
            GDALColorInterp ci = GDALGetRasterColorInterpretation(GDALGetRasterBand(src, b));
            if (ci == GCI_AlphaBand && alpha == 0)
                alpha = b;
            else if (color.size() < 3)
                color.push_back(b);
        }
        if (count == 4 && alpha == 0) {
            alpha = 4;
            color = {1, 2, 3};
        }
        if (color.size() == 2)
            color.resize(1);
        if (color.empty()) {
            // A lone alpha band carries the only values there are: show them as grey.
            color.push_back(alpha);
            alpha = 0;
        }
        int has = 0;
        noData = GDALGetRasterNoDataValue(GDALGetRasterBand(src, color[0]), &has);
        hasNoData = has != 0 && alpha == 0;
        // A no-data value that no byte can hold hits no pixel (and is not
        // converted to a byte at all).
        noDataHits = hasNoData && noData >= 0.0 && noData <= 255.0 && noData == std::floor(noData);
        noDataByte = noDataHits ? static_cast<unsigned char>(noData) : 0;
    }

    // The bands read, in the order of bandMap(): colour, then alpha.
    std::vector<int> bandMap() const
    {
        std::vector<int> map = color;
        if (alpha > 0)
            map.push_back(alpha);
        return map;
    }

    // Pixels of the bands of bandMap() (grey, grey and alpha, RGB or RGBA)
    // spread into RGBA; no data is transparent where every colour band
    // holds it.
    void toRgba(const unsigned char* in, int n, int count, unsigned char* p) const
    {
        if (n == 3) {
            for (int c = 0; c < count; ++c, in += 3, p += 4) {
                p[0] = in[0];
                p[1] = in[1];
                p[2] = in[2];
                p[3] = noDataHits && in[0] == noDataByte && in[1] == noDataByte && in[2] == noDataByte ? 0 : 255;
            }
        } else if (n == 4) {
            std::memcpy(p, in, static_cast<size_t>(count) * 4);
        } else {
            for (int c = 0; c < count; ++c, in += n, p += 4) {
                p[0] = p[1] = p[2] = in[0];
                p[3] = n == 2 ? in[1] : (noDataHits && in[0] == noDataByte ? 0 : 255);
            }
        }
    }

    bool noDataHits = false;
    unsigned char noDataByte = 0;
};

bool warpInto(GDALDatasetH src, void* transformer, GDALDatasetH dst, const std::vector<int>& srcBands,
              const std::vector<int>& dstBands, int srcAlpha, int dstAlpha, bool hasNoData, double noData,
              bool setDstNoData, double dstNoData, GDALResampleAlg alg)
{
    GDALWarpOptions* wo = GDALCreateWarpOptions();
    wo->hSrcDS = src;
    wo->hDstDS = dst;
    wo->eResampleAlg = alg;
    wo->nBandCount = static_cast<int>(srcBands.size());
    wo->panSrcBands = static_cast<int*>(CPLMalloc(sizeof(int) * srcBands.size()));
    wo->panDstBands = static_cast<int*>(CPLMalloc(sizeof(int) * dstBands.size()));
    for (size_t i = 0; i < srcBands.size(); ++i) {
        wo->panSrcBands[i] = srcBands[i];
        wo->panDstBands[i] = dstBands[i];
    }
    wo->nSrcAlphaBand = srcAlpha;
    wo->nDstAlphaBand = dstAlpha;
    if (hasNoData) {
        wo->padfSrcNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double) * srcBands.size()));
        for (size_t i = 0; i < srcBands.size(); ++i)
            wo->padfSrcNoDataReal[i] = noData;
        // A pixel is no data when all its bands are, not when one is.
        wo->papszWarpOptions = CSLSetNameValue(wo->papszWarpOptions, "UNIFIED_SRC_NODATA", "YES");
    }
    if (setDstNoData) {
        wo->padfDstNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double) * dstBands.size()));
        for (size_t i = 0; i < dstBands.size(); ++i)
            wo->padfDstNoDataReal[i] = dstNoData;
    }
    wo->pfnTransformer = GDALApproxTransform;
    wo->pTransformerArg = transformer;
    bool ok = false;
    GDALWarpOperationH op = GDALCreateWarpOperation(wo);
    if (op) {
        ok = GDALChunkAndWarpImage(op, 0, 0, GDALGetRasterXSize(dst), GDALGetRasterYSize(dst)) == CE_None;
        GDALDestroyWarpOperation(op);
    }
    wo->pTransformerArg = nullptr;
    GDALDestroyWarpOptions(wo);
    return ok;
}

// A memory dataset over a tile grid.
GDALDatasetH createTarget(const TileGrid& g, const SpatialReference* srs, int bands, GDALDataType type)
{
    GDALDriverH mem = GDALGetDriverByName("MEM");
    if (!mem)
        return nullptr;
    GDALDatasetH ds = GDALCreate(mem, "", g.size, g.size, bands, type, nullptr);
    if (!ds)
        return nullptr;
    double gt[6];
    g.geoTransform(gt);
    GDALSetGeoTransform(ds, gt);
    GDALSetProjection(ds, wktOf(srs).c_str());
    return ds;
}

// Raster pixels around a window, read at full resolution or (step > 1)
// resampled to about one pixel per step x step raster pixels, and sampled
// at fractional raster pixel positions (pixel centres at half steps).
struct PixelBlock
{
    int x0 = 0, y0 = 0, w = 0, h = 0; // the raster window read
    int bw = 0, bh = 0;               // the pixels it was read into
    double rx = 1, ry = 1;            // raster pixels per pixel read
    std::vector<float> values;
    bool hasNoData = false;
    float noData = 0.0f;

    bool read(GDALRasterBandH band, const Window& win, int width, int height, int step, GDALRIOResampleAlg alg,
              bool withNoData, float nd)
    {
        x0 = std::max(0, static_cast<int>(std::floor(win.x)) - step);
        y0 = std::max(0, static_cast<int>(std::floor(win.y)) - step);
        w = std::min(width, static_cast<int>(std::ceil(win.x + win.w)) + step) - x0;
        h = std::min(height, static_cast<int>(std::ceil(win.y + win.h)) + step) - y0;
        if (w <= 0 || h <= 0)
            return false;
        bw = std::max(1, static_cast<int>(std::lround(double(w) / step)));
        bh = std::max(1, static_cast<int>(std::lround(double(h) / step)));
        rx = double(w) / bw;
        ry = double(h) / bh;
        hasNoData = withNoData;
        noData = nd;
        values.resize(static_cast<size_t>(bw) * bh);
        GDALRasterIOExtraArg extra;
        INIT_RASTERIO_EXTRA_ARG(extra);
        extra.eResampleAlg = alg;
        return GDALRasterIOEx(band, GF_Read, x0, y0, w, h, values.data(), bw, bh, GDT_Float32, 0, 0, &extra) == CE_None;
    }

    bool valid(float v) const { return !std::isnan(v) && !(hasNoData && v == noData); }

    // The value at (sx, sy) in raster pixels: the pixel there, or the
    // bilinear blend of the valid pixel centres around it.
    bool sample(double sx, double sy, bool bilinear, float& out) const
    {
        const double u = (sx - x0) / rx, v = (sy - y0) / ry;
        if (!bilinear) {
            const int c = std::clamp(static_cast<int>(std::floor(u)), 0, bw - 1);
            const int r = std::clamp(static_cast<int>(std::floor(v)), 0, bh - 1);
            const float value = values[static_cast<size_t>(r) * bw + c];
            if (!valid(value))
                return false;
            out = value;
            return true;
        }
        const double fx = std::clamp(u - 0.5, 0.0, bw - 1.0), fy = std::clamp(v - 0.5, 0.0, bh - 1.0);
        const int c0 = std::min(static_cast<int>(fx), bw - 1), r0 = std::min(static_cast<int>(fy), bh - 1);
        const int c1 = std::min(c0 + 1, bw - 1), r1 = std::min(r0 + 1, bh - 1);
        const double dx = fx - c0, dy = fy - r0;
        const int cs[4] = {c0, c1, c0, c1}, rs[4] = {r0, r0, r1, r1};
        const double ws[4] = {(1 - dx) * (1 - dy), dx * (1 - dy), (1 - dx) * dy, dx * dy};
        double sum = 0.0, weight = 0.0;
        for (int k = 0; k < 4; ++k) {
            const float value = values[static_cast<size_t>(rs[k]) * bw + cs[k]];
            if (ws[k] > 0.0 && valid(value)) {
                sum += value * ws[k];
                weight += ws[k];
            }
        }
        if (!(weight > 0.0))
            return false;
        out = static_cast<float>(sum / weight);
        return true;
    }
};

// Lays RGBA pixels over others by their alpha.
void composite(const unsigned char* src, unsigned char* dst, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i, src += 4, dst += 4) {
        const unsigned a = src[3];
        if (a == 0)
            continue;
        if (a == 255 || dst[3] == 0) {
            std::copy(src, src + 4, dst);
            continue;
        }
        for (int k = 0; k < 3; ++k)
            dst[k] = static_cast<unsigned char>((src[k] * a + dst[k] * (255 - a) + 127) / 255);
        dst[3] = static_cast<unsigned char>(a + (dst[3] * (255 - a) + 127) / 255);
    }
}

// A tile whose columns map linearly onto the raster's columns and whose
// rows each map onto a band of the raster's rows (see
// Raster::stretchesRowsInto): only the rows' positions are projected. The
// raster's window is read once at the tile's width and the level's own rows
// (GDAL resamples along the rows with the interpolation asked for); each
// tile row is then made from the rows under it: the one under its centre
// (nearest), the two around its centre where the tile magnifies
// (bilinear), else their mean weighted by how much of the tile row each
// covers (alpha weighted). The tile (RGBA, rows from the south) holds the
// pixels the raster covers, clear elsewhere; `read` says whether it covers
// any. False when the tile cannot be read so (the caller warps it).
bool stretchRows(GDALDatasetH src, const SpatialReference* rasterSrs, const TileGrid& grid,
                 const SpatialReference* tileSrs, GDALOptions::Interpolation interp, unsigned char* tile,
                 std::vector<unsigned char>& pixels, bool& read)
{
    read = false;
    double gt[6];
    if (GDALGetGeoTransform(src, gt) != CE_None || !(gt[1] > 0.0) || !(gt[5] < 0.0))
        return false;
    const int width = GDALGetRasterXSize(src), height = GDALGetRasterYSize(src);
    const int size = grid.size;
    // Geographic tiles reach the poles, where Mercator has no value.
    const auto clampY = [&](double y) { return tileSrs->isGeographic() ? std::clamp(y, -89.9999, 89.9999) : y; };
    // The tile's west and east edges, then each row's edges and centre, at
    // the tile's middle column.
    const double xMid = grid.x0 + grid.px * size / 2;
    const double yMid = clampY(grid.y0 - grid.py * size / 2);
    std::vector<osg::Vec3d> points;
    points.reserve(2 * size + 3);
    points.emplace_back(grid.x0, yMid, 0.0);
    points.emplace_back(grid.x0 + grid.px * size, yMid, 0.0);
    for (int v = 0; v <= 2 * size; ++v)
        points.emplace_back(xMid, clampY(grid.y0 - grid.py * v / 2), 0.0);
    if (!tileSrs->transform(points, rasterSrs))
        return false;
    for (const osg::Vec3d& p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    // Raster column under tile column coordinate u: a + b u.
    const double a = (points[0].x() - gt[0]) / gt[1];
    const double b = ((points[1].x() - gt[0]) / gt[1] - a) / size;
    if (!(b > 0.0))
        return false;
    // Raster row under half-row step v of the tile (even: edges, odd: centres).
    const auto rowAt = [&](int v) { return (gt[3] - points[2 + v].y()) / -gt[5]; };

    std::memset(tile, 0, static_cast<size_t>(size) * size * 4);
    const auto index = [&](double v) {
        return std::isnan(v) ? 0 : static_cast<int>(std::min(std::max(v, 0.0), double(size)));
    };
    // Tile columns and rows whose centres lie on the raster.
    const int c0 = index(std::ceil(-a / b - 0.5 - 1e-9));
    const int c1 = index(std::floor((width - a) / b - 0.5 + 1e-9) + 1);
    int j0 = 0;
    while (j0 < size && !(rowAt(2 * j0 + 1) >= 0.0))
        ++j0;
    int j1 = j0;
    while (j1 < size && rowAt(2 * j1 + 1) < height)
        ++j1;
    if (c0 >= c1 || j0 >= j1)
        return true;

    // The rows under the tile rows, with one more on either side for the
    // bilinear neighbours; at most four read a tile row (a coarse tile of a
    // raster without overviews): GDAL then resamples the rows too.
    const int r0 = std::max(0, static_cast<int>(std::floor(std::min(rowAt(2 * j0), rowAt(2 * j0 + 1) - 1.0))));
    const int r1 = std::min(height, static_cast<int>(std::ceil(std::max(rowAt(2 * j1), rowAt(2 * j1 - 1) + 1.0))));
    if (r1 <= r0)
        return true;
    const int bw = c1 - c0;
    const int rows = std::min(r1 - r0, 4 * size);
    const double rowScale = double(r1 - r0) / rows; // raster rows per row read
    const ImageBands bands(src);
    std::vector<int> map = bands.bandMap();
    const int n = static_cast<int>(map.size());
    pixels.resize(static_cast<size_t>(bw) * rows * n);
    // The columns in up to three windows: those wholly on the raster, and a
    // column at either end whose centre lies on it but not its outer edge
    // (read from the raster's edge), so no column is shifted.
    auto snap = [](double v) { return std::fabs(v - std::round(v)) < 1e-6 ? std::round(v) : v; };
    const int inner0 = std::clamp(static_cast<int>(std::ceil(-a / b - 1e-9)), c0, c1);
    const int inner1 = std::clamp(static_cast<int>(std::floor((width - a) / b + 1e-9)), inner0, c1);
    const int cuts[4] = {c0, inner0, inner1, c1};
    for (int part = 0; part < 3; ++part) {
        const int from = cuts[part], to = cuts[part + 1];
        if (from >= to)
            continue;
        Window win;
        win.x = snap(std::clamp(a + b * from, 0.0, double(width)));
        win.w = snap(std::clamp(a + b * to, 0.0, double(width))) - win.x;
        win.y = r0;
        win.h = r1 - r0;
        if (!(win.w > 0.0))
            continue;
        ReadArgs args(win, width, height, readAlg(interp));
        if (GDALDatasetRasterIOEx(src, GF_Read, args.x, args.y, args.w, args.h,
                                  pixels.data() + static_cast<size_t>(from - c0) * n, to - from, rows, GDT_Byte, n,
                                  map.data(), n, static_cast<GSpacing>(n) * bw, 1, &args.extra) != CE_None)
            return true;
    }
    thread_local std::vector<unsigned char> rgba;
    rgba.resize(static_cast<size_t>(bw) * rows * 4);
    for (int k = 0; k < rows; ++k)
        bands.toRgba(pixels.data() + static_cast<size_t>(k) * bw * n, n, bw,
                     rgba.data() + static_cast<size_t>(k) * bw * 4);
    const auto rowRead = [&](int k) { return rgba.data() + static_cast<size_t>(std::clamp(k, 0, rows - 1)) * bw * 4; };
    // Coverage from an alpha band is averaged; no data leaves a pixel clear
    // only where none of the rows under it has data.
    const bool alphaBand = n == 2 || n == 4;

    const double reach = std::max(1.0, (rowAt(2 * j1) - rowAt(2 * j0)) / rowScale / (j1 - j0));
    std::vector<std::pair<int, double>> weights;
    std::vector<float> sum(static_cast<size_t>(bw) * 4);
    for (int j = j0; j < j1; ++j) {
        unsigned char* out = tile + (static_cast<size_t>(size - 1 - j) * size + c0) * 4;
        const double top = (rowAt(2 * j) - r0) / rowScale, bottom = (rowAt(2 * j + 2) - r0) / rowScale;
        const double centre = (rowAt(2 * j + 1) - r0) / rowScale;
        weights.clear();
        if (interp == GDALOptions::INTERP_NEAREST || !(bottom > top)) {
            std::memcpy(out, rowRead(static_cast<int>(std::floor(centre))), static_cast<size_t>(bw) * 4);
            continue;
        }
        if (interp == GDALOptions::INTERP_BILINEAR) {
            // A tent over the rows around the centre, widened where the
            // tile shrinks the raster: by the tile's mean row height, as
            // GDAL's warper widens it for a whole tile.
            for (int k = static_cast<int>(std::floor(centre - reach)); k <= static_cast<int>(centre + reach); ++k) {
                const double w = 1.0 - std::fabs(k + 0.5 - centre) / reach;
                if (w > 0.0)
                    weights.emplace_back(k, w);
            }
        } else {
            const double lo = std::max(0.0, top), hi = std::min<double>(rows, bottom);
            for (int k = static_cast<int>(std::floor(lo)); k < hi; ++k) {
                const double w = std::min<double>(hi, k + 1) - std::max<double>(lo, k);
                if (w > 0.0)
                    weights.emplace_back(k, w);
            }
            if (weights.empty())
                weights.emplace_back(static_cast<int>(std::floor(centre)), 1.0);
        }
        if (weights.size() == 1) {
            std::memcpy(out, rowRead(weights.front().first), static_cast<size_t>(bw) * 4);
            continue;
        }
        std::fill(sum.begin(), sum.end(), 0.0f);
        float total = 0.0f;
        for (const auto& [k, w] : weights) {
            const unsigned char* in = rowRead(k);
            const float wf = static_cast<float>(w);
            total += wf;
            float* px = sum.data();
            for (int c = 0; c < bw; ++c, in += 4, px += 4) {
                const float wa = wf * in[3];
                px[0] += wa * in[0];
                px[1] += wa * in[1];
                px[2] += wa * in[2];
                px[3] += wa;
            }
        }
        // Rounded to the nearest byte (the sums are never negative).
        const auto toByte = [](float v) { return static_cast<unsigned char>(std::min(255.0f, v + 0.5f)); };
        const float* px = sum.data();
        for (int c = 0; c < bw; ++c, out += 4, px += 4) {
            if (!(px[3] > 0.0f))
                continue;
            const float inv = 1.0f / px[3];
            out[0] = toByte(px[0] * inv);
            out[1] = toByte(px[1] * inv);
            out[2] = toByte(px[2] * inv);
            out[3] = alphaBand ? toByte(px[3] / total) : 255;
        }
    }
    read = true;
    return true;
}

} // namespace

namespace {

// The quarter-resolution copies in use, by what they were made from (the
// file as it was then, the interpolation, how and from which bands): the
// globe's and the 2D map's layers over one file read it once.
std::mutex s_copiesMutex;
std::map<std::string, std::weak_ptr<const std::vector<unsigned char>>> s_copies;

// The key of a copy; empty where the source cannot be told apart from a
// changed one (no file to stat).
std::string copyKey(const std::string& openName, GDALOptions::Interpolation interp, bool summed,
                    const std::vector<int>& map)
{
    // A local file only, told by its size and its time of change to the
    // nanosecond (a file written anew is another copy).
    if (openName.rfind("/vsi", 0) == 0 || DriverUtils::isRemote(openName))
        return std::string();
    std::error_code ec;
    const std::filesystem::path path(openName);
    if (!std::filesystem::is_regular_file(path, ec))
        return std::string();
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::string();
    const auto changed = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::string();
    std::string key = std::filesystem::absolute(path, ec).string() + '\n' +
                      std::to_string(static_cast<long long>(changed.time_since_epoch().count())) + ' ' +
                      std::to_string(static_cast<unsigned long long>(size)) + ' ' + std::to_string(int(interp)) +
                      (summed ? " summed" : " resampled");
    for (int b : map)
        key += ' ' + std::to_string(b);
    return key;
}

} // namespace

bool GDALTileSource::Raster::makeCopy(Handle& h, GDALOptions::Interpolation interp)
{
    std::call_once(copyOnce, [&] {
        RasterLevel* full = level(h, -1);
        if (!full)
            return;
        QuietErrors quiet;
        GDALDatasetH src = imageSource(h, *full);
        const ImageBands bands(src);
        std::vector<int> map = bands.bandMap();
        const int n = static_cast<int>(map.size());
        const int w = std::max(1, static_cast<int>(std::lround(width / kCopyFactor)));
        const int hh = std::max(1, static_cast<int>(std::lround(height / kCopyFactor)));
        const bool summed = sumsCopy(src, map, interp, w, hh);
        const std::string key = copyKey(openName, interp, summed, map);
        std::shared_ptr<const std::vector<unsigned char>> shared;
        if (!key.empty()) {
            std::lock_guard<std::mutex> lock(s_copiesMutex);
            auto it = s_copies.find(key);
            if (it != s_copies.end())
                shared = it->second.lock();
        }
        if (!shared || shared->size() != static_cast<size_t>(w) * hh * n) {
            auto pixels = std::make_shared<std::vector<unsigned char>>(static_cast<size_t>(w) * hh * n);
            bool read;
            if (summed) {
                read = sumCopy(src, map, w, hh, *pixels);
            } else {
                GDALRasterIOExtraArg extra;
                INIT_RASTERIO_EXTRA_ARG(extra);
                extra.eResampleAlg = readAlg(interp);
                read = GDALDatasetRasterIOEx(src, GF_Read, 0, 0, width, height, pixels->data(), w, hh, GDT_Byte, n,
                                             map.data(), n, static_cast<GSpacing>(n) * w, 1, &extra) == CE_None;
            }
            // The blocks of the whole raster read for the copy are let go (a
            // few megabytes a raster): finer tiles read their few again.
            GDALFlushCache(src);
            if (!read)
                return;
            shared = pixels;
            if (!key.empty()) {
                std::lock_guard<std::mutex> lock(s_copiesMutex);
                for (auto it = s_copies.begin(); it != s_copies.end();)
                    it = it->second.expired() ? s_copies.erase(it) : std::next(it);
                s_copies[key] = shared;
            }
        }
        copyInterp.clear();
        if (n <= 2)
            copyInterp.push_back(GCI_GrayIndex);
        else
            copyInterp.insert(copyInterp.end(), {GCI_RedBand, GCI_GreenBand, GCI_BlueBand});
        if (n == 2 || n == 4)
            copyInterp.push_back(GCI_AlphaBand);
        copyHasNoData = bands.noDataHits;
        copyNoData = bands.noDataByte;
        std::copy(gt, gt + 6, copyGt);
        copyGt[1] = gt[1] * width / w;
        copyGt[5] = gt[5] * height / hh;
        copyWidth = w;
        copyHeight = hh;
        copyPixels = shared;
        copyMade = true;
    });
    return copyMade;
}

bool GDALTileSource::Raster::sumsCopy(GDALDatasetH src, const std::vector<int>& map, GDALOptions::Interpolation interp,
                                      int w, int h) const
{
    if (!s_sumCopies || interp != GDALOptions::INTERP_AVERAGE || palette || wide || width != 4 * w || height != 4 * h)
        return false;
    for (int b : map) {
        GDALRasterBandH band = GDALGetRasterBand(src, b);
        if (!band || GDALGetRasterDataType(band) != GDT_Byte || GDALGetMaskFlags(band) != GMF_ALL_VALID)
            return false;
    }
    return true;
}

namespace {

// Adds a row of pixels of N bands, four at a time, to the sums of a row of
// the quarter copy.
template <int N>
void addRow(const unsigned char* in, int w, unsigned* sums)
{
    for (int x = 0; x < w; ++x, in += 4 * N, sums += N)
        for (int c = 0; c < N; ++c)
            sums[c] += in[c] + in[N + c] + in[2 * N + c] + in[3 * N + c];
}

} // namespace

bool GDALTileSource::Raster::sumCopy(GDALDatasetH src, const std::vector<int>& map, int w, int h,
                                     std::vector<unsigned char>& out) const
{
    // Strips of the raster, each output pixel the rounded mean of its 4 x 4
    // pixels, as GDAL's average gives them.
    const int n = static_cast<int>(map.size());
    if (n < 1 || n > 4)
        return false;
    void (*add)(const unsigned char*, int, unsigned*) = n == 1   ? addRow<1>
                                                        : n == 2 ? addRow<2>
                                                        : n == 3 ? addRow<3>
                                                                 : addRow<4>;
    const size_t rowBytes = static_cast<size_t>(width) * n;
    const int strip = 64; // rows of the copy read at once
    std::vector<unsigned char> rows(static_cast<size_t>(4 * strip) * rowBytes);
    std::vector<unsigned> sums(static_cast<size_t>(w) * n);
    std::vector<int> bands = map;
    for (int y0 = 0; y0 < h; y0 += strip) {
        const int rowsOut = std::min(strip, h - y0);
        if (GDALDatasetRasterIO(src, GF_Read, 0, 4 * y0, width, 4 * rowsOut, rows.data(), width, 4 * rowsOut, GDT_Byte,
                                n, bands.data(), n, static_cast<GSpacing>(rowBytes), 1) != CE_None)
            return false;
        for (int y = 0; y < rowsOut; ++y) {
            std::fill(sums.begin(), sums.end(), 0u);
            for (int r = 0; r < 4; ++r)
                add(rows.data() + static_cast<size_t>(4 * y + r) * rowBytes, w, sums.data());
            unsigned char* dst = out.data() + static_cast<size_t>(y0 + y) * w * n;
            for (size_t i = 0; i < sums.size(); ++i)
                dst[i] = static_cast<unsigned char>((sums[i] + 8) / 16);
        }
    }
    return true;
}

GDALDatasetH GDALTileSource::Raster::copyDataset() const
{
    GDALDriverH mem = GDALGetDriverByName("MEM");
    GDALDatasetH ds = mem ? GDALCreate(mem, "", copyWidth, copyHeight, 0, GDT_Byte, nullptr) : nullptr;
    if (!ds)
        return nullptr;
    const int n = static_cast<int>(copyInterp.size());
    for (int b = 0; b < n; ++b) {
        char pointer[64];
        const int len = CPLPrintPointer(pointer, const_cast<unsigned char*>(copyPixels->data()) + b, sizeof(pointer));
        pointer[std::min<int>(len, sizeof(pointer) - 1)] = '\0';
        char** options = CSLSetNameValue(nullptr, "DATAPOINTER", pointer);
        options = CSLSetNameValue(options, "PIXELOFFSET", std::to_string(n).c_str());
        options = CSLSetNameValue(options, "LINEOFFSET", std::to_string(static_cast<long long>(n) * copyWidth).c_str());
        const CPLErr err = GDALAddBand(ds, GDT_Byte, options);
        CSLDestroy(options);
        if (err != CE_None) {
            GDALClose(ds);
            return nullptr;
        }
        GDALRasterBandH band = GDALGetRasterBand(ds, b + 1);
        GDALSetRasterColorInterpretation(band, copyInterp[b]);
        if (copyHasNoData && copyInterp[b] != GCI_AlphaBand)
            GDALSetRasterNoDataValue(band, copyNoData);
    }
    GDALSetGeoTransform(ds, const_cast<double*>(copyGt));
    GDALSetProjection(ds, wktOf(srs.get()).c_str());
    return ds;
}

osg::Image* GDALTileSource::createImage(const TileKey& key, ProgressCallback* progress)
{
    if (!key.valid() || (progress && progress->isCanceled()))
        return nullptr;
    const int size = getPixelsPerTile();
    if (size < 1)
        return nullptr;
    const GeoExtent& extent = key.getExtent();
    const SpatialReference* tileSrs = extent.getSRS();
    const TileGrid grid(extent, size, false);
    const GDALOptions::Interpolation interp = _gdalOptions.interpolation().get();

    // The tile and one raster's pixels of it, RGBA with rows from the south
    // as the image keeps them (row r from the north at size - 1 - r).
    const size_t bytes = static_cast<size_t>(size) * size * 4;
    std::unique_ptr<unsigned char[]> out, layer;
    auto rowOf = [&](unsigned char* buffer, int row) {
        return buffer + static_cast<size_t>(size - 1 - row) * size * 4;
    };
    // Read buffer kept by each thread: a fresh one per tile costs page
    // faults that threads serialise on.
    thread_local std::vector<unsigned char> pixels;
    bool any = false;
    for (const auto& r : _rasters) {
        if (progress && progress->isCanceled())
            return nullptr;
        if (!extent.intersects(r->extentIn(tileSrs), false) &&
            !r->extent.intersects(extent.transform(r->srs.get()), false))
            continue;
        QuietErrors quiet;
        Lease lease(*r);
        bool read = false;
        if (!layer)
            layer.reset(new unsigned char[bytes]);
        if (r->readsDirectly(tileSrs)) {
            // Straight from the raster; GDAL reads the overview that suits
            // (or, without overviews, from the coarse copy when it serves).
            const bool copy =
                r->copyServes(std::min(grid.px / r->gt[1], grid.py / -r->gt[5])) && r->makeCopy(*lease.handle, interp);
            const double* rgt = copy ? r->copyGt : r->gt;
            const int rw = copy ? r->copyWidth : r->width, rh = copy ? r->copyHeight : r->height;
            Window win;
            RasterLevel* lv = directWindow(rgt, rw, rh, grid, win)
                                  ? r->level(*lease.handle, copy ? Raster::kCopyLevel : -1)
                                  : nullptr;
            if (lv) {
                // Pixels the raster does not cover stay transparent.
                if (win.c0 > 0 || win.r0 > 0 || win.c1 < size || win.r1 < size)
                    std::memset(layer.get(), 0, bytes);
                GDALDatasetH src = r->imageSource(*lease.handle, *lv);
                const ImageBands bands(src);
                ReadArgs args(win, rw, rh, readAlg(interp));
                const int bw = win.c1 - win.c0, bh = win.r1 - win.r0;
                std::vector<int> map = bands.bandMap();
                // The bands pixel by pixel as the file mostly keeps them
                // (GDAL copies fastest so), then spread into RGBA.
                const int n = static_cast<int>(map.size());
                pixels.resize(static_cast<size_t>(bw) * bh * n);
                read =
                    GDALDatasetRasterIOEx(src, GF_Read, args.x, args.y, args.w, args.h, pixels.data(), bw, bh, GDT_Byte,
                                          n, map.data(), n, static_cast<GSpacing>(n) * bw, 1, &args.extra) == CE_None;
                for (int row = 0; read && row < bh; ++row)
                    bands.toRgba(pixels.data() + static_cast<size_t>(row) * bw * n, n, bw,
                                 rowOf(layer.get(), win.r0 + row) + static_cast<size_t>(win.c0) * 4);
            }
        } else {
            // From the overview that matches the tile's resolution: rows
            // stretched where the axes are separate, else warped.
            const GeoExtent inRaster = extent.transform(r->srs.get());
            const double resolution = inRaster.isValid() && inRaster.width() > 0.0
                                          ? std::hypot(inRaster.width(), inRaster.height()) / std::hypot(size, size)
                                          : 0.0;
            int overview = resolution > 0.0 ? r->overviewFor(resolution) : -1;
            if (overview < 0 && r->copyServes(resolution / r->gt[1]) && r->makeCopy(*lease.handle, interp))
                overview = Raster::kCopyLevel;
            RasterLevel* lv = r->level(*lease.handle, overview);
            bool stretched = false;
            // A palette is expanded after GDAL resamples the window: its
            // indices would be averaged, so only nearest reads stretch it.
            if (lv && s_stretchRows && r->stretchesRowsInto(tileSrs) &&
                (!r->palette || interp == GDALOptions::INTERP_NEAREST)) {
                GDALDatasetH src = r->imageSource(*lease.handle, *lv);
                stretched = stretchRows(src, r->srs.get(), grid, tileSrs, interp, layer.get(), pixels, read);
            }
            double gt[6];
            grid.geoTransform(gt);
            void* transformer = lv && !stretched ? lv->transformerInto(tileSrs, gt) : nullptr;
            GDALDatasetH dst = transformer ? createTarget(grid, tileSrs, 4, GDT_Byte) : nullptr;
            if (dst) {
                GDALDatasetH src = r->imageSource(*lease.handle, *lv);
                const ImageBands bands(src);
                std::vector<int> dstBands;
                for (size_t i = 0; i < bands.color.size(); ++i)
                    dstBands.push_back(static_cast<int>(i) + 1);
                if (warpInto(src, transformer, dst, bands.color, dstBands, bands.alpha, 4, bands.hasNoData,
                             bands.noData, false, 0.0, resampleAlg(interp))) {
                    int all[4] = {1, 2, 3, 4};
                    pixels.resize(bytes);
                    read = GDALDatasetRasterIO(dst, GF_Read, 0, 0, size, size, pixels.data(), size, size, GDT_Byte, 4,
                                               all, 4, 4 * size, 1) == CE_None;
                    for (int row = 0; read && row < size; ++row) {
                        const unsigned char* in = pixels.data() + static_cast<size_t>(row) * size * 4;
                        unsigned char* p = rowOf(layer.get(), row);
                        std::memcpy(p, in, static_cast<size_t>(size) * 4);
                        if (bands.color.size() == 1) {
                            for (int c = 0; c < size; ++c)
                                p[c * 4 + 1] = p[c * 4 + 2] = p[c * 4];
                        }
                    }
                }
                GDALClose(dst);
            }
        }
        if (read && !any) {
            out.swap(layer);
            any = true;
        } else if (read) {
            composite(layer.get(), out.get(), static_cast<size_t>(size) * size);
        }
    }
    if (!any)
        return nullptr;

    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->setImage(size, size, 1, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, out.release(), osg::Image::USE_NEW_DELETE);
    return image.release();
}

osg::HeightField* GDALTileSource::createHeightField(const TileKey& key, ProgressCallback* progress)
{
    return createHeightFieldOfSize(key, static_cast<unsigned>(std::max(2, getPixelsPerTile())), progress);
}

osg::HeightField* GDALTileSource::createHeightFieldOfSize(const TileKey& key, unsigned posts,
                                                          ProgressCallback* progress)
{
    if (!key.valid() || (progress && progress->isCanceled()))
        return nullptr;
    const int size = static_cast<int>(std::clamp(posts, 2u, 4097u));
    const GeoExtent& extent = key.getExtent();
    const SpatialReference* tileSrs = extent.getSRS();
    const TileGrid grid(extent, size, true);
    const float noDataOut = getNoDataValue();
    const GDALOptions::Interpolation interp = _gdalOptions.interpolation().get();

    // Posts, rows from the north; later rasters win where they have data.
    std::vector<float> heights(static_cast<size_t>(size) * size, noDataOut);
    std::vector<float> layer(heights.size());
    bool any = false;
    for (const auto& r : _rasters) {
        if (progress && progress->isCanceled())
            return nullptr;
        if (!extent.intersects(r->extentIn(tileSrs), false) &&
            !r->extent.intersects(extent.transform(r->srs.get()), false))
            continue;
        QuietErrors quiet;
        Lease lease(*r);
        std::fill(layer.begin(), layer.end(), noDataOut);
        bool read = false;
        if (r->readsDirectly(tileSrs)) {
            Window win;
            RasterLevel* lv =
                directWindow(r->gt, r->width, r->height, grid, win) ? r->level(*lease.handle, -1) : nullptr;
            if (lv) {
                GDALRasterBandH band = GDALGetRasterBand(lv->ds, 1);
                int hasNoData = 0;
                const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
                // The pixels around the posts, at most about two to a post
                // (GDAL resamples from an overview), sampled at each post.
                const float nd = static_cast<float>(noData);
                const double dsx = grid.px / r->gt[1], dsy = grid.py / -r->gt[5];
                const int step = std::max(1, static_cast<int>(std::floor(std::min(dsx, dsy) / 2)));
                PixelBlock block;
                read = block.read(band, win, r->width, r->height, step, readAlg(interp), hasNoData != 0, nd);
                const double sx0 = (grid.x0 + grid.px / 2 - r->gt[0]) / r->gt[1];
                const double sy0 = (r->gt[3] - (grid.y0 - grid.py / 2)) / -r->gt[5];
                const bool bilinear =
                    interp != GDALOptions::INTERP_NEAREST && (interp == GDALOptions::INTERP_BILINEAR || step > 1);
                for (int row = win.r0; read && row < win.r1; ++row) {
                    float* p = layer.data() + static_cast<size_t>(row) * size;
                    for (int c = win.c0; c < win.c1; ++c) {
                        float h;
                        if (block.sample(sx0 + c * dsx, sy0 + row * dsy, bilinear, h))
                            p[c] = h;
                    }
                }
            }
        } else {
            const GeoExtent inRaster = extent.transform(r->srs.get());
            const int overview =
                inRaster.isValid() && inRaster.width() > 0.0
                    ? r->overviewFor(std::hypot(inRaster.width(), inRaster.height()) / std::hypot(size - 1, size - 1))
                    : -1;
            RasterLevel* lv = r->level(*lease.handle, overview);
            double gt[6];
            grid.geoTransform(gt);
            void* transformer = lv ? lv->transformerInto(tileSrs, gt) : nullptr;
            GDALDatasetH dst = transformer ? createTarget(grid, tileSrs, 1, GDT_Float32) : nullptr;
            if (dst) {
                GDALRasterBandH dstBand = GDALGetRasterBand(dst, 1);
                GDALSetRasterNoDataValue(dstBand, noDataOut);
                GDALFillRaster(dstBand, noDataOut, 0.0);
                int hasNoData = 0;
                const double noData = GDALGetRasterNoDataValue(GDALGetRasterBand(lv->ds, 1), &hasNoData);
                if (warpInto(lv->ds, transformer, dst, {1}, {1}, 0, 0, hasNoData != 0, hasNoData ? noData : 0.0, true,
                             noDataOut, resampleAlg(interp)))
                    read = GDALRasterIO(dstBand, GF_Read, 0, 0, size, size, layer.data(), size, size, GDT_Float32, 0,
                                        0) == CE_None;
                GDALClose(dst);
            }
        }
        if (!read)
            continue;
        any = true;
        for (size_t i = 0; i < heights.size(); ++i) {
            if (layer[i] != noDataOut)
                heights[i] = layer[i];
        }
    }
    if (!any)
        return nullptr;

    osg::ref_ptr<osg::HeightField> hf = new osg::HeightField();
    hf->allocate(size, size);
    hf->setOrigin(osg::Vec3(extent.west(), extent.south(), 0.0));
    hf->setXInterval(extent.width() / (size - 1));
    hf->setYInterval(extent.height() / (size - 1));
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col)
            hf->setHeight(col, row, heights[static_cast<size_t>(size - 1 - row) * size + col]);
    return hf.release();
}

namespace {
const bool s_registered = [] {
    TileSourceFactory::registerDriver("gdal", [](const TileSourceOptions& o) { return new GDALTileSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
