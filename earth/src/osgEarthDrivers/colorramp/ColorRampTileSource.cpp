/*
 * Colours elevation tiles by height. Initialisation reads a text ramp into sorted stops, then
 * opens an elevation layer and takes over its profile and data extents, so that keys asked of this
 * source fit the layer. Each image request fetches the key's height field and turns every post
 * into one RGBA pixel, blending between neighbouring stops. The layer may be absent after a
 * successful initialisation, in which case no images are made.
 */
#include <osgEarthDrivers/colorramp/ColorRampTileSource>

#include <osgEarth/GeoCommon>
#include <osgEarth/Notify>
#include <osgEarth/Registry>
#include <osgEarth/StringUtils>

#include "DriverUtils.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace osgEarth {
namespace Drivers {

ColorRampTileSource::ColorRampTileSource(const TileSourceOptions& options) : TileSource(options), _rampOptions(options)
{
}

namespace {

// A whole number held to a byte's range: "300" gives 255, "-5" gives 0, and text that is no number
// gives 0.
int channel(const std::string& text)
{
    int value = 0;
    if (!detail::StringConv<int>::from(text, value))
        return 0;
    return std::clamp(value, 0, 255);
}

} // namespace

// Each line holds a height and four colour channels, parted by blanks or tabs; further fields are
// ignored. The first line that is too short or does not start with a number ends the reading, and
// the stops before it are kept.
std::vector<ColorRampTileSource::Stop> ColorRampTileSource::readRamp(const std::string& text)
{
    std::vector<Stop> stops;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::string cur;
        bool inField = false;
        // The added blank ends the last field, which would otherwise not be pushed.
        for (char c : line + " ") {
            if (c == ' ' || c == '\t') {
                if (inField)
                    fields.push_back(cur);
                cur.clear();
                inField = false;
            } else {
                cur += c;
                inField = true;
            }
        }
        if (fields.size() < 5)
            break;
        Stop stop;
        if (!detail::StringConv<double>::from(fields[0], stop.height))
            break;
        for (int i = 0; i < 4; ++i)
            stop.rgba[i] = static_cast<unsigned char>(channel(fields[i + 1]));
        stops.push_back(stop);
    }
    // colorAt needs ascending heights. The stable sort keeps stops of equal height in file order,
    // so two stops at 10 make a sharp step: 9 blends towards the first, 10 takes the second.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.height < b.height; });
    return stops;
}

void ColorRampTileSource::colorAt(const std::vector<Stop>& stops, double height, unsigned char out[4])
{
    if (stops.empty()) {
        std::fill(out, out + 4, 0);
        return;
    }
    // The last stop at or below the height.
    size_t i = 0;
    bool below = true;
    for (size_t n = 0; n < stops.size(); ++n) {
        if (stops[n].height <= height) {
            i = n;
            below = false;
        }
    }
    // Outside the ramp nothing is blended: heights below the first stop take its colour, and those
    // from the last stop up take that one's.
    if (below || i + 1 == stops.size()) {
        std::copy(stops[below ? 0 : i].rgba, stops[below ? 0 : i].rgba + 4, out);
        return;
    }
    const Stop& a = stops[i];
    const Stop& b = stops[i + 1];
    // The next stop lies above the height, so the divisor is not zero. With stops at 0 and 100
    // whose first channel is 0 and 200, height 25 gives f = 0.25 and a channel of 50.
    const double f = (height - a.height) / (b.height - a.height);
    for (int c = 0; c < 4; ++c)
        out[c] = static_cast<unsigned char>(std::lround(a.rgba[c] + (b.rgba[c] - a.rgba[c]) * f));
}

Status ColorRampTileSource::initialize(const osgDB::Options* readOptions)
{
    if (!_rampOptions.ramp().isSet() || _rampOptions.ramp()->empty())
        return Status(Status::ConfigurationError, "No \"ramp\" given");
    std::string text;
    const std::string path = DriverUtils::resolve(_rampOptions.ramp().get(), readOptions);
    Status read = DriverUtils::readBytes(path, readOptions, nullptr, text);
    if (read.isError())
        return Status(Status::ResourceUnavailable, "Cannot read the colour ramp: " + read.message());
    _stops = readRamp(text);
    if (_stops.empty())
        return Status(Status::ConfigurationError, "The colour ramp \"" + path + "\" has no stops");

    if (_rampOptions.elevation().empty())
        return Status(Status::ConfigurationError, "No \"elevation\" block given");
    Config elevation = _rampOptions.elevation();
    elevation.setKey("elevation");
    _elevation = new ElevationLayer(ElevationLayerOptions(ConfigOptions(elevation)));
    _elevation->setReadOptions(readOptions);
    const Status& s = _elevation->open();
    if (s.isError() && elevation.value("url").empty()) {
        // No elevation service named (the program adds its ramps so while
        // none is set): the layer stands, with no heights to colour, until
        // a source is given.
        OE_INFO << "Colour ramp \"" << path << "\": its elevation source names no \"url\"; no heights to colour"
                << std::endl;
        // The null layer is what makes createImage return nothing; the geodetic profile takes the
        // place of the one the layer would have given.
        _elevation = nullptr;
        setProfile(Registry::instance()->getGlobalGeodeticProfile());
        return Status::OK();
    }
    if (s.isError())
        return Status(s.code(), "The elevation source: " + s.message());
    if (!_elevation->getProfile())
        return Status(Status::ConfigurationError, "The elevation source has no profile");
    setProfile(_elevation->getProfile());
    getDataExtents() = _elevation->getDataExtents();
    return Status::OK();
}

osg::Image* ColorRampTileSource::createImage(const TileKey& key, ProgressCallback* progress)
{
    if (!_elevation.valid())
        return nullptr;
    GeoHeightField geo = _elevation->createHeightField(key, progress);
    if (!geo.valid())
        return nullptr;
    const osg::HeightField* hf = geo.getHeightField();
    osg::ref_ptr<osg::Image> image = new osg::Image();
    // One pixel per post; both grids count rows from the south, so no flip is needed.
    image->allocateImage(hf->getNumColumns(), hf->getNumRows(), 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (unsigned r = 0; r < hf->getNumRows(); ++r) {
        for (unsigned c = 0; c < hf->getNumColumns(); ++c) {
            unsigned char* p = image->data(c, r);
            const float h = hf->getHeight(c, r);
            // Posts without data become fully transparent; colorAt would give them a colour of the
            // ramp.
            if (h == NO_DATA_VALUE)
                std::fill(p, p + 4, 0);
            else
                colorAt(_stops, h, p);
        }
    }
    return image.release();
}

namespace {
const bool s_registered = [] {
    TileSourceFactory::registerDriver("colorramp",
                                      [](const TileSourceOptions& o) { return new ColorRampTileSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
