/*
 * Helpers shared by the data drivers: finding where a source lives, reading its bytes from disk or
 * over HTTP, turning bytes into images and back, and picking files from a folder. A typical path
 * runs from resolve() through readBytes() to decodeImage(), with the MIME type of the response
 * serving as the hint for the format. The functions keep no state apart from the one-time GDAL
 * setup. Failures are reported by a Status, a null image, false or an empty list.
 */
#include "DriverUtils.h"

#include <osgEarth/DataExtent>
#include <osgEarth/HTTPClient>
#include <osgEarth/ImageUtils>
#include <osgEarth/Registry>
#include <osgEarth/StringUtils>

#include <gdal.h>

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/ReaderWriter>
#include <osgDB/Registry>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include <sys/stat.h>

namespace osgEarth {
namespace Drivers {

void DriverUtils::initGDAL()
{
    static std::once_flag once;
    // Later calls return at once, and threads that arrive during the first call wait until it has
    // finished, so nobody goes on with GDAL half set up.
    std::call_once(once, [] {
        GDALAllRegister();
        Registry::applyRasterCacheSize();
    });
}

std::string DriverUtils::resolve(const URI& uri, const osgDB::Options* dbOptions)
{
    // The URI's own context wins. The one from the options is used only if the URI has none, and
    // if that is empty too, the URI's full form is returned.
    if (uri.context().empty() && dbOptions) {
        URIContext context(dbOptions);
        if (!context.empty())
            return context.getCanonicalPath(uri.base());
    }
    return uri.full();
}

bool DriverUtils::isRemote(const std::string& location)
{
    return HTTPClient::isHttpURL(location);
}

// Reads a whole file or HTTP response into out, which is cleared first so that old bytes don't
// survive a failed request. outMimeType may be null and is written only after a successful HTTP
// request; a local read leaves it untouched.
Status DriverUtils::readBytes(const std::string& location, const osgDB::Options* dbOptions, ProgressCallback* progress,
                              std::string& out, std::string* outMimeType)
{
    out.clear();
    if (isRemote(location)) {
        HTTPResponse response = HTTPClient::get(HTTPRequest(location), dbOptions, progress);
        // Tested first, so that a cancelled request is reported as such and not as a failed one.
        if (response.isCancelled())
            return Status(Status::GeneralError, "Cancelled");
        if (!response.isOK()) {
            // A code of 404 with the message "Not Found" reads "HTTP 404: Not Found". Code 0 means
            // there is no HTTP status to name.
            std::ostringstream msg;
            if (response.isTimedOut())
                msg << "Timed out";
            else if (response.getCode() != 0)
                msg << "HTTP " << response.getCode();
            else
                msg << "Request failed";
            if (!response.getMessage().empty())
                msg << ": " << response.getMessage();
            return Status(Status::ResourceUnavailable, msg.str());
        }
        // A successful response without parts still counts as OK and leaves out empty.
        if (response.getNumParts() > 0)
            out = response.getPartAsString(0);
        if (outMimeType)
            *outMimeType = response.getMimeType();
        return Status::OK();
    }
    std::ifstream in(location, std::ios::binary);
    if (!in)
        return Status(Status::ResourceUnavailable, "Cannot open \"" + location + "\"");
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return Status(Status::ResourceUnavailable, "Cannot read \"" + location + "\"");
    return Status::OK();
}

namespace {

// Tells the format from the leading bytes and returns an empty string if none match. Each size
// check guards the bytes that are then looked at.
std::string formatFromBytes(const std::string& b)
{
    if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return "png";
    if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8)
        return "jpg";
    if (b.size() >= 4 && b.compare(0, 4, "GIF8") == 0)
        return "gif";
    // The length is given explicitly because the signature contains a zero byte, at which a plain
    // literal would end.
    if (b.size() >= 4 &&
        (b.compare(0, 4, std::string("II*\0", 4)) == 0 || b.compare(0, 4, std::string("MM\0*", 4)) == 0))
        return "tif";
    // RIFF is a container used by other formats as well, so the tag at offset 8 must match too,
    // which takes 12 bytes.
    if (b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0)
        return "webp";
    if (b.size() >= 2 && b.compare(0, 2, "BM") == 0)
        return "bmp";
    return std::string();
}

} // namespace

// Accepts a MIME type, a format name or an extension: "image/JPEG; q=1" is lowered, cut to "jpeg;
// q=1", then to "jpeg", and comes out as "jpg". Names without an alias pass through unchanged.
std::string DriverUtils::extensionForFormat(const std::string& formatOrMime)
{
    std::string f = toLower(trim(formatOrMime));
    const std::string::size_type slash = f.find('/');
    if (slash != std::string::npos)
        f = f.substr(slash + 1);
    const std::string::size_type semi = f.find(';');
    if (semi != std::string::npos)
        f = f.substr(0, semi);
    if (!f.empty() && f[0] == '.')
        f = f.substr(1);
    if (f == "jpeg" || f == "pjpeg")
        return "jpg";
    if (f == "tiff")
        return "tif";
    if (f == "x-png" || f == "pngraw")
        return "png";
    return f;
}

osg::ref_ptr<osg::Image> DriverUtils::decodeImage(const std::string& bytes, const std::string& hint)
{
    if (bytes.empty())
        return nullptr;
    // The bytes outrank the hint, so a PNG served as "image/jpeg" still goes to the PNG reader.
    // The hint decides only when the signature is unknown.
    std::string format = formatFromBytes(bytes);
    if (format.empty())
        format = extensionForFormat(hint);
    if (format.empty())
        return nullptr;
    osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension(format);
    if (!rw)
        return nullptr;
    std::istringstream in(bytes);
    osgDB::ReaderWriter::ReadResult rr = rw->readImage(in);
    if (!rr.validImage())
        return nullptr;
    // The returned reference is taken before the read result goes away, so the image outlives it.
    return rr.getImage();
}

bool DriverUtils::encodeImage(const osg::Image& image, const std::string& format, std::string& out)
{
    return ImageUtils::encodeImage(image, extensionForFormat(format), nullptr, out);
}

bool DriverUtils::writeFile(const std::string& path, const std::string& bytes)
{
    std::error_code ec;
    // Missing parent folders are created. An error there isn't tested by itself: the file then
    // can't be opened, and the function returns false.
    const std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<std::string> DriverUtils::splitExtensions(const std::string& text)
{
    std::vector<std::string> out;
    std::string current;
    // Ends the current entry. Leading dots and stars are dropped and empty entries skipped, so
    // "*.TIF; .png" gives "tif" and "png", although the semicolon and the space each end an entry.
    auto flush = [&] {
        std::string e = toLower(trim(current));
        while (!e.empty() && (e[0] == '.' || e[0] == '*'))
            e = e.substr(1);
        if (!e.empty())
            out.push_back(e);
        current.clear();
    };
    for (char c : text) {
        if (c == ';' || c == ',' || c == ' ' || c == '\t')
            flush();
        else
            current += c;
    }
    // The last entry has no separator after it and would be lost without this call.
    flush();
    return out;
}

// Joins the extents after converting each to the reference system of within, then cuts the result
// to within: data from 5 to 20 in a range of 0 to 10 gives 5 to 10. Extents that can't be
// converted are left out, and if none remain the invalid box is returned.
GeoExtent DriverUtils::dataBox(const std::vector<DataExtent>& extents, const GeoExtent& within)
{
    GeoExtent box;
    for (const DataExtent& e : extents) {
        const GeoExtent area = e.transform(within.getSRS());
        if (area.isValid() && !box.isValid())
            box = area;
        else if (area.isValid())
            box.expandToInclude(area);
    }
    if (!box.isValid())
        return box;
    return GeoExtent(within.getSRS(), std::max(box.xMin(), within.xMin()), std::max(box.yMin(), within.yMin()),
                     std::min(box.xMax(), within.xMax()), std::min(box.yMax(), within.yMax()));
}

std::vector<std::string> DriverUtils::filesBelow(const std::string& folder, const std::vector<std::string>& white,
                                                 const std::vector<std::string>& black)
{
    std::vector<std::string> names;
    struct stat root;
    // A folder that is missing, or a path that isn't a folder, gives an empty list, not an error.
    if (::stat(folder.c_str(), &root) != 0 || !S_ISDIR(root.st_mode))
        return names;
    std::error_code ec;
    namespace fs = std::filesystem;
    // With the error code passed in, a failing step ends the walk instead of throwing; the names
    // found so far are still returned.
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The entry itself, a link followed: where it lives and what it is.
        struct stat st;
        // Fails for a link whose target is gone, which is then skipped.
        if (::stat(it->path().c_str(), &st) != 0)
            continue;
        // Entries on another device are neither listed nor entered, so the walk stays on the file
        // system of the starting folder.
        if (st.st_dev != root.st_dev) {
            it.disable_recursion_pending();
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        // "B.TIF" is compared as "tif", so both lists must hold lower-case extensions without a
        // dot, the form splitExtensions() returns.
        std::string ext = toLower(it->path().extension().string());
        if (!ext.empty() && ext[0] == '.')
            ext = ext.substr(1);
        // An empty white list admits every extension. The black list is checked afterwards, so an
        // extension on both lists is left out.
        if (!white.empty() && std::find(white.begin(), white.end(), ext) == white.end())
            continue;
        if (std::find(black.begin(), black.end(), ext) != black.end())
            continue;
        names.push_back(it->path().string());
    }
    // The order of a directory walk is unspecified; sorting gives the same list for the same
    // files.
    std::sort(names.begin(), names.end());
    return names;
}

// True for an existing local path that is neither a folder nor a regular file, such as a pipe or a
// device. Links are followed, and a missing path gives false.
bool DriverUtils::isSpecialFile(const std::string& path)
{
    struct stat st;
    return !isRemote(path) && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
}

} // namespace Drivers
} // namespace osgEarth
