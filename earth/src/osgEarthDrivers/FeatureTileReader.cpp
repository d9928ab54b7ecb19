/*
 * Turns the bytes of one vector tile into features by handing them to OGR as a file in GDAL's
 * memory file system. The bytes are mounted, opened through a feature source, drained into a list
 * and unmounted again. A separate helper picks the tiling profile for a reference and extent, and
 * shares no state with the reading.
 */
#include "FeatureTileReader.h"

#include <osgEarth/Registry>
#include <osgEarthDrivers/feature_ogr/OGRFeatureSource>

#include "DriverUtils.h"

#include <cpl_vsi.h>

#include <atomic>
#include <cmath>

namespace osgEarth {
namespace Drivers {

Features::FeatureList FeatureTileReader::read(const std::string& bytes, const std::string& format)
{
    Features::FeatureList out;
    if (bytes.empty())
        return out;
    DriverUtils::initGDAL();
    static std::atomic<unsigned> counter{0};
    std::string ext = format.empty() || format == "geojson" ? std::string("json") : format;
    const std::string path = "/vsimem/quorvia_feature_tile_" + std::to_string(++counter) + "." + ext;
    // FALSE leaves the buffer with the caller: GDAL reads the string's own memory, so bytes must
    // stay unchanged until the unlink below.
    VSILFILE* f = VSIFileFromMemBuffer(path.c_str(), reinterpret_cast<GByte*>(const_cast<char*>(bytes.data())),
                                       static_cast<vsi_l_offset>(bytes.size()), FALSE);
    if (!f)
        return out;
    VSIFCloseL(f);
    {
        // This block ends before the unlink so that the cursor and the source let go of the file
        // first.
        Config conf("features");
        conf.add("driver", "ogr");
        conf.add("url", path);
        osg::ref_ptr<OGRFeatureSource> source =
            new OGRFeatureSource(Features::FeatureSourceOptions(ConfigOptions(conf)));
        if (source->open().isOK()) {
            osg::ref_ptr<Features::FeatureCursor> cursor = source->createFeatureCursor();
            if (cursor.valid())
                cursor->fill(out);
        }
    }
    VSIUnlink(path.c_str());
    return out;
}

const Profile* FeatureTileReader::profileFor(const SpatialReference* srs, const GeoExtent& extent)
{
    const Profile* geodetic = Registry::instance()->getGlobalGeodeticProfile();
    const Profile* mercator = Registry::instance()->getSphericalMercatorProfile();
    // Edges may differ by up to a millionth of the profile's width: 0.00036 degrees for a width of
    // 360.
    auto covers = [&](const Profile* p) {
        const GeoExtent& e = p->getExtent();
        const double tol = e.width() * 1e-6;
        return std::abs(extent.xMin() - e.xMin()) < tol && std::abs(extent.xMax() - e.xMax()) < tol &&
               std::abs(extent.yMin() - e.yMin()) < tol && std::abs(extent.yMax() - e.yMax()) < tol;
    };
    if (srs->isGeographic() && (!extent.isValid() || covers(geodetic)))
        return geodetic;
    if (srs->isSphericalMercator() && (!extent.isValid() || covers(mercator)))
        return mercator;
    // Without an extent, only the two global references have a profile to fall back on.
    if (!extent.isValid())
        return nullptr;
    return Profile::create(srs, extent.xMin(), extent.yMin(), extent.xMax(), extent.yMax(), 1, 1);
}

} // namespace Drivers
} // namespace osgEarth
