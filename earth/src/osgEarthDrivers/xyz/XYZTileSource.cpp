/*
 * Serves image tiles, and heights packed into image colours, from an address template with {z},
 * {x} and {y}. initialize() resolves and checks the template and sets the profile, which is
 * spherical mercator unless an option names another. createImage() fills in the template through
 * getTileLocation(), then fetches and decodes the tile. createHeightField() builds on
 * createImage() and turns each pixel into one height.
 */
#include <osgEarthDrivers/xyz/XYZTileSource>

#include <osgEarth/Registry>
#include <osgEarth/StringUtils>

#include "DriverUtils.h"

#include <osgDB/FileNameUtils>
#include <osgDB/Options>

namespace osgEarth {
namespace Drivers {

XYZTileSource::XYZTileSource(const TileSourceOptions& options) : TileSource(options), _xyzOptions(options) {}

Status XYZTileSource::initialize(const osgDB::Options* readOptions)
{
    _readOptions = readOptions;
    if (!_xyzOptions.url().isSet() || _xyzOptions.url()->empty())
        return Status(Status::ConfigurationError, "No \"url\" given");
    _template = DriverUtils::resolve(_xyzOptions.url().get(), readOptions);
    if (_template.find("{z}") == std::string::npos || _template.find("{x}") == std::string::npos ||
        _template.find("{y}") == std::string::npos)
        return Status(Status::ConfigurationError, "The \"url\" needs {z}, {x} and {y}: \"" + _template + "\"");
    osg::ref_ptr<const Profile> profile = _xyzOptions.profile().isSet()
                                              ? Profile::create(_xyzOptions.profile().get())
                                              : Registry::instance()->getSphericalMercatorProfile();
    if (!profile.valid())
        return Status(Status::ConfigurationError, "The \"profile\" option names no usable profile");
    setProfile(profile.get());
    return Status::OK();
}

std::string XYZTileSource::getTileLocation(const TileKey& key) const
{
    unsigned wide = 0, high = 0;
    key.getProfile()->getNumTiles(key.getLOD(), wide, high);
    // Counts rows from the opposite edge when invertY is set: with 8 rows, row 2 becomes 8 - 1 - 2
    // = 5.
    const unsigned y = _xyzOptions.invertY().get() ? high - 1 - key.getTileY() : key.getTileY();
    std::string out = _template;
    replaceIn(out, "{z}", std::to_string(key.getLOD()));
    replaceIn(out, "{x}", std::to_string(key.getTileX()));
    replaceIn(out, "{y}", std::to_string(y));
    // A bracketed set such as [abc] is replaced by one of its letters, which spreads requests over
    // several hosts. The choice depends only on the key, so a tile keeps the same address each
    // time. For x 5, y 3, level 3 the sum is 11, and 11 % 3 = 2 picks "c". Only the first bracket
    // pair is handled.
    const std::string::size_type open = out.find('[');
    const std::string::size_type close = open == std::string::npos ? open : out.find(']', open);
    // Empty brackets fail this test and stay in the address, which also keeps the modulo below
    // from dividing by zero.
    if (close != std::string::npos && close > open + 1) {
        const std::string letters = out.substr(open + 1, close - open - 1);
        const size_t pick = (key.getTileX() + key.getTileY() + key.getLOD()) % letters.size();
        out = out.substr(0, open) + letters[pick] + out.substr(close + 1);
    }
    return out;
}

osg::Image* XYZTileSource::createImage(const TileKey& key, ProgressCallback* progress)
{
    if (!key.valid() || !getProfile() || !key.getProfile()->isHorizEquivalentTo(getProfile()))
        return nullptr;
    std::string bytes, mime;
    if (DriverUtils::readBytes(getTileLocation(key), _readOptions.get(), progress, bytes, &mime).isError())
        return nullptr;
    // The decoder hint comes from the reply's type, then the format option, then the extension of
    // the template, so "{y}.png" gives "png".
    std::string hint = mime;
    if (hint.empty())
        hint = _xyzOptions.format().isSet() ? _xyzOptions.format().get() : osgDB::getFileExtension(_template);
    osg::ref_ptr<osg::Image> image = DriverUtils::decodeImage(bytes, hint);
    return image.release();
}

osg::HeightField* XYZTileSource::createHeightField(const TileKey& key, ProgressCallback* progress)
{
    // Without a known encoding there is no way to read colours as heights, so this returns before
    // any request is made.
    const std::string encoding = toLower(_xyzOptions.elevationEncoding().get());
    if (encoding != "mapbox" && encoding != "terrarium")
        return nullptr;
    // createImage() also checks the key and profile, so the extent below is read only from a key
    // that passed. The minimum of two columns and rows keeps the interval divisions from dividing
    // by zero.
    osg::ref_ptr<osg::Image> image = createImage(key, progress);
    if (!image.valid() || image->s() < 2 || image->t() < 2)
        return nullptr;
    if (image->getDataType() != GL_UNSIGNED_BYTE ||
        (image->getPixelFormat() != GL_RGB && image->getPixelFormat() != GL_RGBA))
        return nullptr;
    const int step = image->getPixelFormat() == GL_RGBA ? 4 : 3;
    osg::ref_ptr<osg::HeightField> hf = new osg::HeightField();
    hf->allocate(image->s(), image->t());
    const GeoExtent& e = key.getExtent();
    hf->setOrigin(osg::Vec3(e.west(), e.south(), 0.0));
    // Samples lie on the tile's edges: 256 columns span 255 intervals, so the first column falls
    // on the west edge and the last on the east edge.
    hf->setXInterval(e.width() / (image->s() - 1));
    hf->setYInterval(e.height() / (image->t() - 1));
    // Image row t goes to field row t, and the field starts at the south edge, so the decoded
    // image must have its southern row first.
    for (int t = 0; t < image->t(); ++t) {
        for (int s = 0; s < image->s(); ++s) {
            const unsigned char* p = image->data(s, t);
            const double r = p[0], g = p[1], b = p[2];
            // Worked values: mapbox bytes 1, 134, 160 give 100000 steps of 0.1, or 10000 - 10000 =
            // 0 m; terrarium bytes 128, 100, 128 give 32768 + 100 + 0.5 - 32768 = 100.5 m.
            float h = encoding == "mapbox" ? static_cast<float>(-10000.0 + (r * 65536.0 + g * 256.0 + b) * 0.1)
                                           : static_cast<float>(r * 256.0 + g + b / 256.0 - 32768.0);
            // A fully transparent pixel carries no height. The step test comes first because RGB
            // pixels have no fourth byte to read.
            if (step == 4 && p[3] == 0)
                h = getNoDataValue();
            hf->setHeight(s, t, h);
        }
    }
    return hf.release();
}

namespace {
const bool s_registered = [] {
    TileSourceFactory::registerDriver("xyz", [](const TileSourceOptions& o) { return new XYZTileSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
