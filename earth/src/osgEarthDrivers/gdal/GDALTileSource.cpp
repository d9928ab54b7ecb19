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
#include <cmath>
#include <filesystem>

namespace osgEarth {
namespace Drivers {

struct GDALTileSource::Raster
{
    std::string name;
    GDALDatasetH ds = nullptr;
    GDALDatasetH expanded = nullptr; // palette expanded to RGBA (a VRT over ds)
    GDALDatasetH scaled = nullptr;   // wider bands scaled to Byte (a VRT over ds)
    bool scaleChecked = false;
    osg::ref_ptr<const SpatialReference> srs;
    GeoExtent extent; // in srs

    // What images are read from: Byte bands, made at the first image.
    GDALDatasetH imageSource();

    ~Raster()
    {
        if (scaled)
            GDALClose(scaled);
        if (expanded)
            GDALClose(expanded);
        if (ds)
            GDALClose(ds);
    }
};

namespace {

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

// The range a band's values are shown over: the statistics stored with the
// file, else its computed (approximate) minimum and maximum, else (or when
// all values are alike) the data type's range. An alpha band always spans
// its type's range.
void displayRange(GDALRasterBandH band, double& lo, double& hi)
{
    const GDALDataType type = GDALGetRasterDataType(band);
    typeRange(type, lo, hi);
    if (GDALGetRasterColorInterpretation(band) == GCI_AlphaBand)
        return;
    double mn = 0.0, mx = 0.0, mean = 0.0, dev = 0.0;
    bool found = GDALGetRasterStatistics(band, TRUE, FALSE, &mn, &mx, &mean, &dev) == CE_None;
    if (!found) {
        double minMax[2] = {0.0, 0.0};
        found = GDALComputeRasterMinMax(band, TRUE, minMax) == CE_None;
        mn = minMax[0];
        mx = minMax[1];
    }
    if (!found || !std::isfinite(mn) || !std::isfinite(mx))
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

} // namespace

GDALDatasetH GDALTileSource::Raster::imageSource()
{
    GDALDatasetH base = expanded ? expanded : ds;
    if (scaleChecked)
        return scaled ? scaled : base;
    scaleChecked = true;
    // Warping into the Byte tile would clamp 16-bit and floating point
    // values (a 16-bit RGB image shows white): each band is scaled from its
    // range to 0..255 (1..255 where it has no data, which becomes 0).
    const int count = GDALGetRasterCount(base);
    bool wide = false;
    for (int b = 1; b <= count; ++b)
        wide |= GDALGetRasterDataType(GDALGetRasterBand(base, b)) != GDT_Byte;
    if (!wide)
        return base;
    char** argv = nullptr;
    argv = CSLAddString(argv, "-of");
    argv = CSLAddString(argv, "VRT");
    argv = CSLAddString(argv, "-ot");
    argv = CSLAddString(argv, "Byte");
    bool anyNoData = false;
    for (int b = 1; b <= count; ++b) {
        GDALRasterBandH band = GDALGetRasterBand(base, b);
        int hasNoData = 0;
        GDALGetRasterNoDataValue(band, &hasNoData);
        anyNoData |= hasNoData != 0;
        double lo = 0.0, hi = 1.0;
        displayRange(band, lo, hi);
        const std::string flag = "-scale_" + std::to_string(b);
        argv = CSLAddString(argv, flag.c_str());
        for (double v : {lo, hi, hasNoData ? 1.0 : 0.0, 255.0})
            argv = CSLAddString(argv, CPLSPrintf("%.17g", v));
    }
    if (anyNoData) {
        argv = CSLAddString(argv, "-a_nodata");
        argv = CSLAddString(argv, "0");
    }
    GDALTranslateOptions* to = GDALTranslateOptionsNew(argv, nullptr);
    CSLDestroy(argv);
    if (to) {
        scaled = GDALTranslate("", base, to, nullptr);
        GDALTranslateOptionsFree(to);
    }
    return scaled ? scaled : base;
}

GDALTileSource::GDALTileSource(const TileSourceOptions& options) : TileSource(options), _gdalOptions(options) {}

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
            for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                if (!it->is_regular_file(ec))
                    continue;
                std::string ext = toLower(it->path().extension().string());
                if (!ext.empty() && ext[0] == '.')
                    ext = ext.substr(1);
                if (!white.empty() && std::find(white.begin(), white.end(), ext) == white.end())
                    continue;
                if (std::find(black.begin(), black.end(), ext) != black.end())
                    continue;
                names.push_back(it->path().string());
            }
            std::sort(names.begin(), names.end());
            if (names.empty())
                return Status(Status::ResourceUnavailable, "No raster files in the folder \"" + path + "\"");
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
        const int sub = opt.subDataSet().get();
        if (sub > 0) {
            const std::string key = "SUBDATASET_" + std::to_string(sub) + "_NAME";
            const char* subName = CSLFetchNameValue(GDALGetMetadata(ds, "SUBDATASETS"), key.c_str());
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
        raster->ds = ds;
        if (GDALGetRasterCount(ds) < 1) {
            if (firstError.empty())
                firstError = "\"" + name + "\" has no raster band";
            continue;
        }
        const char* wkt = GDALGetProjectionRef(ds);
        double gt[6];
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
        const double w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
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

        // A palette band is expanded to RGBA once, through an in-memory VRT.
        GDALRasterBandH band1 = GDALGetRasterBand(ds, 1);
        if (GDALGetRasterColorInterpretation(band1) == GCI_PaletteIndex && GDALGetRasterColorTable(band1)) {
            char** argv = nullptr;
            argv = CSLAddString(argv, "-of");
            argv = CSLAddString(argv, "VRT");
            argv = CSLAddString(argv, "-expand");
            argv = CSLAddString(argv, "rgba");
            GDALTranslateOptions* to = GDALTranslateOptionsNew(argv, nullptr);
            CSLDestroy(argv);
            raster->expanded = GDALTranslate("", ds, to, nullptr);
            GDALTranslateOptionsFree(to);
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

    getDataExtents().clear();
    for (const auto& r : rasters) {
        GeoExtent e = profile->clampAndTransformExtent(r->extent);
        if (!e.isValid())
            continue;
        if (opt.maxDataLevelOverride().isSet() && opt.maxDataLevelOverride().get() > 0)
            getDataExtents().push_back(DataExtent(e, 0u, opt.maxDataLevelOverride().get()));
        else
            getDataExtents().push_back(DataExtent(e, 0u));
    }

    std::lock_guard<std::mutex> lock(_mutex);
    _rasters = std::move(rasters);
    return Status::OK();
}

namespace {

// A memory dataset over a tile's extent; heights sit on the posts (pixel
// centres at the extent's edges), image pixels inside it.
GDALDatasetH createTarget(const GeoExtent& extent, int size, int bands, GDALDataType type, bool posts)
{
    GDALDriverH mem = GDALGetDriverByName("MEM");
    if (!mem)
        return nullptr;
    GDALDatasetH ds = GDALCreate(mem, "", size, size, bands, type, nullptr);
    if (!ds)
        return nullptr;
    double gt[6];
    if (posts) {
        const double dx = extent.width() / (size - 1), dy = extent.height() / (size - 1);
        gt[0] = extent.west() - dx / 2;
        gt[1] = dx;
        gt[3] = extent.north() + dy / 2;
        gt[5] = -dy;
    } else {
        gt[0] = extent.west();
        gt[1] = extent.width() / size;
        gt[3] = extent.north();
        gt[5] = -extent.height() / size;
    }
    gt[2] = gt[4] = 0.0;
    GDALSetGeoTransform(ds, gt);
    GDALSetProjection(ds, wktOf(extent.getSRS()).c_str());
    return ds;
}

bool warpInto(GDALDatasetH src, GDALDatasetH dst, const std::vector<int>& srcBands, const std::vector<int>& dstBands,
              int srcAlpha, int dstAlpha, bool hasNoData, double noData, bool setDstNoData, double dstNoData,
              GDALResampleAlg alg)
{
    void* transformer = GDALCreateGenImgProjTransformer2(src, dst, nullptr);
    if (!transformer)
        return false;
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
    }
    if (setDstNoData) {
        wo->padfDstNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double) * dstBands.size()));
        for (size_t i = 0; i < dstBands.size(); ++i)
            wo->padfDstNoDataReal[i] = dstNoData;
    }
    wo->pfnTransformer = GDALGenImgProjTransform;
    wo->pTransformerArg = transformer;
    bool ok = false;
    GDALWarpOperationH op = GDALCreateWarpOperation(wo);
    if (op) {
        ok = GDALChunkAndWarpImage(op, 0, 0, GDALGetRasterXSize(dst), GDALGetRasterYSize(dst)) == CE_None;
        GDALDestroyWarpOperation(op);
    }
    GDALDestroyGenImgProjTransformer(transformer);
    wo->pTransformerArg = nullptr;
    GDALDestroyWarpOptions(wo);
    return ok;
}

} // namespace

osg::Image* GDALTileSource::createImage(const TileKey& key, ProgressCallback* progress)
{
    if (!key.valid() || (progress && progress->isCanceled()))
        return nullptr;
    const int size = getPixelsPerTile();
    const GeoExtent& extent = key.getExtent();

    std::lock_guard<std::mutex> lock(_mutex);
    GDALDatasetH dst = createTarget(extent, size, 4, GDT_Byte, false);
    if (!dst)
        return nullptr;
    bool any = false, gray = true;
    for (const auto& r : _rasters) {
        if (!extent.intersects(r->extent.transform(extent.getSRS()), false) &&
            !r->extent.intersects(extent.transform(r->srs.get()), false))
            continue;
        QuietErrors quiet;
        GDALDatasetH src = r->imageSource();
        const int count = GDALGetRasterCount(src);
        std::vector<int> colorBands;
        int alpha = 0;
        for (int b = 1; b <= count; ++b) {
            GDALColorInterp ci = GDALGetRasterColorInterpretation(GDALGetRasterBand(src, b));
            if (ci == GCI_AlphaBand && alpha == 0)
                alpha = b;
            else if (colorBands.size() < 3)
                colorBands.push_back(b);
        }
        if (count == 4 && alpha == 0) {
            alpha = 4;
            colorBands = {1, 2, 3};
        }
        if (colorBands.size() == 2)
            colorBands.resize(1);
        if (colorBands.empty()) {
            // A lone alpha band carries the only values there are: show them as grey.
            colorBands.push_back(alpha);
            alpha = 0;
        }
        std::vector<int> dstBands;
        for (size_t i = 0; i < colorBands.size(); ++i)
            dstBands.push_back(static_cast<int>(i) + 1);
        if (colorBands.size() == 3)
            gray = false;
        int hasNoData = 0;
        const double noData = GDALGetRasterNoDataValue(GDALGetRasterBand(src, colorBands[0]), &hasNoData);
        if (warpInto(src, dst, colorBands, dstBands, alpha, 4, hasNoData != 0 && alpha == 0, noData, false, 0.0,
                     resampleAlg(_gdalOptions.interpolation().get())))
            any = true;
    }
    if (!any) {
        GDALClose(dst);
        return nullptr;
    }

    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
    int bands[4] = {1, 2, 3, 4};
    const CPLErr err = GDALDatasetRasterIO(dst, GF_Read, 0, 0, size, size, rgba.data(), size, size, GDT_Byte, 4, bands,
                                           4, 4 * size, 1);
    GDALClose(dst);
    if (err != CE_None)
        return nullptr;

    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (int row = 0; row < size; ++row) {
        // Image rows run from the south; the raster's from the north.
        const unsigned char* in = rgba.data() + static_cast<size_t>(size - 1 - row) * size * 4;
        unsigned char* out = image->data(0, row);
        std::copy(in, in + size * 4, out);
        if (gray) {
            for (int c = 0; c < size; ++c)
                out[c * 4 + 1] = out[c * 4 + 2] = out[c * 4];
        }
    }
    return image.release();
}

osg::HeightField* GDALTileSource::createHeightField(const TileKey& key, ProgressCallback* progress)
{
    if (!key.valid() || (progress && progress->isCanceled()))
        return nullptr;
    const int size = std::max(2, getPixelsPerTile());
    const GeoExtent& extent = key.getExtent();
    const float noDataOut = getNoDataValue();

    std::lock_guard<std::mutex> lock(_mutex);
    GDALDatasetH dst = createTarget(extent, size, 1, GDT_Float32, true);
    if (!dst)
        return nullptr;
    GDALRasterBandH dstBand = GDALGetRasterBand(dst, 1);
    GDALSetRasterNoDataValue(dstBand, noDataOut);
    GDALFillRaster(dstBand, noDataOut, 0.0);
    bool any = false;
    for (const auto& r : _rasters) {
        if (!extent.intersects(r->extent.transform(extent.getSRS()), false) &&
            !r->extent.intersects(extent.transform(r->srs.get()), false))
            continue;
        QuietErrors quiet;
        int hasNoData = 0;
        const double noData = GDALGetRasterNoDataValue(GDALGetRasterBand(r->ds, 1), &hasNoData);
        GDALResampleAlg alg = resampleAlg(_gdalOptions.interpolation().get());
        if (warpInto(r->ds, dst, {1}, {1}, 0, 0, hasNoData != 0, hasNoData ? noData : 0.0, true, noDataOut, alg))
            any = true;
    }
    if (!any) {
        GDALClose(dst);
        return nullptr;
    }
    std::vector<float> heights(static_cast<size_t>(size) * size);
    const CPLErr err = GDALRasterIO(dstBand, GF_Read, 0, 0, size, size, heights.data(), size, size, GDT_Float32, 0, 0);
    GDALClose(dst);
    if (err != CE_None)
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
