/*
 * Draws test tiles that show their own key. Each image is transparent apart from a two-pixel frame
 * and a centred label of level, column and row, both in the configured colour. Initialisation
 * turns that colour into bytes once and sets the profile, so making a tile needs no outside data.
 */
#include <osgEarthDrivers/debug/DebugTileSource>

#include <osgEarth/Color>
#include <osgEarth/Registry>

#include <algorithm>

namespace osgEarth {
namespace Drivers {

namespace {

// A 3 x 5 font for the label's characters, one row per entry (bit 2 left).
const unsigned char* glyph(char c)
{
    static const unsigned char digits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                                {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                                {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
    static const unsigned char slash[5] = {1, 1, 2, 4, 4};
    static const unsigned char blank[5] = {0, 0, 0, 0, 0};
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    return c == '/' ? slash : blank;
}

} // namespace

DebugTileSource::DebugTileSource(const TileSourceOptions& options) : TileSource(options), _debugOptions(options) {}

Status DebugTileSource::initialize(const osgDB::Options*)
{
    Color color;
    if (!Color::parse(_debugOptions.colorCode().get(), color))
        return Status(Status::ConfigurationError,
                      "The \"color\" option is not a colour: " + _debugOptions.colorCode().get());
    // Adding a half before the cut rounds to the nearest byte: 0.5 gives 128, where plain
    // truncation would give 127.
    for (int i = 0; i < 4; ++i)
        _rgba[i] = static_cast<unsigned char>(std::clamp(color[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    osg::ref_ptr<const Profile> profile = _debugOptions.profile().isSet()
                                              ? Profile::create(_debugOptions.profile().get())
                                              : Registry::instance()->getGlobalGeodeticProfile();
    if (!profile.valid())
        return Status(Status::ConfigurationError, "The \"profile\" option names no usable profile");
    setProfile(profile.get());
    return Status::OK();
}

std::string DebugTileSource::getLabel(const TileKey& key) const
{
    unsigned y = key.getTileY();
    // Counts rows from the opposite edge: with 4 rows, y 0 becomes 3. Only the label's text
    // changes.
    if (_debugOptions.invertY().get()) {
        unsigned w = 0, h = 0;
        key.getProfile()->getNumTiles(key.getLOD(), w, h);
        y = h - 1 - y;
    }
    return std::to_string(key.getLOD()) + "/" + std::to_string(key.getTileX()) + "/" + std::to_string(y);
}

osg::Image* DebugTileSource::createImage(const TileKey& key, ProgressCallback*)
{
    if (!key.valid())
        return nullptr;
    // The floor of 16 keeps size - 8 below positive, however small the configured tile is.
    const int size = std::max(16, getPixelsPerTile());
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    std::fill(image->data(), image->data() + static_cast<size_t>(size) * size * 4, 0);
    // The bounds check lets callers plot freely: a label too long for a small tile is cut at the
    // edges instead of being written outside the image.
    auto plot = [&](int s, int t) {
        if (s >= 0 && t >= 0 && s < size && t < size)
            std::copy(_rgba, _rgba + 4, image->data(s, t));
    };
    for (int i = 0; i < size; ++i) {
        for (int w = 0; w < 2; ++w) {
            plot(i, w);
            plot(i, size - 1 - w);
            plot(w, i);
            plot(size - 1 - w, i);
        }
    }
    // The label, scaled to fit, centred; glyph rows run from the top.
    const std::string label = getLabel(key);
    // Each glyph is three columns wide with one blank column between, so "3/5/2" takes 5 * 4 - 1 =
    // 19.
    const int columns = static_cast<int>(label.size()) * 4 - 1;
    // At 256 pixels that label gets scale min(248 / 19, 25) = 13, so it is 247 wide and starts at
    // left = 4.
    const int scale = std::max(1, std::min((size - 8) / std::max(1, columns), size / 10));
    const int left = (size - columns * scale) / 2;
    // Image rows count from the bottom, so the label's top edge is the larger number: 160 in that
    // example, with each glyph row 13 lower.
    const int top = (size + 5 * scale) / 2;
    for (size_t n = 0; n < label.size(); ++n) {
        const unsigned char* g = glyph(label[n]);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (g[row] & (4 >> col))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            plot(left + (static_cast<int>(n) * 4 + col) * scale + dx, top - row * scale - dy - 1);
    }
    return image.release();
}

namespace {
const bool s_registered = [] {
    TileSourceFactory::registerDriver("debug", [](const TileSourceOptions& o) { return new DebugTileSource(o); });
    return true;
}();
} // namespace

} // namespace Drivers
} // namespace osgEarth
