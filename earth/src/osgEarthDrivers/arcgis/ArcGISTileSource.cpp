/*
 * Fetches map images from an ArcGIS map service over HTTP. Initialisation settles the base address
 * and the profile, which the later steps rely on. Each tile request then becomes one address,
 * whose answer is read, checked to be an image and decoded. With layers named, the server is asked
 * to draw the tile's extent through its export operation; otherwise the tile is fetched by level,
 * row and column.
 */
#include <osgEarthDrivers/arcgis/ArcGISTileSource>

#include <osgEarth/HTTPClient>
#include <osgEarth/Registry>
#include <osgEarth/StringUtils>

#include "DriverUtils.h"

#include <osgDB/Options>

#include <iomanip>
#include <sstream>

namespace osgEarth {
namespace Drivers {

ArcGISTileSource::ArcGISTileSource(const TileSourceOptions& options) : TileSource(options), _arcOptions(options) {}

Status ArcGISTileSource::initialize(const osgDB::Options* readOptions)
{
    _readOptions = readOptions;
    if (!_arcOptions.url().isSet() || _arcOptions.url()->empty())
        return Status(Status::ConfigurationError, "No \"url\" given");
    _base = DriverUtils::resolve(_arcOptions.url().get(), readOptions);
    if (!DriverUtils::isRemote(_base))
        return Status(Status::ConfigurationError, "An ArcGIS \"url\" must be an http(s) address: \"" + _base + "\"");
    // The paths added later begin with a slash, so "MapServer/" is cut to "MapServer" to avoid a
    // double one.
    while (!_base.empty() && _base.back() == '/')
        _base.pop_back();
    osg::ref_ptr<const Profile> profile = _arcOptions.profile().isSet()
                                              ? Profile::create(_arcOptions.profile().get())
                                              : Registry::instance()->getSphericalMercatorProfile();
    if (!profile.valid())
        return Status(Status::ConfigurationError, "The \"profile\" option names no usable profile");
    setProfile(profile.get());
    return Status::OK();
}

std::string ArcGISTileSource::getTileURL(const TileKey& key) const
{
    const std::string format = _arcOptions.format().isSet() ? _arcOptions.format().get() : std::string("png");
    if (_arcOptions.layers().isSet() && !_arcOptions.layers()->empty()) {
        const GeoExtent& e = key.getExtent();
        std::ostringstream bbox;
        // The default six digits would turn 20037508.34 metres into 2.00375e+07, about eight
        // metres off; fifteen keep the tile's edges in place.
        bbox << std::setprecision(15) << e.west() << "," << e.south() << "," << e.east() << "," << e.north();
        const int size = getPixelsPerTile();
        HTTPRequest request(_base + "/export");
        request.addParameter("bbox", bbox.str());
        // A reference that is neither spherical Mercator nor geographic leaves sr empty, and both
        // reference parameters are then left out.
        std::string sr = e.getSRS()->isSphericalMercator() ? "3857" : (e.getSRS()->isGeographic() ? "4326" : "");
        if (!sr.empty()) {
            request.addParameter("bboxSR", sr);
            request.addParameter("imageSR", sr);
        }
        request.addParameter("size", std::to_string(size) + "," + std::to_string(size));
        request.addParameter("layers", "show:" + _arcOptions.layers().get());
        request.addParameter("format", format);
        request.addParameter("transparent", "true");
        request.addParameter("f", "image");
        if (_arcOptions.token().isSet() && !_arcOptions.token()->empty())
            request.addParameter("token", _arcOptions.token().get());
        return request.getURL();
    }
    // Row comes before column here: level 3, x 5, y 2 asks for /tile/3/2/5.
    HTTPRequest request(_base + "/tile/" + std::to_string(key.getLOD()) + "/" + std::to_string(key.getTileY()) + "/" +
                        std::to_string(key.getTileX()));
    if (_arcOptions.token().isSet() && !_arcOptions.token()->empty())
        request.addParameter("token", _arcOptions.token().get());
    return request.getURL();
}

osg::Image* ArcGISTileSource::createImage(const TileKey& key, ProgressCallback* progress)
{
    // The same key numbers mean a different place in another profile, so such a key gets no image.
    if (!key.valid() || !getProfile() || !key.getProfile()->isHorizEquivalentTo(getProfile()))
        return nullptr;
    std::string bytes, mime;
    if (DriverUtils::readBytes(getTileURL(key), _readOptions.get(), progress, bytes, &mime).isError())
        return nullptr;
    // A server can answer a failed request with a JSON or HTML body under a success status; that
    // counts as no tile.
    if (!mime.empty() && !startsWith(mime, "image/"))
        return nullptr;
    osg::ref_ptr<osg::Image> image = DriverUtils::decodeImage(bytes, mime.empty() ? _arcOptions.format().get() : mime);
    return image.release();
}

namespace {
// The constant exists for its side effect: setting it up during static initialisation registers
// the driver.
const bool s_registered = [] {
    TileSourceFactory::registerDriver("arcgis", [](const TileSourceOptions& o) { return new ArcGISTileSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
