/*
 * Serves map tiles from a WMS server, one GetMap request per tile. initialize() must succeed
 * first: it settles the base address, reference system, image type and profile that the later
 * calls read. createImage() then checks the key against that profile, builds the address with
 * getMapURL(), fetches the bytes and decodes them. Failures after initialization show up only as a
 * null image.
 */
#include <osgEarthDrivers/wms/WMSTileSource>

#include <osgEarth/HTTPClient>
#include <osgEarth/Registry>
#include <osgEarth/StringUtils>

#include "DriverUtils.h"

#include <osgDB/Options>

#include <iomanip>
#include <sstream>

namespace osgEarth {
namespace Drivers {

WMSTileSource::WMSTileSource(const TileSourceOptions& options) : TileSource(options), _wmsOptions(options) {}

Status WMSTileSource::initialize(const osgDB::Options* readOptions)
{
    _readOptions = readOptions;
    if (!_wmsOptions.url().isSet() || _wmsOptions.url()->empty())
        return Status(Status::ConfigurationError, "No \"url\" given");
    _base = DriverUtils::resolve(_wmsOptions.url().get(), readOptions);
    if (!DriverUtils::isRemote(_base))
        return Status(Status::ConfigurationError, "A WMS \"url\" must be an http(s) address: \"" + _base + "\"");
    // An explicit crs wins over srs. _srs keeps its original spelling because it is sent to the
    // server as it stands; the lower-case copy serves only the comparisons below.
    _srs = _wmsOptions.crs().isSet() ? _wmsOptions.crs().get() : _wmsOptions.srs().get();
    const std::string srs = toLower(_srs);
    _mime = _wmsOptions.wmsFormat().isSet()
                ? _wmsOptions.wmsFormat().get()
                : "image/" + (_wmsOptions.format().isSet() ? _wmsOptions.format().get() : std::string("png"));
    // The registered MIME type is image/jpeg, so a format option of "jpg" would otherwise request
    // a type that servers need not know.
    if (_mime == "image/jpg")
        _mime = "image/jpeg";

    osg::ref_ptr<const Profile> profile;
    if (_wmsOptions.profile().isSet())
        profile = Profile::create(_wmsOptions.profile().get());
    else if (srs == "epsg:4326" || srs == "crs:84")
        profile = Registry::instance()->getGlobalGeodeticProfile();
    else if (srs == "epsg:3857" || srs == "epsg:900913" || srs == "epsg:3785" || srs == "epsg:102100")
        profile = Registry::instance()->getSphericalMercatorProfile();
    else
        profile = Profile::create(_srs);
    if (!profile.valid())
        return Status(Status::ConfigurationError, "No profile for the reference \"" + _srs + "\"");
    // Reached only after all checks pass, so a failed initialize() sets no profile here, and
    // createImage() returns null while getProfile() is null.
    setProfile(profile.get());
    return Status::OK();
}

std::string WMSTileSource::getMapURL(const TileKey& key) const
{
    const GeoExtent& e = key.getExtent();
    const bool v13 = startsWith(_wmsOptions.wmsVersion().get(), "1.3");
    // WMS 1.3 orders EPSG:4326 boxes by latitude first; CRS:84 and earlier versions put longitude
    // first. For west -180, south -90, east 0, north 90, version 1.3.0 sends -90,-180,90,0 and
    // version 1.1.1 sends -180,-90,0,90.
    const bool latFirst = v13 && ciEquals(_srs, "EPSG:4326");
    std::ostringstream bbox;
    // The default of six significant digits would turn a projected edge such as 20037508.34 into
    // 2.00375e+07, which shifts tile borders by metres.
    bbox << std::setprecision(15);
    if (latFirst)
        bbox << e.south() << "," << e.west() << "," << e.north() << "," << e.east();
    else
        bbox << e.west() << "," << e.south() << "," << e.east() << "," << e.north();
    const int size = getPixelsPerTile();

    HTTPRequest request(_base);
    request.addParameter("SERVICE", "WMS");
    request.addParameter("VERSION", _wmsOptions.wmsVersion().get());
    request.addParameter("REQUEST", "GetMap");
    request.addParameter("LAYERS", _wmsOptions.layers().get());
    request.addParameter("STYLES", _wmsOptions.style().get());
    request.addParameter(v13 ? "CRS" : "SRS", _srs);
    request.addParameter("BBOX", bbox.str());
    request.addParameter("WIDTH", size);
    request.addParameter("HEIGHT", size);
    request.addParameter("FORMAT", _mime);
    request.addParameter("TRANSPARENT", _wmsOptions.transparent().get() ? "TRUE" : "FALSE");
    return request.getURL();
}

osg::Image* WMSTileSource::createImage(const TileKey& key, ProgressCallback* progress)
{
    if (!key.valid() || !getProfile() || !key.getProfile()->isHorizEquivalentTo(getProfile()))
        return nullptr;
    std::string bytes, mime;
    if (DriverUtils::readBytes(getMapURL(key), _readOptions.get(), progress, bytes, &mime).isError())
        return nullptr;
    // A WMS server may report an error as an XML document in an otherwise successful reply, so a
    // declared type other than an image is rejected. A reply with no type passes and is decoded as
    // the requested format.
    if (!mime.empty() && !startsWith(mime, "image/"))
        return nullptr;
    osg::ref_ptr<osg::Image> image = DriverUtils::decodeImage(bytes, mime.empty() ? _mime : mime);
    return image.release();
}

namespace {
const bool s_registered = [] {
    TileSourceFactory::registerDriver("wms", [](const TileSourceOptions& o) { return new WMSTileSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
