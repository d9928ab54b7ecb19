/*
 * Encodes images into byte strings and does the pixel work for building coarser tiles. Encoding
 * tries libpng directly for PNG and otherwise goes through the osgDB writer for the extension,
 * dropping alpha first for JPEG. For coarser tiles, halve shrinks an RGBA image to half size and
 * placeQuadrant copies such a half into its quarter of a larger tile.
 */
#include <osgEarth/ImageUtils>

#include <osgEarth/StringUtils>

#include <osgDB/Options>
#include <osgDB/ReaderWriter>
#include <osgDB/Registry>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace osgEarth {

namespace {

// zlib level of PNG tiles unless the write options say otherwise: level 2
// with the "up" filter takes a quarter of the time of the writers' default
// (level 6, adaptive filters) on map imagery, for tiles about twice as large.
const int s_pngLevel = 2;

// The prefix is cut before the aliases are compared, so "image/JPEG" becomes "jpeg" and then
// "jpg".
std::string normalFormat(const std::string& format)
{
    std::string f = toLower(format);
    const size_t slash = f.find('/');
    if (slash != std::string::npos)
        f = f.substr(slash + 1); // a mime type: "image/png"
    if (f == "jpeg")
        f = "jpg";
    if (f == "tiff")
        f = "tif";
    return f;
}

int pngLevel(const osgDB::Options* options)
{
    if (!options)
        return s_pngLevel;
    std::istringstream words(options->getOptionString());
    std::string word;
    while (words >> word) {
        int level = 0;
        // The first readable level wins and is clamped: "PNG_COMPRESSION 12" gives 9. A value that
        // is not a number puts the stream in a failed state, which ends the loop and leaves the
        // default.
        if (word == "PNG_COMPRESSION" && words >> level)
            return std::clamp(level, 0, 9);
    }
    return s_pngLevel;
}

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// libpng replaces a null flush function with its stdio one, which would treat the std::string
// behind the io pointer as a FILE.
void noFlush(png_structp) {}

// The PNG colour type of an 8-bit pixel format, -1 for formats PNG is not
// written from here.
int pngColorType(GLenum format)
{
    switch (format) {
    case GL_RGBA:
        return PNG_COLOR_TYPE_RGBA;
    case GL_RGB:
        return PNG_COLOR_TYPE_RGB;
    case GL_LUMINANCE:
    case GL_ALPHA:
    case GL_RED:
        return PNG_COLOR_TYPE_GRAY;
    case GL_LUMINANCE_ALPHA:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    default:
        return -1;
    }
}

// 8-bit grey, grey with alpha, RGB or RGBA through libpng; false for other
// layouts (left to the osgDB writer) and on errors.
bool encodePng(const osg::Image& image, int level, std::string& out)
{
    if (image.getDataType() != GL_UNSIGNED_BYTE || image.s() < 1 || image.t() < 1 || image.r() != 1 ||
        image.getPacking() != 1)
        return false;
    const int colorType = pngColorType(image.getPixelFormat());
    if (colorType < 0)
        return false;
    // With null handlers libpng uses its default error handler, which jumps back to the setjmp
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    std::string bytes;
    // Rows from the top of the picture: the image keeps them from the bottom.
    std::vector<png_bytep> rows(static_cast<size_t>(image.t()));
    for (int i = 0; i < image.t(); ++i)
        rows[i] = const_cast<png_bytep>(image.data(0, image.t() - 1 - i));
    // Set after setjmp and read after a longjmp from libpng's error handler.
    volatile bool ok = false;
    // setjmp returns 0 on the first pass. After a libpng error control comes back here with a
    // non-zero value, the block is skipped and ok stays false.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_set_write_fn(png, &bytes, appendBytes, noFlush);
        png_set_IHDR(png, info, image.s(), image.t(), 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, level);
        // Filtering only prepares rows for compression, so at level 0, where nothing is
        // compressed, it would be wasted work.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, level == 0 ? PNG_FILTER_NONE : PNG_FILTER_UP);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, info);
        ok = true;
    }
    // Reached on success, on error and when info could not be created, so the structs are freed on
    // each of these paths.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (ok)
        out.swap(bytes);
    return ok && !out.empty();
}

} // namespace

bool ImageUtils::isJpeg(const std::string& format)
{
    return normalFormat(format) == "jpg";
}

// Returns the image itself unless it is 8-bit RGBA bound for JPEG, so callers must not assume a
// copy. Alpha is discarded, not blended: a transparent pixel keeps its stored colour.
osg::ref_ptr<const osg::Image> ImageUtils::imageForFormat(const osg::Image* image, const std::string& format)
{
    if (!image || !isJpeg(format) || image->getPixelFormat() != GL_RGBA || image->getDataType() != GL_UNSIGNED_BYTE)
        return image;
    osg::ref_ptr<osg::Image> rgb = new osg::Image;
    rgb->allocateImage(image->s(), image->t(), 1, GL_RGB, GL_UNSIGNED_BYTE);
    for (int t = 0; t < image->t(); ++t) {
        const unsigned char* in = image->data(0, t);
        unsigned char* out = rgb->data(0, t);
        for (int x = 0; x < image->s(); ++x)
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = in[x * 4 + c];
    }
    return rgb;
}

bool ImageUtils::encodeImage(const osg::Image& image, const std::string& format, const osgDB::Options* options,
                             std::string& out)
{
    const std::string ext = normalFormat(format);
    // A layout or error that encodePng turns down is not final: out is still untouched and the
    // osgDB writer below gets its try.
    if (ext == "png" && encodePng(image, pngLevel(options), out))
        return true;
    osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension(ext);
    if (!rw)
        return false;
    osg::ref_ptr<const osg::Image> source = imageForFormat(&image, ext);
    std::ostringstream buffer;
    if (!rw->writeImage(*source, buffer, options).success())
        return false;
    out = buffer.str();
    return !out.empty();
}

// Averages each 2x2 block into one pixel. Returns null unless the input is 8-bit RGBA with even
// sides of at least 2, since an odd row or column would have no partner.
osg::ref_ptr<osg::Image> ImageUtils::halve(const osg::Image& in)
{
    if (in.getPixelFormat() != GL_RGBA || in.getDataType() != GL_UNSIGNED_BYTE || in.s() < 2 || in.t() < 2 ||
        in.s() % 2 || in.t() % 2 || in.r() != 1)
        return nullptr;
    const int w = in.s() / 2, h = in.t() / 2;
    osg::ref_ptr<osg::Image> out = new osg::Image;
    out->allocateImage(w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (int y = 0; y < h; ++y) {
        // Two neighbouring input rows feed one output row. Within them a[0..3] and a[4..7] are
        // adjacent pixels, hence the steps of 8 in and 4 out.
        const unsigned char* a = in.data(0, 2 * y);
        const unsigned char* b = in.data(0, 2 * y + 1);
        unsigned char* p = out->data(0, y);
        for (int x = 0; x < w; ++x, a += 8, b += 8, p += 4) {
            const unsigned alpha = a[3] + a[7] + b[3] + b[7];
            // Four opaque pixels need no weights. Adding 2 before dividing by 4 rounds to nearest:
            // 1, 2, 2, 2 sum to 7 and give 9 / 4 = 2.
            if (alpha == 4 * 255) {
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<unsigned char>((a[c] + a[4 + c] + b[c] + b[4 + c] + 2) / 4);
                p[3] = 255;
            } else if (alpha == 0) {
                // Handled apart because the weighted branch would divide by zero.
                std::memset(p, 0, 4);
            } else {
                // Colours are weighted by alpha so that transparent pixels do not darken edges.
                // One opaque pixel of value 200 beside three clear ones gives (200 * 255 + 127) /
                // 255 = 200, where a plain mean would give 50; its alpha becomes (255 + 2) / 4 =
                // 64.
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<unsigned char>(
                        (a[c] * a[3] + a[4 + c] * a[7] + b[c] * b[3] + b[4 + c] * b[7] + alpha / 2) / alpha);
                p[3] = static_cast<unsigned char>((alpha + 2) / 4);
            }
        }
    }
    return out;
}

// Bit 0 of quadrant selects the east half and bit 1 the south half. A quadrant above 3, a tile not
// exactly twice the size of half, or a format other than RGBA leaves the tile unchanged without
// notice.
void ImageUtils::placeQuadrant(const osg::Image& half, unsigned quadrant, osg::Image& tile)
{
    const int w = half.s(), h = half.t();
    if (quadrant > 3 || tile.s() != 2 * w || tile.t() != 2 * h || half.getPixelFormat() != GL_RGBA ||
        tile.getPixelFormat() != GL_RGBA)
        return;
    // Keys count rows from the north, images from the south.
    const int x0 = (quadrant & 1) ? w : 0;
    // With h = 128, quadrant 0 (north-west) starts at row 128, the upper half of a bottom-up
    // image, and quadrant 2 at row 0.
    const int y0 = (quadrant >> 1) ? 0 : h;
    for (int y = 0; y < h; ++y)
        std::memcpy(tile.data(x0, y0 + y), half.data(0, y), static_cast<size_t>(w) * 4);
}

} // namespace osgEarth
