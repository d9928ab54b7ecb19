/*
 * Reads SVG images into small osg::Image objects. A name goes either to DownloadManager or to a
 * QImageReader on the local file, and a stream is first copied into memory; each route decodes
 * through decodeBounded and ends in qimageToOsgImage. The size is limited twice: before decoding
 * where the format declares its size, and again on the finished image. Writing is not supported.
 */
#include "ReaderWriterQIMG.h"

#include "DownloadManager.h"
#include "SysTextCode.h"

#include <QBuffer>
#include <QGLWidget>
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <istream>
#include <osg/Image>
#include <osgDB/FileNameUtils>

ReaderWriterQIMG::ReaderWriterQIMG()
{
    supportsExtension("svg", "SVG Image format");
    // Addresses ending in ".svg" are handed to this reader, not to curl.
    supportsProtocol("http", "Read SVG images over HTTP.");
    // Qt does the TLS work, so this needs a Qt with a usable TLS backend.
    supportsProtocol("https", "Read SVG images over HTTPS.");
}

ReaderWriterQIMG::~ReaderWriterQIMG() = default;

osgDB::ReaderWriter::ReadResult ReaderWriterQIMG::readObject(std::istream& in, const Options* options) const
{
    return readImage(in, options);
}

osgDB::ReaderWriter::ReadResult ReaderWriterQIMG::readObject(const std::string& fileName, const Options* options) const
{
    return readImage(fileName, options);
}

osgDB::ReaderWriter::ReadResult ReaderWriterQIMG::readImage(const std::string& fileName, const Options*) const
{
    const std::string ext = osgDB::getLowerCaseFileExtension(fileName);
    if (!acceptsExtension(ext)) {
        // Lets osgDB go on to another reader instead of reporting a failure.
        return ReadResult::FILE_NOT_HANDLED;
    }
    // Names reach osgDB as UTF-8 here, whatever the process locale says.
    const QString name = QString::fromUtf8(fileName.c_str());
    QImage decoded;
    if (osgDB::containsServerAddress(fileName)) {
        // Blocks this thread until the download ends. A failure comes back as a null image, which
        // the check after the conversion turns into a read error.
        DownloadManager download;
        decoded = download.downloadImage(name);
    } else {
        QImageReader reader(name, ext.c_str());
        decoded = decodeBounded(reader);
        if (decoded.isNull()) {
            return ReadResult::ERROR_IN_READING_FILE;
        }
    }
    osg::ref_ptr<osg::Image> image = qimageToOsgImage(decoded);
    if (!image) {
        return ReadResult::ERROR_IN_READING_FILE;
    }
    image->setFileName(osgDB::getSysTextCode(fileName));
    return ReadResult(image.get());
}

osgDB::ReaderWriter::ReadResult ReaderWriterQIMG::readImage(std::istream& in, const Options*) const
{
    // The length comes from seeking to the end, so the stream must be seekable; on one that is
    // not, the check below fails the read.
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (!in || length <= 0) {
        return ReadResult::ERROR_IN_READING_FILE;
    }
    QByteArray bytes(static_cast<int>(length), '\0');
    in.read(bytes.data(), length);
    // Drops the zero padding when fewer bytes arrive than the length promised.
    bytes.resize(static_cast<int>(in.gcount()));
    // A stream has no name to take a format from, so Qt detects it from the content.
    const QImage decoded = decodeBounded(bytes);
    osg::ref_ptr<osg::Image> image = qimageToOsgImage(decoded);
    // Bytes that do not decode are a failed read, not an empty success.
    if (!image) {
        return ReadResult::ERROR_IN_READING_FILE;
    }
    return ReadResult(image.get());
}

osgDB::ReaderWriter::WriteResult ReaderWriterQIMG::writeImage(const osg::Image&, std::ostream&, const Options*) const
{
    return WriteResult(WriteResult::ERROR_IN_WRITING_FILE);
}

osgDB::ReaderWriter::WriteResult ReaderWriterQIMG::writeImage(const osg::Image&, const std::string& fileName,
                                                              const Options*) const
{
    if (!acceptsExtension(osgDB::getLowerCaseFileExtension(fileName))) {
        return WriteResult(WriteResult::FILE_NOT_HANDLED);
    }
    // The extension is ours but there is no encoder, so this is an error, while other extensions
    // are left to other writers.
    return WriteResult(WriteResult::ERROR_IN_WRITING_FILE);
}

osg::ref_ptr<osg::Image> ReaderWriterQIMG::qimageToOsgImage(const QImage& qimage)
{
    if (qimage.isNull() || qimage.width() == 0) {
        return nullptr;
    }
    const QImage gl = QGLWidget::convertToGLFormat(qimage);
    // Four bytes per pixel leave no row padding, which matches the packing of 1 below: 48 x 32
    // gives 192 * 32 = 6144 bytes.
    const int bytes = gl.bytesPerLine() * gl.height();
    auto* data = new unsigned char[bytes];
    std::memcpy(data, gl.constBits(), bytes);

    osg::ref_ptr<osg::Image> image = new osg::Image;
    // USE_NEW_DELETE hands the array to the image, which frees it with delete[]; do not free it
    // here.
    image->setImage(gl.width(), gl.height(), 1, 4, GL_RGBA, GL_UNSIGNED_BYTE, data, osg::Image::USE_NEW_DELETE, 1, 0);
    // Catches images that decodeBounded could not scale, such as those with no declared size.
    // Proportions are not kept: 100 x 20 becomes 64 x 64.
    if (gl.width() > MaxSize || gl.height() > MaxSize) {
        image->scaleImage(MaxSize, MaxSize, 1);
    }
    return image;
}

QImage ReaderWriterQIMG::decodeBounded(QImageReader& reader)
{
    // Asks for the size without decoding the pixels. It is invalid when the format cannot tell,
    // and the image is then read as it is.
    const QSize declared = reader.size();
    if (declared.isValid() && (declared.width() > MaxSize || declared.height() > MaxSize)) {
        // Only a drawing renders at any size for the same cost; raster
        // formats decode whole before they scale.
        const bool drawing = reader.format() == "svg" || reader.format() == "svgz";
        // The limit is 67108864 pixels: 10000 x 7000 is refused, 8000 x 8000 passes. The 64-bit
        // product matters, as 50000 x 50000 would overflow an int.
        if (!drawing && qint64(declared.width()) * declared.height() > MaxDecodePixels) {
            return QImage();
        }
        if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
            // Must be set before read, which is when the scaling or rendering takes place.
            reader.setScaledSize(QSize(MaxSize, MaxSize));
        }
    }
    return reader.read();
}

QImage ReaderWriterQIMG::decodeBounded(const QByteArray& bytes, const char* format)
{
    // QBuffer wants a non-const array. Qt shares the bytes between the copies, so reading
    // duplicates nothing.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return decodeBounded(reader);
}
