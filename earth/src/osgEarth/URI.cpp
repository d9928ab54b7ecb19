/*
 * Resolves locations against the place they were written in and reads them as objects, nodes,
 * images or text. A URI keeps the location as given and a full form that URIContext works out from
 * its referrer. The read methods share one path: an installed callback is asked first, then the
 * HTTP client or the local disk is used, depending on the address. Failures come back as a
 * ReadResult whose code tells the reason.
 */
#include <osgEarth/HTTPClient>
#include <osgEarth/Notify>
#include <osgEarth/Registry>
#include <osgEarth/StringUtils>
#include <osgEarth/URI>

#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Options>
#include <osgDB/ReadFile>

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

namespace osgEarth {

namespace {

// URIContext writes and reads the referrer in the options under this key.
const char* const CONTEXT_KEY = "osgEarth::URIContext::referrer";

// "http://", "https://", "ftp://" or "ftps://" (any letter case).
bool hasServerAddress(const std::string& s)
{
    const std::string::size_type pos = s.find("://");
    if (pos == std::string::npos)
        return false;
    const std::string scheme = toLower(s.substr(0, pos));
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "ftps";
}

bool isDrivePath(const std::string& s)
{
    // The cast matters: isalpha is undefined for negative char values.
    return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

bool isAbsolute(const std::string& s)
{
    return hasServerAddress(s) || isDrivePath(s) || (!s.empty() && (s[0] == '/' || s[0] == '\\'));
}

// Folds "." and ".." segments of a path whose separators are '/'. The part
// before the first segment (a server address, a drive, a leading '/') is kept.
std::string foldSegments(const std::string& path)
{
    std::string prefix;
    std::string rest = path;
    const std::string::size_type scheme = rest.find("://");
    if (scheme != std::string::npos) {
        const std::string::size_type slash = rest.find('/', scheme + 3);
        // An address with no slash after the host has nothing to fold.
        if (slash == std::string::npos)
            return rest;
        prefix = rest.substr(0, slash + 1);
        rest = rest.substr(slash + 1);
    } else if (isDrivePath(rest)) {
        // A drive without a slash, as in C:data, keeps its relative meaning because no slash is
        // added.
        prefix = rest.substr(0, 2);
        rest = rest.substr(2);
        if (!rest.empty() && rest[0] == '/') {
            prefix += '/';
            rest = rest.substr(1);
        }
    } else if (!rest.empty() && rest[0] == '/') {
        prefix = "/";
        rest = rest.substr(1);
    }

    // Keep the query part of an address as it stands.
    std::string query;
    // Cut off before splitting, so that dots and slashes inside a query are not folded.
    const std::string::size_type q = rest.find('?');
    if (q != std::string::npos) {
        query = rest.substr(q);
        rest = rest.substr(0, q);
    }

    // For /a/./b/../c.png the single dot is skipped, the b is popped by the double dot, and
    // /a/c.png remains.
    StringVector parts = split(rest, '/');
    StringVector out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        const bool last = i + 1 == parts.size();
        if (p == ".")
            continue;
        // Doubled slashes collapse, while an empty last part is kept so that a closing slash
        // survives.
        if (p.empty() && !last)
            continue;
        if (p == "..") {
            // With a prefix, a ".." at the top is dropped, so /../a becomes /a; without one it is
            // kept, and a second ".." must not pop the first.
            if (!out.empty() && out.back() != "..")
                out.pop_back();
            else if (prefix.empty())
                out.push_back(p); // a relative path may climb above its start
            continue;
        }
        out.push_back(p);
    }
    return prefix + joinStrings(out, '/') + query;
}

// The text of a local file, or a failed result.
ReadResult readLocalString(const std::string& path)
{
    // Binary mode hands the bytes over without line end conversion.
    std::ifstream in(path.c_str(), std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        ReadResult r(ReadResult::RESULT_NOT_FOUND);
        r.setErrorDetail("cannot open " + path);
        return r;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    // Tests the file, not buf: an empty file sets the fail bit on buf only and so still succeeds
    // with empty text.
    if (in.bad()) {
        ReadResult r(ReadResult::RESULT_READER_ERROR);
        r.setErrorDetail("cannot read " + path);
        return r;
    }
    return ReadResult(buf.str());
}

// Reading of server addresses. The engine has no network reader of its own
// here: remote reads are answered by the installed URIReadCallback, and
// without one they report RESULT_NOT_IMPLEMENTED. An HTTP reader plugs in at
// this single point.
enum class Kind
{
    OBJECT,
    NODE,
    IMAGE
};

// One read of a kind by a reader: a ReaderWriter over a stream, or the
// registry over a file.
template <class Reader, class Input>
osgDB::ReaderWriter::ReadResult readKind(Reader& reader, Kind kind, Input& input, const osgDB::Options* options)
{
    switch (kind) {
    case Kind::NODE:
        return reader.readNode(input, options);
    case Kind::IMAGE:
        return reader.readImage(input, options);
    case Kind::OBJECT:
        break;
    }
    return reader.readObject(input, options);
}

ReadResult fromResponse(const HTTPResponse& response, const std::string& url)
{
    ReadResult::Code code = ReadResult::RESULT_UNKNOWN_ERROR;
    // Cancel and timeout are settled before the status code is looked at. A code with no case of
    // its own, such as 403, stays an unknown error.
    if (response.isCancelled())
        code = ReadResult::RESULT_CANCELED;
    else if (response.isTimedOut())
        code = ReadResult::RESULT_TIMEOUT;
    else if (response.getCode() == 404)
        code = ReadResult::RESULT_NOT_FOUND;
    else if (response.getCode() == 304)
        code = ReadResult::RESULT_NOT_MODIFIED;
    else if (response.getCodeCategory() == HTTPResponse::CATEGORY_SERVER_ERROR)
        code = ReadResult::RESULT_SERVER_ERROR;
    ReadResult r(code);
    r.setErrorDetail("HTTP " + std::to_string(response.getCode()) + " reading " + url);
    return r;
}

// Remote reads go through the HTTP client; bodies of images and nodes are
// decoded by the osgDB reader for their mime type, or else for the extension
// of the address's path.
ReadResult readRemote(const std::string& url, Kind kind, bool asText, const osgDB::Options* options,
                      ProgressCallback* progress)
{
    // Server addresses that the HTTP client does not accept end here.
    if (!HTTPClient::isHttpURL(url)) {
        ReadResult r(ReadResult::RESULT_NOT_IMPLEMENTED);
        r.setErrorDetail("no reader for server address " + url);
        return r;
    }
    // Text is returned as received, without a decoder, and kind is not used.
    if (asText) {
        std::string text;
        HTTPResponse response = HTTPClient::readString(url, text, options, progress);
        return response.isOK() ? ReadResult(text) : fromResponse(response, url);
    }
    HTTPResponse response = HTTPClient::get(url, options, progress);
    if (!response.isOK())
        return fromResponse(response, url);

    osgDB::Registry* reg = osgDB::Registry::instance();
    osgDB::ReaderWriter* rw = nullptr;
    // The mime type goes first, since an address need not end in a file extension.
    if (!response.getMimeType().empty())
        rw = reg->getReaderWriterForMimeType(response.getMimeType());
    if (!rw) {
        // Query and fragment are cut so that tile.png?v=2 still yields png; with neither, npos
        // keeps the whole address.
        std::string path = url.substr(0, url.find_first_of("?#"));
        rw = reg->getReaderWriterForExtension(osgDB::getLowerCaseFileExtension(path));
    }
    if (!rw) {
        ReadResult r(ReadResult::RESULT_NO_READER);
        r.setErrorDetail("no reader for the answer from " + url);
        return r;
    }
    // Only the first part of the answer is decoded.
    std::istringstream in(response.getPartAsString(0));
    osgDB::ReaderWriter::ReadResult rr = readKind(*rw, kind, in, options);
    if (!rr.success() || !rr.getObject()) {
        ReadResult r(ReadResult::RESULT_READER_ERROR);
        r.setErrorDetail("could not decode the answer from " + url);
        return r;
    }
    return ReadResult(rr.getObject());
}

ReadResult readLocalObject(const std::string& path, Kind kind, const osgDB::Options* options)
{
    // Checked beforehand so that a missing file is told apart from one that no reader takes.
    if (!osgDB::fileExists(path)) {
        ReadResult r(ReadResult::RESULT_NOT_FOUND);
        r.setErrorDetail("no file " + path);
        return r;
    }
    osgDB::ReaderWriter::ReadResult rr = readKind(*osgDB::Registry::instance(), kind, path, options);
    // Taken by kind, so a reader that succeeds with another type of object leaves this null and
    // the read fails.
    osg::Object* obj = nullptr;
    if (kind == Kind::NODE)
        obj = rr.getNode();
    else if (kind == Kind::IMAGE)
        obj = rr.getImage();
    else
        obj = rr.getObject();
    if (rr.success() && obj) {
        ReadResult r(obj);
        r.setIsFromCache(rr.loadedFromCache());
        return r;
    }
    // Not handled means that no plugin took the file; other failures count as reader errors.
    ReadResult r(rr.status() == osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED ? ReadResult::RESULT_NO_READER
                                                                                  : ReadResult::RESULT_READER_ERROR);
    r.setErrorDetail(rr.message());
    return r;
}

} // namespace

// --- URIContext -------------------------------------------------------------

URIContext::URIContext(const osgDB::Options* options)
{
    if (options)
        _referrer = options->getPluginStringData(CONTEXT_KEY);
}

void URIContext::store(osgDB::Options* options) const
{
    if (options)
        options->setPluginStringData(CONTEXT_KEY, _referrer);
}

// Gives an address or path resolved against the referrer. For the referrer /maps/world.earth, the
// target ../img/a.png is joined to the folder as /maps/../img/a.png and folded to /img/a.png. A
// server address given as the target is returned as it is.
std::string URIContext::getCanonicalPath(const std::string& target) const
{
    if (target.empty())
        return target;
    std::string t = target;
    // Folding splits on '/' only, so local backslashes are turned first.
    if (!hasServerAddress(t))
        replaceIn(t, "\\", "/");
    if (isAbsolute(t) || _referrer.empty())
        return hasServerAddress(t) ? t : foldSegments(t);

    std::string ref = _referrer;
    if (!hasServerAddress(ref))
        replaceIn(ref, "\\", "/");
    // The folder of the referrer: a referrer ending in '/' is a folder itself.
    std::string folder;
    if (!ref.empty() && ref.back() == '/') {
        folder = ref.substr(0, ref.size() - 1);
    } else {
        // A slash inside the query must not be taken for the end of the folder.
        const std::string::size_type q = ref.find('?');
        const std::string noQuery = q == std::string::npos ? ref : ref.substr(0, q);
        const std::string::size_type slash = noQuery.rfind('/');
        folder = slash == std::string::npos ? std::string() : noQuery.substr(0, slash);
        // "http://host" has no path of its own: the host is the folder.
        if (hasServerAddress(noQuery) && noQuery.find('/', noQuery.find("://") + 3) == std::string::npos)
            folder = noQuery;
    }
    // For /world.earth the last slash is at position 0 and the folder comes out empty; the root
    // must be put back or the result would turn relative.
    if (folder.empty() && !ref.empty() && ref[0] == '/')
        folder = "/";
    const std::string joined = folder.empty() ? t : (folder.back() == '/' ? folder + t : folder + "/" + t);
    return foldSegments(joined);
}

// --- ReadResult -------------------------------------------------------------

osg::Image* ReadResult::releaseImage()
{
    osg::Image* image = getImage();
    // release gives up the reference without deleting the object, so the caller takes over
    // ownership. A result of another type stays held and null is returned.
    if (image)
        _result.release();
    return image;
}

osg::Node* ReadResult::releaseNode()
{
    // Ownership passes to the caller as in releaseImage.
    osg::Node* node = getNode();
    if (node)
        _result.release();
    return node;
}

// Takes a plain number, so values outside the enum are possible; these and the unlisted codes give
// the default text.
std::string ReadResult::getResultCodeString(unsigned code)
{
    switch (code) {
    case RESULT_OK:
        return "OK";
    case RESULT_CANCELED:
        return "Read canceled";
    case RESULT_NOT_FOUND:
        return "Target not found";
    case RESULT_EXPIRED:
        return "Target expired";
    case RESULT_SERVER_ERROR:
        return "Server reported error";
    case RESULT_TIMEOUT:
        return "Read timed out";
    case RESULT_NO_READER:
        return "No suitable ReaderWriter found";
    case RESULT_READER_ERROR:
        return "ReaderWriter error";
    case RESULT_NOT_IMPLEMENTED:
        return "Not implemented";
    case RESULT_NOT_MODIFIED:
        return "Not modified";
    default:
        return "Unknown error";
    }
}

// --- URIReadCallback --------------------------------------------------------

ReadResult URIReadCallback::readObject(const std::string&, const osgDB::Options*)
{
    // This code tells readThrough to go on to the network or disk, so a callback need override
    // only the kinds it serves.
    return ReadResult(ReadResult::RESULT_NOT_IMPLEMENTED);
}

ReadResult URIReadCallback::readNode(const std::string&, const osgDB::Options*)
{
    return ReadResult(ReadResult::RESULT_NOT_IMPLEMENTED);
}

ReadResult URIReadCallback::readImage(const std::string&, const osgDB::Options*)
{
    return ReadResult(ReadResult::RESULT_NOT_IMPLEMENTED);
}

ReadResult URIReadCallback::readString(const std::string&, const osgDB::Options*)
{
    return ReadResult(ReadResult::RESULT_NOT_IMPLEMENTED);
}

ReadResult URIReadCallback::readConfig(const std::string&, const osgDB::Options*)
{
    return ReadResult(ReadResult::RESULT_NOT_IMPLEMENTED);
}

// --- URI --------------------------------------------------------------------

URI::URI(const std::string& location) : URI(location, URIContext()) {}

// A null pointer becomes an empty location, since std::string cannot be built from null.
URI::URI(const char* location) : URI(std::string(location ? location : ""), URIContext()) {}

URI::URI(const std::string& location, const URIContext& context) : _baseURI(location), _context(context)
{
    // _baseURI keeps the text as written; only this form is resolved.
    _fullURI = context.getCanonicalPath(location);
}

URI::URI(const Config& conf) : URI(conf.value(), URIContext(conf.referrer())) {}

bool URI::isRemote() const
{
    return hasServerAddress(_fullURI);
}

// The suffix goes on the end of both forms as it stands, without a separator and without resolving
// again, so a ".." in it is not folded.
URI URI::append(const std::string& suffix) const
{
    URI u;
    u._baseURI = _baseURI + suffix;
    u._fullURI = _fullURI + suffix;
    u._context = _context;
    return u;
}

Config URI::getConfig() const
{
    // The location is stored as written, together with its referrer, so the constructor from
    // Config can resolve it again.
    Config conf("uri", _baseURI);
    conf.setReferrer(_context.referrer());
    return conf;
}

namespace {
using CallbackRead = ReadResult (URIReadCallback::*)(const std::string&, const osgDB::Options*);

// Every read of a URI goes the same way: nothing for an empty one, then the host's callback (held for
// the length of one read) unless it says it does not implement that kind, then the network or the disk.
// An empty `kind` reads text.
ReadResult readThrough(const URI& uri, CallbackRead viaCallback, const std::optional<Kind>& kind,
                       const osgDB::Options* options, ProgressCallback* progress)
{
    if (uri.empty())
        return ReadResult(ReadResult::RESULT_NOT_FOUND);
    const std::string& full = uri.full();
    if (osg::ref_ptr<URIReadCallback> cb = Registry::instance()->getURIReadCallback()) {
        ReadResult r = ((*cb).*viaCallback)(full, options);
        // Any other code is final, failures included; there is no second try on the network or
        // disk.
        if (r.code() != ReadResult::RESULT_NOT_IMPLEMENTED)
            return r;
    }
    // For text, OBJECT is only a filler: the asText flag makes readRemote ignore it.
    if (uri.isRemote())
        return readRemote(full, kind.value_or(Kind::OBJECT), !kind.has_value(), options, progress);
    if (kind)
        return readLocalObject(full, *kind, options);
    return readLocalString(startsWith(full, "file://") ? full.substr(7) : full);
}
} // namespace

ReadResult URI::readObject(const osgDB::Options* options, ProgressCallback* progress) const
{
    return readThrough(*this, &URIReadCallback::readObject, Kind::OBJECT, options, progress);
}

ReadResult URI::readNode(const osgDB::Options* options, ProgressCallback* progress) const
{
    return readThrough(*this, &URIReadCallback::readNode, Kind::NODE, options, progress);
}

ReadResult URI::readImage(const osgDB::Options* options, ProgressCallback* progress) const
{
    return readThrough(*this, &URIReadCallback::readImage, Kind::IMAGE, options, progress);
}

ReadResult URI::readString(const osgDB::Options* options, ProgressCallback* progress) const
{
    return readThrough(*this, &URIReadCallback::readString, std::nullopt, options, progress);
}

} // namespace osgEarth
