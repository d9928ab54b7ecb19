/*
 * Checks image encoding by round trip, and the pixel arithmetic of halving and quadrant placement.
 * Generated images pass through ImageUtils::encodeImage into a byte string, which decode reads
 * back through osgDB's plugin for the extension, so no file is needed. Without such a plugin
 * decode returns null and the tests' assertions on it fail. The last test uses tiny images with
 * hand-worked results instead.
 */
#include <osgEarth/ImageUtils>

#include <osgDB/Options>
#include <osgDB/ReaderWriter>
#include <osgDB/Registry>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace osgEarth;

namespace {

// Fills each byte from its column, row and component, so that shifted or swapped pixels show up: s
// = 1, t = 2, c = 1 gives 7 + 26 + 61 = 94. components must match format, or bytes are left unset
// or written past the pixel. With the default width an RGB row is 111 bytes, not a multiple of
// four, which brings out mistakes in row padding.
osg::ref_ptr<osg::Image> makeImage(GLenum format, int components, int w = 37, int h = 19)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(w, h, 1, format, GL_UNSIGNED_BYTE);
    for (int t = 0; t < h; ++t)
        for (int s = 0; s < w; ++s)
            for (int c = 0; c < components; ++c)
                image->data(s, t)[c] = static_cast<unsigned char>((s * 7 + t * 13 + c * 61) % 256);
    return image;
}

osg::ref_ptr<osg::Image> decode(const std::string& bytes, const std::string& ext)
{
    osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension(ext);
    if (!rw)
        return nullptr;
    std::istringstream in(bytes);
    osgDB::ReaderWriter::ReadResult r = rw->readImage(in);
    // The returned ref_ptr takes its reference before the read result is destroyed, which keeps
    // the image alive.
    return r.validImage() ? r.getImage() : nullptr;
}

} // namespace

TEST(ImageUtilsTest, PngKeepsEveryPixelOfEachLayoutAtEveryLevel)
{
    struct Case
    {
        GLenum format;
        int components;
        const char* options;
    };
    for (const Case& c :
         {Case{GL_RGBA, 4, ""}, Case{GL_RGB, 3, ""}, Case{GL_LUMINANCE, 1, ""}, Case{GL_LUMINANCE_ALPHA, 2, ""},
          Case{GL_RGBA, 4, "PNG_COMPRESSION 9"}, Case{GL_RGB, 3, "PNG_COMPRESSION 0"}}) {
        osg::ref_ptr<osg::Image> image = makeImage(c.format, c.components);
        osg::ref_ptr<osgDB::Options> options = new osgDB::Options(c.options);
        std::string bytes;
        ASSERT_TRUE(ImageUtils::encodeImage(*image, "png", options.get(), bytes)) << c.options;
        // A PNG stream starts with one non-text byte, followed by these three letters.
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
        osg::ref_ptr<osg::Image> back = decode(bytes, "png");
        ASSERT_TRUE(back.valid()) << c.format;
        // The size checks are fatal because the byte comparison below runs over the source's full
        // length.
        ASSERT_EQ(back->s(), image->s());
        ASSERT_EQ(back->t(), image->t());
        EXPECT_EQ(back->getPixelFormat(), c.format);
        EXPECT_EQ(std::memcmp(back->data(), image->data(), image->getTotalSizeInBytes()), 0) << c.format;
    }
}

TEST(ImageUtilsTest, JpegDropsTheAlphaFirst)
{
    osg::ref_ptr<osg::Image> rgba = makeImage(GL_RGBA, 4);
    // The format may be given as an extension, in capitals or as a MIME type.
    for (const char* format : {"jpg", "JPEG", "image/jpeg"}) {
        EXPECT_TRUE(ImageUtils::isJpeg(format)) << format;
        std::string bytes;
        ASSERT_TRUE(ImageUtils::encodeImage(*rgba, format, nullptr, bytes)) << format;
        osg::ref_ptr<osg::Image> back = decode(bytes, "jpg");
        ASSERT_TRUE(back.valid()) << format;
        // JPEG is lossy, so only the layout and width are compared, not the pixels.
        EXPECT_EQ(back->getPixelFormat(), static_cast<GLenum>(GL_RGB));
        EXPECT_EQ(back->s(), rgba->s());
    }
    // Compares pointers: PNG can hold RGBA, so the same image is expected back, not a copy.
    EXPECT_EQ(ImageUtils::imageForFormat(rgba.get(), "png").get(), rgba.get());
    EXPECT_FALSE(ImageUtils::isJpeg("png"));
}

TEST(ImageUtilsTest, HalvingAveragesByAlphaAndQuadrantsLandWhereTheirKeysLie)
{
    struct Case
    {
        unsigned char a[4][4]; // four RGBA pixels of a 2 x 2 image
        unsigned char expected[4];
    };
    // In the second case only the two opaque pixels carry weight: red is (100 + 200) / 2 = 150,
    // and alpha is 510 / 4 = 127.5, rounded up to 128. In the third the alphas sum to zero, so the
    // hidden 9s must vanish and the result is all zero.
    const Case cases[] = {
        {{{10, 20, 30, 255}, {20, 30, 40, 255}, {30, 40, 50, 255}, {40, 50, 60, 255}}, {25, 35, 45, 255}},
        // Transparent pixels give no colour; alpha is the mean.
        {{{100, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, {200, 0, 0, 255}}, {150, 0, 0, 128}},
        {{{9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        osg::ref_ptr<osg::Image> image = new osg::Image;
        image->allocateImage(2, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        std::memcpy(image->data(), c.a, 16);
        osg::ref_ptr<osg::Image> half = ImageUtils::halve(*image);
        ASSERT_TRUE(half.valid());
        EXPECT_EQ(std::memcmp(half->data(), c.expected, 4), 0) << int(half->data()[0]) << " " << int(half->data()[3]);
    }
    // Halving gives null for a layout other than RGBA and for an odd width.
    EXPECT_FALSE(ImageUtils::halve(*makeImage(GL_RGB, 3, 4, 4)).valid());
    EXPECT_FALSE(ImageUtils::halve(*makeImage(GL_RGBA, 4, 3, 4)).valid());

    // Quadrant 0 is the north-west: the left of the upper rows (images keep rows from the south).
    osg::ref_ptr<osg::Image> tile = new osg::Image;
    tile->allocateImage(4, 4, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    std::memset(tile->data(), 0, tile->getTotalSizeInBytes());
    for (unsigned q = 0; q < 4; ++q) {
        osg::ref_ptr<osg::Image> half = new osg::Image;
        half->allocateImage(2, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE);
        // Each quadrant is filled with its index plus one, so a 0 left in the tile would mean that
        // nothing was placed there.
        std::memset(half->data(), static_cast<int>(q + 1), half->getTotalSizeInBytes());
        ImageUtils::placeQuadrant(*half, q, *tile);
    }
    // Row 3 is the northern edge, so the four corners read north-west 1, north-east 2, south-west
    // 3 and south-east 4.
    EXPECT_EQ(tile->data(0, 3)[0], 1);
    EXPECT_EQ(tile->data(3, 3)[0], 2);
    EXPECT_EQ(tile->data(0, 0)[0], 3);
    EXPECT_EQ(tile->data(3, 0)[0], 4);
}
