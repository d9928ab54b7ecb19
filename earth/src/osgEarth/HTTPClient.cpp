/*
 * Fetches http and https URLs through libcurl, with an optional disk cache, and turns answers into
 * responses of one or more parts. HTTPClient::get is the centre: it copies the process-wide
 * settings under their mutex, lets osgDB options override proxy and cache folder, tries the cache,
 * and then runs the transfer on the calling thread's own handle. Callbacks collect headers and
 * body in a Transfer on the stack, which setBody splits if it is multipart. Failures are reported
 * in the response instead of being thrown, and URLs are masked before they are logged.
 */
#include <osgEarth/FileUtils>
#include <osgEarth/HTTPClient>
#include <osgEarth/Notify>
#include <osgEarth/Progress>

#include <osgDB/Options>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstring>
#include <mutex>

using namespace osgEarth;

#define LC "[HTTPClient] "

namespace {

// The proxy travels inside osgDB options under these four keys; ProxySettings::apply writes them
// and fromOptions reads them back.
const char* const PROXY_HOST_KEY = "osgEarth.ProxySettings.host";
const char* const PROXY_PORT_KEY = "osgEarth.ProxySettings.port";
const char* const PROXY_USER_KEY = "osgEarth.ProxySettings.username";
const char* const PROXY_PASSWORD_KEY = "osgEarth.ProxySettings.password";
const char* const CACHE_PATH_KEY = "osgEarth.HTTPClient.cachePath";

// First line of a cache file; a file without it is ignored.
const char* const CACHE_MAGIC = "QuorviaEarth HTTP cache 1";

// State shared by all threads. Hold mutex while reading or writing the other fields; get copies
// them out so that no lock is held during a transfer.
struct Settings
{
    std::mutex mutex;
    std::string userAgent = "QuorviaEarth/0.1";
    long timeout = HTTPClient::DEFAULT_TIMEOUT;
    long connectTimeout = HTTPClient::DEFAULT_CONNECT_TIMEOUT;
    ProxySettings proxy;
    // An empty path turns the cache off.
    std::string cachePath;
};

Settings& settings()
{
    // Built on first use, and the language makes that first use safe between threads.
    static Settings s;
    return s;
}

std::string lower(std::string s)
{
    // tolower is undefined for negative values, so the characters pass through unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s)
{
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    // The text is empty or all white space; find_last_not_of would find nothing either.
    if (b == std::string::npos) {
        return std::string();
    }
    const auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

bool hasLineBreak(const std::string& s)
{
    // Guards the two formats here that are split at line ends: request headers and the cache file.
    return s.find_first_of("\r\n") != std::string::npos;
}

std::string percentEncode(const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    // The unsigned type keeps bytes above 127 valid as table indexes. A space (0x20) becomes
    // "%20", and the two UTF-8 bytes C3 A9 become "%C3%A9".
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// The URL as it may appear in a log: any "user:password@" part is hidden.
// Query parameters whose values are credentials (service tokens and keys).
bool isSecretParameter(const std::string& name)
{
    static const char* const names[] = {"token",    "key",    "apikey", "api_key", "access_token",
                                        "password", "passwd", "secret", "sig",     "signature"};
    // Names match regardless of case but must match whole: "Token" is masked, "tokens" is not. The
    // table entries have to stay in lower case for this.
    const std::string n = lower(name);
    for (const char* s : names) {
        if (n == s) {
            return true;
        }
    }
    return false;
}

// The URL as it may appear in a log: "user:password@" and the values of
// credential parameters are replaced by "***".
std::string loggableURL(const std::string& url)
{
    std::string out = url;
    const auto scheme = out.find("://");
    if (scheme != std::string::npos) {
        const auto hostStart = scheme + 3;
        const auto hostEnd = out.find_first_of("/?#", hostStart);
        const auto at = out.rfind('@', hostEnd == std::string::npos ? out.size() - 1 : hostEnd - 1);
        if (at != std::string::npos && at >= hostStart) {
            out = out.substr(0, hostStart) + "***@" + out.substr(at + 1);
        }
    }
    const auto query = out.find('?');
    if (query == std::string::npos) {
        return out;
    }
    const auto fragment = out.find('#', query);
    const std::string tail = fragment == std::string::npos ? std::string() : out.substr(fragment);
    const std::string params =
        out.substr(query + 1, fragment == std::string::npos ? std::string::npos : fragment - query - 1);
    std::string masked;
    size_t pos = 0;
    // The <= lets an empty last item through, so a trailing "&" survives. "a=1&key=5" becomes
    // "a=1&key=***"; after the last item pos is size() + 1 and the loop ends.
    while (pos <= params.size()) {
        size_t amp = params.find('&', pos);
        if (amp == std::string::npos) {
            amp = params.size();
        }
        std::string item = params.substr(pos, amp - pos);
        const auto eq = item.find('=');
        if (eq != std::string::npos && isSecretParameter(item.substr(0, eq))) {
            item = item.substr(0, eq + 1) + "***";
        }
        masked += (pos == 0 ? "" : "&") + item;
        pos = amp + 1;
    }
    return out.substr(0, query + 1) + masked + tail;
}

// The value of parameter name in a header value such as
// "multipart/mixed; boundary=xyz" (quotes removed); empty when absent.
std::string headerParameter(const std::string& value, const std::string& name)
{
    // Starts at the first semicolon, which skips the main value. Pass name in lower case, since it
    // is compared with the lowered parameter name.
    size_t pos = value.find(';');
    while (pos != std::string::npos) {
        const size_t next = value.find(';', pos + 1);
        const std::string item =
            trim(value.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
        const size_t eq = item.find('=');
        if (eq != std::string::npos && lower(trim(item.substr(0, eq))) == name) {
            std::string v = trim(item.substr(eq + 1));
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
                v = v.substr(1, v.size() - 2);
            }
            return v;
        }
        pos = next;
    }
    return std::string();
}

std::string mimeTypeOf(const std::string& contentType)
{
    // "Text/XML; charset=utf-8" gives "text/xml". Without a semicolon find returns npos, and
    // substr then takes the whole text.
    return lower(trim(contentType.substr(0, contentType.find(';'))));
}

typedef std::vector<std::pair<std::string, std::string>> HeaderList;

// Parses "Name: value" lines (CRLF or LF) into list.
void parseHeaderBlock(const std::string& block, HeaderList& list)
{
    size_t pos = 0;
    while (pos < block.size()) {
        size_t end = block.find('\n', pos);
        if (end == std::string::npos) {
            end = block.size();
        }
        const std::string line = block.substr(pos, end - pos);
        // The first colon splits the line, so a value may hold colons of its own. Lines without
        // one, such as the blank line after the headers, are skipped, and trim removes the CR.
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            list.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        pos = end + 1;
    }
}

// Splits a multipart body at its boundary. Returns false when the body does
// not hold the boundary, so the caller keeps it as one part.
bool splitMultipart(const std::string& body, const std::string& boundary,
                    std::vector<std::pair<HeaderList, std::string>>& parts)
{
    const std::string delimiter = "--" + boundary;
    size_t pos = body.find(delimiter);
    // An empty boundary would make the delimiter a bare "--", which could match in ordinary data.
    if (boundary.empty() || pos == std::string::npos) {
        return false;
    }
    while (true) {
        pos += delimiter.size();
        if (body.compare(pos, 2, "--") == 0) {
            break; // closing delimiter
        }
        // Skip the rest of the delimiter line.
        const size_t lineEnd = body.find('\n', pos);
        if (lineEnd == std::string::npos) {
            break;
        }
        const size_t start = lineEnd + 1;
        // A part is taken only when another delimiter follows it; text after the last delimiter
        // found adds no part.
        const size_t next = body.find(delimiter, start);
        if (next == std::string::npos) {
            break;
        }
        // The part ends before the line break that precedes the delimiter.
        size_t end = next;
        // At most one line break is removed, LF first and then its CR, so line breaks that belong
        // to the data itself remain.
        if (end > start && body[end - 1] == '\n') {
            --end;
        }
        if (end > start && body[end - 1] == '\r') {
            --end;
        }
        const std::string part = body.substr(start, end - start);
        // A blank line parts headers from data. CRLF is tried first and bare LF second; with
        // neither, the whole part is data without headers.
        size_t headersEnd = part.find("\r\n\r\n");
        size_t dataStart = headersEnd == std::string::npos ? std::string::npos : headersEnd + 4;
        if (headersEnd == std::string::npos) {
            headersEnd = part.find("\n\n");
            dataStart = headersEnd == std::string::npos ? std::string::npos : headersEnd + 2;
        }
        HeaderList headers;
        std::string data;
        if (headersEnd == std::string::npos) {
            data = part;
        } else {
            parseHeaderBlock(part.substr(0, headersEnd), headers);
            data = part.substr(dataStart);
        }
        parts.emplace_back(std::move(headers), std::move(data));
        // The next round begins on the delimiter that ended this part.
        pos = next;
    }
    return !parts.empty();
}

// --- cache ------------------------------------------------------------------

QString cacheFile(const std::string& folder, const std::string& url)
{
    // The hash gives a file name of fixed length and plain hex digits, whatever characters or
    // length the URL has. The full URL counts, with its query.
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(url), QCryptographicHash::Sha256);
    return QDir(QString::fromStdString(folder)).filePath(QString::fromLatin1(hash.toHex()) + ".http");
}

bool readCache(const std::string& folder, const std::string& url, std::string& contentType, std::string& body)
{
    QFile file(cacheFile(folder, url));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray all = file.readAll();
    // Layout: the magic line, the content type line, then the raw body. Only the first two line
    // ends are looked for, so the body may hold line ends or binary data.
    const int first = all.indexOf('\n');
    const int second = first < 0 ? -1 : all.indexOf('\n', first + 1);
    if (second < 0 || all.left(first) != CACHE_MAGIC) {
        return false;
    }
    contentType = all.mid(first + 1, second - first - 1).toStdString();
    body = all.mid(second + 1).toStdString();
    return true;
}

// Failing to store an entry is logged and otherwise ignored, since the caller already has its
// answer.
void writeCache(const std::string& folder, const std::string& url, const std::string& contentType,
                const std::string& body)
{
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        OE_INFO << LC << "cannot make the cache folder " << folder << std::endl;
        return;
    }
    QByteArray data(CACHE_MAGIC);
    data += '\n';
    // A line break in the type would end its line early and push the rest into the body when read
    // back, so such a type is stored empty.
    data += QByteArray::fromStdString(hasLineBreak(contentType) ? std::string() : contentType);
    data += '\n';
    data += QByteArray::fromStdString(body);
    // An entry is kept whole or not at all: a cut one would be served later.
    QString error;
    if (!saveFileContents(cacheFile(folder, url), data, &error)) {
        OE_INFO << LC << "cannot write a cache file in " << folder << ": " << error.toStdString() << std::endl;
    }
}

// --- libcurl ----------------------------------------------------------------

struct Transfer
{
    std::string body;
    HeaderList headers;
    // Not owned, and may be null when the caller does not want to cancel.
    ProgressCallback* progress = nullptr;
    size_t maxBodySize = HTTPRequest::DEFAULT_MAX_BODY_SIZE;
    // Lets get tell a body over the limit from other write errors, which libcurl reports with the
    // same code.
    bool tooLarge = false;
};

// Bytes arrive here decoded (gzip, deflate): past the cap the transfer
// stops, and with it the decoding.
size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Compares with the room left instead of adding sizes, so the sum cannot overflow. With a
    // limit of 100 and 90 bytes held, 20 more exceed the room of 10. The inner min keeps the
    // subtraction from wrapping.
    if (n > t->maxBodySize - std::min(t->maxBodySize, t->body.size())) {
        t->tooLarge = true;
        // Returning less than n tells libcurl to end the transfer with a write error.
        return 0;
    }
    t->body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    // libcurl hands over one header line per call, without a terminating zero, so the length has
    // to be given.
    const std::string line(data, size * count);
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new status line: the headers of an earlier answer (a redirect)
        // no longer apply.
        t->headers.clear();
    } else {
        parseHeaderBlock(line, t->headers);
    }
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    // A value other than 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which get reports as
    // cancelled.
    return t->progress && t->progress->isCanceled() ? 1 : 0;
}

// One libcurl handle per thread, reset before each request so that settings
// never leak from one request into the next while connections are reused.
class CurlHandle
{
public:
    CurlHandle()
    {
        // The global set-up has to come before the first handle and must run once per process,
        // whichever thread gets here first.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
        // May be null on failure; HTTPClient::get checks for that.
        _handle = curl_easy_init();
    }
    ~CurlHandle()
    {
        if (_handle) {
            curl_easy_cleanup(_handle);
        }
    }
    CURL* get() const { return _handle; }

private:
    CURL* _handle = nullptr;
};

CURL* threadHandle()
{
    // Created on a thread's first request and cleaned up when that thread ends, so no handle is
    // shared between threads.
    thread_local CurlHandle handle;
    return handle.get();
}

} // namespace

// --- ProxySettings -----------------------------------------------------------

ProxySettings::ProxySettings(const Config& conf)
{
    mergeConfig(conf);
}

void ProxySettings::mergeConfig(const Config& conf)
{
    // The given Config is merged into _conf as well, because getConfig starts from it and then
    // writes the four known fields over it.
    _conf.merge(conf);
    conf.get("host", _hostName);
    conf.get("port", _port);
    conf.get("username", _userName);
    conf.get("password", _password);
}

namespace {

// Sets key to value where it stands in conf, or appends it when conf has no
// such key and the value says something.
void put(Config& conf, const std::string& key, const std::string& value, bool addWhenMissing)
{
    // An existing key is overwritten even by an empty value, so a cleared setting does not come
    // back from the old Config.
    if (Config* c = conf.mutable_child(key)) {
        c->setValue(value);
    } else if (addWhenMissing) {
        conf.add(key, value);
    }
}

} // namespace

Config ProxySettings::getConfig() const
{
    Config conf = _conf;
    conf.setKey("proxy");
    put(conf, "host", _hostName, !_hostName.empty());
    // The port depends on the host name: without a host, a port alone is not added.
    put(conf, "port", std::to_string(_port), !_hostName.empty());
    put(conf, "username", _userName, !_userName.empty());
    put(conf, "password", _password, !_password.empty());
    return conf;
}

// Writes all four keys, empty ones included. An empty host makes fromOptions report that no proxy
// is given.
void ProxySettings::apply(osgDB::Options* dbOptions) const
{
    if (!dbOptions) {
        return;
    }
    dbOptions->setPluginStringData(PROXY_HOST_KEY, _hostName);
    dbOptions->setPluginStringData(PROXY_PORT_KEY, std::to_string(_port));
    dbOptions->setPluginStringData(PROXY_USER_KEY, _userName);
    dbOptions->setPluginStringData(PROXY_PASSWORD_KEY, _password);
}

// The host decides whether the options hold a proxy. On false out is untouched, and get relies on
// that to keep the process-wide proxy.
bool ProxySettings::fromOptions(const osgDB::Options* dbOptions, ProxySettings& out)
{
    if (!dbOptions || dbOptions->getPluginStringData(PROXY_HOST_KEY).empty()) {
        return false;
    }
    out = ProxySettings();
    out._hostName = dbOptions->getPluginStringData(PROXY_HOST_KEY);
    const std::string port = dbOptions->getPluginStringData(PROXY_PORT_KEY);
    int value = 0;
    // from_chars reports errors without throwing; text that does not start with a number leaves
    // the default port in place.
    if (std::from_chars(port.data(), port.data() + port.size(), value).ec == std::errc()) {
        out._port = value;
    }
    out._userName = dbOptions->getPluginStringData(PROXY_USER_KEY);
    out._password = dbOptions->getPluginStringData(PROXY_PASSWORD_KEY);
    return true;
}

// --- HTTPRequest -------------------------------------------------------------

HTTPRequest::HTTPRequest(const std::string& url) : _url(url) {}

void HTTPRequest::addParameter(const std::string& name, const std::string& value)
{
    // Stored unencoded, as getURL does the encoding; encoding here too would turn "%" into "%25".
    // A repeated name replaces the earlier value.
    _parameters[name] = value;
}

void HTTPRequest::addParameter(const std::string& name, int value)
{
    _parameters[name] = std::to_string(value);
}

void HTTPRequest::addParameter(const std::string& name, double value)
{
    char buffer[64];
    // Writes the shortest text that reads back as the same number, with a point in whatever
    // locale: 0.1 gives "0.1". That takes at most 24 characters, so the buffer suffices. No zero
    // is appended, hence the end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    _parameters[name] = std::string(buffer, result.ptr);
}

bool HTTPRequest::addHeader(const std::string& name, const std::string& value)
{
    // Headers are sent as "name: value" lines. A line break would start another header, and a
    // colon in the name would move the split. A refused header is not stored.
    if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos) {
        OE_WARN << LC << "refused a request header with a line break or a colon in its name" << std::endl;
        return false;
    }
    _headers[name] = value;
    return true;
}

std::string HTTPRequest::getURL() const
{
    if (_parameters.empty()) {
        return _url;
    }
    std::string url = _url;
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    if (!url.empty() && (url.back() == '?' || url.back() == '&')) {
        separator = 0;
    }
    for (const auto& p : _parameters) {
        if (separator) {
            url.push_back(separator);
        }
        url += percentEncode(p.first) + "=" + percentEncode(p.second);
        separator = '&';
    }
    return url;
}

// --- HTTPResponse ------------------------------------------------------------

HTTPResponse::HTTPResponse(long code) : _code(static_cast<unsigned>(code)) {}

// Sorts by hundreds. Code 0, which a transfer without an HTTP answer leaves behind, falls through
// to unknown.
HTTPResponse::CodeCategory HTTPResponse::getCodeCategory() const
{
    if (_code >= 100 && _code < 200) {
        return CATEGORY_INFORMATIONAL;
    }
    if (_code >= 200 && _code < 300) {
        return CATEGORY_SUCCESS;
    }
    if (_code >= 300 && _code < 400) {
        return CATEGORY_REDIRECTION;
    }
    if (_code >= 400 && _code < 500) {
        return CATEGORY_CLIENT_ERROR;
    }
    if (_code >= 500 && _code < 600) {
        return CATEGORY_SERVER_ERROR;
    }
    return CATEGORY_UNKNOWN;
}

bool HTTPResponse::isOK() const
{
    // One status code counts, not the whole range that getCodeCategory calls a success. The flags
    // matter as well: a transfer that broke off can still carry a good status.
    return _code == OK && !_cancelled && !_timedOut && !_failed;
}

unsigned HTTPResponse::getPartSize(unsigned n) const
{
    // An index past the last part gives 0, in line with the empty strings from getPartAsString and
    // getPartHeader.
    return n < _parts.size() ? static_cast<unsigned>(_parts[n].data.size()) : 0u;
}

std::string HTTPResponse::getPartAsString(unsigned n) const
{
    return n < _parts.size() ? _parts[n].data : std::string();
}

// Appends the parts, so it is meant to be called once per response. Takes over body and headers by
// move.
void HTTPResponse::setBody(const std::string& contentType, std::string&& body, HeaderList&& headers)
{
    _mimeType = mimeTypeOf(contentType);
    if (_mimeType.compare(0, 10, "multipart/") == 0) {
        std::vector<std::pair<HeaderList, std::string>> split;
        // The split parts bring their own headers, and those of the whole answer are not kept. If
        // the boundary is missing or not found, body is still intact and becomes a single part
        // below.
        if (splitMultipart(body, headerParameter(contentType, "boundary"), split)) {
            for (auto& s : split) {
                Part part;
                part.headers = std::move(s.first);
                part.data = std::move(s.second);
                _parts.push_back(std::move(part));
            }
            return;
        }
    }
    Part part;
    part.headers = std::move(headers);
    part.data = std::move(body);
    _parts.push_back(std::move(part));
}

std::string HTTPResponse::getPartHeader(unsigned n, const std::string& name) const
{
    if (n >= _parts.size()) {
        return std::string();
    }
    // Header names are compared without regard to case, and the first match wins. An absent header
    // and one with an empty value look the same to the caller.
    const std::string key = lower(name);
    for (const auto& h : _parts[n].headers) {
        if (lower(h.first) == key) {
            return h.second;
        }
    }
    return std::string();
}

// --- HTTPClient --------------------------------------------------------------

void HTTPClient::setUserAgent(const std::string& userAgent)
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().userAgent = userAgent;
}

std::string HTTPClient::getUserAgent()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    // The copy is made while the lock is still held, so another thread can replace the setting
    // afterwards. The other getters work the same way.
    return settings().userAgent;
}

void HTTPClient::setTimeout(long seconds)
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    // Negative values become 0, which libcurl takes as no time limit for the transfer.
    settings().timeout = std::max(0L, seconds);
}

long HTTPClient::getTimeout()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().timeout;
}

void HTTPClient::setConnectTimeout(long seconds)
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    // Here 0 makes libcurl use its own built-in connect timeout; it does not mean unlimited.
    settings().connectTimeout = std::max(0L, seconds);
}

long HTTPClient::getConnectTimeout()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().connectTimeout;
}

void HTTPClient::setProxySettings(const ProxySettings& proxy)
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().proxy = proxy;
}

ProxySettings HTTPClient::getProxySettings()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().proxy;
}

void HTTPClient::setCachePath(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().cachePath = folder;
}

// Sets the folder for requests made with these options; get prefers it to the process-wide one.
void HTTPClient::setCachePath(osgDB::Options* dbOptions, const std::string& folder)
{
    if (dbOptions) {
        dbOptions->setPluginStringData(CACHE_PATH_KEY, folder);
    }
}

std::string HTTPClient::getCachePath()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().cachePath;
}

bool HTTPClient::isHttpURL(const std::string& url)
{
    const std::string head = lower(url.substr(0, 8));
    return head.compare(0, 7, "http://") == 0 || head.compare(0, 8, "https://") == 0;
}

// Checks run from cheap to costly: scheme, cancellation, cache, then network. Each way out goes
// through finish, so the duration is set on failures and cache hits too. Callers need to test isOK
// on the result, as a failed transfer is not signalled otherwise.
HTTPResponse HTTPClient::get(const HTTPRequest& request, const osgDB::Options* dbOptions, ProgressCallback* progress)
{
    // A steady clock, so that changes of the system time do not distort the duration.
    const auto started = std::chrono::steady_clock::now();
    const std::string url = request.getURL();
    const std::string logURL = loggableURL(url);

    std::string userAgent, cachePath;
    long timeout, connectTimeout;
    ProxySettings proxy;
    {
        // Everything is copied in one locked block, so the request sees one consistent set of
        // settings and others are not held up while it runs.
        std::lock_guard<std::mutex> lock(settings().mutex);
        userAgent = settings().userAgent;
        timeout = settings().timeout;
        connectTimeout = settings().connectTimeout;
        proxy = settings().proxy;
        cachePath = settings().cachePath;
    }
    // The return value can be ignored: without a proxy in the options, the process-wide copy stays
    // as it is.
    ProxySettings::fromOptions(dbOptions, proxy);
    if (dbOptions && !dbOptions->getPluginStringData(CACHE_PATH_KEY).empty()) {
        cachePath = dbOptions->getPluginStringData(CACHE_PATH_KEY);
    }

    HTTPResponse response;
    auto finish = [&]() {
        response._duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return response;
    };

    if (!isHttpURL(url)) {
        response._message = "not an http or https URL";
        return finish();
    }
    if (progress && progress->isCanceled()) {
        response._cancelled = true;
        response._message = "cancelled";
        return finish();
    }

    if (!cachePath.empty()) {
        std::string contentType, body;
        // A hit needs no network at all. The file holds just the content type and body, so
        // Content-Type is the one header a cached response has.
        if (readCache(cachePath, url, contentType, body)) {
            response._code = HTTPResponse::OK;
            response._fromCache = true;
            HeaderList headers{{"Content-Type", contentType}};
            response.setBody(contentType, std::move(body), std::move(headers));
            OE_DEBUG << LC << "cache hit " << logURL << std::endl;
            return finish();
        }
    }

    CURL* curl = threadHandle();
    if (!curl) {
        response._message = "libcurl is not available";
        return finish();
    }
    curl_easy_reset(curl);

    Transfer transfer;
    transfer.progress = progress;
    transfer.maxBodySize = request.getMaxBodySize();
    // Starts empty, so the code after the transfer can tell whether libcurl wrote a message.
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same two schemes, so an answer cannot lead the client on to
    // another one such as ftp.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // The certificate must verify and must also match the host name (the 2); otherwise the
    // transfer fails.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Progress reporting is off by default; without this line onProgress would not be called and
    // cancelling would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // Rejects an answer up front when its announced size is over the limit. onBody still has to
    // count, because the size may be unknown or grow when decoded.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBodySize));

    // libcurl keeps a pointer to this list rather than a copy, so it has to live until the
    // transfer is over.
    curl_slist* headers = nullptr;
    for (const auto& h : request.getHeaders()) {
        headers = curl_slist_append(headers, (h.first + ": " + h.second).c_str());
    }
    if (headers) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }

    // When no proxy is set here the option stays unset, and libcurl then follows its usual proxy
    // environment variables.
    if (proxy.isSet()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.hostName().c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(proxy.port()));
        // Credentials are handed over only when there is a user name; a password alone is not
        // used.
        if (!proxy.userName().empty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy.userName().c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy.password().c_str());
        }
        OE_DEBUG << LC << "GET " << logURL << " through proxy " << proxy.hostName() << ":" << proxy.port() << std::endl;
    } else {
        OE_DEBUG << LC << "GET " << logURL << std::endl;
    }

    const CURLcode result = curl_easy_perform(curl);

    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    const char* contentType = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
    // The pointer belongs to the handle, so the text is copied before the reset below.
    const std::string contentTypeText = contentType ? contentType : "";

    // Nothing that belongs to this call may stay on the reused handle.
    curl_easy_reset(curl);
    curl_slist_free_all(headers);

    response._code = static_cast<unsigned>(code);
    if (result == CURLE_OK) {
        // The cache is written before setBody, which moves the body away. Answers that are not OK
        // are not stored, so an error page is not served again later.
        if (response.isOK() && !cachePath.empty()) {
            writeCache(cachePath, url, contentTypeText, transfer.body);
        }
        if (!response.isOK()) {
            response._message = "HTTP status " + std::to_string(code);
        }
        // Runs for error statuses too, so the caller can read the server's explanation in the
        // parts.
        response.setBody(contentTypeText, std::move(transfer.body), std::move(transfer.headers));
    } else {
        // A transfer that broke off after its status line is a failure,
        // whatever status the server sent.
        response._failed = true;
        // Cancellation and the size limit are sorted out first, because their messages say more
        // than libcurl's general text for an aborted transfer or write.
        if (result == CURLE_ABORTED_BY_CALLBACK) {
            response._cancelled = true;
            response._message = "cancelled";
        } else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            response._message = "the answer is larger than " + std::to_string(transfer.maxBodySize) + " bytes";
        } else {
            // Prefers the detailed message for this transfer and falls back to the general text
            // for the code.
            response._timedOut = result == CURLE_OPERATION_TIMEDOUT;
            response._message = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        }
    }

    if (!response.isOK()) {
        OE_INFO << LC << "GET " << logURL << " failed: " << response._message << std::endl;
    }
    return finish();
}

HTTPResponse HTTPClient::get(const std::string& url, const osgDB::Options* dbOptions, ProgressCallback* progress)
{
    return get(HTTPRequest(url), dbOptions, progress);
}

// On failure output is cleared, so old content is not taken for the answer; the response tells
// why. Of a multipart answer just the first part is given.
HTTPResponse HTTPClient::readString(const std::string& url, std::string& output, const osgDB::Options* dbOptions,
                                    ProgressCallback* progress)
{
    HTTPResponse response = get(url, dbOptions, progress);
    if (response.isOK() && response.getNumParts() > 0) {
        output = response.getPartAsString(0);
    } else {
        output.clear();
    }
    return response;
}
