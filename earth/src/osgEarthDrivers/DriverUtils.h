#pragma once
// Helpers the tile and feature drivers share: GDAL start-up, reading the
// bytes of a local file or a web address, and decoding and encoding images.

#include <osgEarth/Status>
#include <osgEarth/URI>

#include <osg/Image>
#include <osg/ref_ptr>

#include <string>
#include <vector>

namespace osgDB {
class Options;
}

namespace osgEarth {
class DataExtent;
class GeoExtent;
class ProgressCallback;
class SpatialReference;

namespace Drivers {

class DriverUtils
{
public:
    // Registers GDAL's raster and vector drivers once per process.
    static void initGDAL();

    // The full location of a URI; one without a context of its own resolves
    // against the context stored in the read options.
    static std::string resolve(const URI& uri, const osgDB::Options* dbOptions);

    // True for an http(s) address.
    static bool isRemote(const std::string& location);

    /**
     * The bytes at a location: a local file or an http(s) address read with
     * the engine's HTTP client. A missing file or a failed request gives an
     * error status (ResourceUnavailable for "not there", 404 included). The
     * mime type is filled for web answers.
     */
    static Status readBytes(const std::string& location, const osgDB::Options* dbOptions, ProgressCallback* progress,
                            std::string& out, std::string* outMimeType = nullptr);

    // An image decoded from encoded bytes; the format comes from the bytes
    // themselves, else from the hint (an extension or a mime type). Null when
    // no reader decodes them.
    static osg::ref_ptr<osg::Image> decodeImage(const std::string& bytes, const std::string& hint = std::string());

    // An image encoded in a format ("png", "jpg", "tif"...); false when it cannot be.
    static bool encodeImage(const osg::Image& image, const std::string& format, std::string& out);

    // Writes bytes to a file, making its folders first.
    static bool writeFile(const std::string& path, const std::string& bytes);

    // The parts of a list separated by ';', ',' or blanks, lower-cased, without leading dots.
    static std::vector<std::string> splitExtensions(const std::string& text);

    // The union of data extents in one reference, clipped to within; invalid
    // when there are none (a store made for data over part of its profile
    // describes that part, not the whole profile).
    static GeoExtent dataBox(const std::vector<DataExtent>& extents, const GeoExtent& within);

    /**
     * The regular files below a folder, at any depth, in name order, whose
     * extension is in white (any when empty) and not in black. The walk
     * stays on the folder's file system (a mounted one below it, or a link
     * to a file on another, is left out) and skips special files (pipes,
     * sockets, devices), whose opening could wait for ever.
     */
    static std::vector<std::string> filesBelow(const std::string& folder, const std::vector<std::string>& white,
                                               const std::vector<std::string>& black);

    // True for a local path that exists and is neither a folder nor a
    // regular file: a pipe, a socket or a device.
    static bool isSpecialFile(const std::string& path);

    // The extension that goes with a format or mime type ("image/png" -> "png", "jpeg" -> "jpg").
    static std::string extensionForFormat(const std::string& formatOrMime);
};

} // namespace Drivers
} // namespace osgEarth
