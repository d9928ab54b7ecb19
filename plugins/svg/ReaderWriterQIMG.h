#pragma once
// osgDB reader of SVG images through Qt's image formats, from local files and
// from web addresses. Images are kept small: at most 64 x 64 pixels.
#include <QtGlobal>
#include <osgDB/ReaderWriter>

class QImage;
class QImageReader;

class ReaderWriterQIMG : public osgDB::ReaderWriter
{
public:
    ReaderWriterQIMG();
    ~ReaderWriterQIMG() override;

    const char* className() const override { return "QIMG Image Reader"; }

    ReadResult readObject(std::istream& in, const Options* options = nullptr) const override;
    ReadResult readObject(const std::string& fileName, const Options* options = nullptr) const override;
    ReadResult readImage(std::istream& in, const Options* options = nullptr) const override;
    ReadResult readImage(const std::string& fileName, const Options* options = nullptr) const override;
    WriteResult writeImage(const osg::Image& image, std::ostream& out, const Options* options = nullptr) const override;
    WriteResult writeImage(const osg::Image& image, const std::string& fileName,
                           const Options* options = nullptr) const override;

    // The image in OpenGL's row order (bottom row first) as RGBA bytes, scaled
    // to exactly 64 x 64 when wider or higher than 64; null for a null or
    // empty image.
    static osg::ref_ptr<osg::Image> qimageToOsgImage(const QImage& image);
    // Decodes an image no bigger than it will be kept: the declared size is
    // read first, and an image wider or higher than 64 is decoded (an SVG
    // rendered) straight at 64 x 64. A raster image that declares more than
    // MaxDecodePixels is refused (a null image).
    static QImage decodeBounded(QImageReader& reader);
    static QImage decodeBounded(const QByteArray& bytes, const char* format = nullptr);

    static constexpr int MaxSize = 64;
    static constexpr qint64 MaxDecodePixels = qint64(8192) * 8192;
};
