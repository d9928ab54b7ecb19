// HTTP access against a server on the loopback interface; nothing leaves 127.0.0.1.
#include "FullFolder.h"
#include "LoopbackHttpServer.h"

#include <osgEarth/HTTPClient>
#include <osgEarth/Notify>
#include <osgEarth/Progress>
#include <osgEarth/URI>

#include <osg/Notify>
#include <osgDB/Options>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace osgEarth;
using quorvia_test::LoopbackHttpServer;

namespace {

LoopbackHttpServer::Reply route(const LoopbackHttpServer::Request& request)
{
    LoopbackHttpServer::Reply reply;
    std::string t = request.target;
    if (t.compare(0, 7, "http://") == 0) {
        // Through a proxy the target is the absolute URL: route by its path.
        const size_t path = t.find('/', 7);
        t = path == std::string::npos ? "/" : t.substr(path);
    }
    if (t == "/hello") {
        reply.headers = {{"Content-Type", "text/plain"}};
        reply.body = "hello world";
    } else if (t == "/tile.png") {
        reply.headers = {{"Content-Type", "Image/PNG; quality=high"}};
        reply.body = std::string("\x89PNG\r\n\x1a\n\0\1\2", 11);
    } else if (t == "/redirect") {
        reply.status = 302;
        reply.headers = {{"Location", "/hello"}};
    } else if (t == "/loop") {
        reply.status = 302;
        reply.headers = {{"Location", "/loop"}};
    } else if (t == "/broken") {
        reply.status = 500;
        reply.body = "server trouble";
    } else if (t == "/hang") {
        reply.hang = true;
    } else if (t == "/parts") {
        reply.headers = {{"Content-Type", "multipart/mixed; boundary=\"sep\""}};
        reply.body = "--sep\r\nContent-Type: text/plain\r\n\r\nfirst\r\n"
                     "--sep\r\nContent-Type: application/json\r\nX-Part: 2\r\n\r\n{\"n\":2}\r\n"
                     "--sep--\r\n";
    } else if (t.compare(0, 5, "/echo") == 0) {
        reply.body = "echo";
    } else if (t == "/ten-kilobytes") {
        reply.body.assign(10000, 'k');
    } else if (t == "/big") {
        reply.body.assign(3 * 1024 * 1024, 'a');
    } else if (t == "/bomb") {
        // 32 MiB of zeros, deflated to a few kilobytes.
        const QByteArray packed = qCompress(QByteArray(32 * 1024 * 1024, '\0'), 9);
        reply.body.assign(packed.constData() + 4, static_cast<size_t>(packed.size() - 4));
        reply.headers = {{"Content-Encoding", "deflate"}};
    } else if (t == "/short") {
        reply.body = "only the start";
        reply.announcedLength = 100000;
    } else {
        reply.status = 404;
        reply.body = "not here";
    }
    return reply;
}

// Keeps every line written to osg::notify while it lives, at every level.
class NotifyCapture
{
public:
    NotifyCapture()
        : _handler(new Handler), _previousHandler(osg::getNotifyHandler()), _level(osg::getNotifyLevel()),
          _engineLevel(osgEarth::getNotifyLevel())
    {
        osg::setNotifyHandler(_handler.get());
        osg::setNotifyLevel(osg::DEBUG_FP);
        osgEarth::setNotifyLevel(osg::DEBUG_FP);
    }
    ~NotifyCapture()
    {
        osgEarth::setNotifyLevel(_engineLevel);
        osg::setNotifyLevel(_level);
        osg::setNotifyHandler(_previousHandler.get());
    }
    const std::string& text() const { return _handler->text; }

private:
    struct Handler : public osg::NotifyHandler
    {
        std::string text;
        void notify(osg::NotifySeverity, const char* message) override { text += message; }
    };
    osg::ref_ptr<Handler> _handler;
    osg::ref_ptr<osg::NotifyHandler> _previousHandler;
    osg::NotifySeverity _level;
    osg::NotifySeverity _engineLevel;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

class HTTPClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A proxy named in the environment must not take loopback requests.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    }

    void SetUp() override
    {
        _timeout = HTTPClient::getTimeout();
        _connectTimeout = HTTPClient::getConnectTimeout();
        _userAgent = HTTPClient::getUserAgent();
        _proxy = HTTPClient::getProxySettings();
        _cachePath = HTTPClient::getCachePath();
        HTTPClient::setTimeout(20);
        HTTPClient::setConnectTimeout(5);
        HTTPClient::setCachePath("");
        HTTPClient::setProxySettings(ProxySettings());
        ASSERT_TRUE(server.isListening());
    }

    void TearDown() override
    {
        HTTPClient::setTimeout(_timeout);
        HTTPClient::setConnectTimeout(_connectTimeout);
        HTTPClient::setUserAgent(_userAgent);
        HTTPClient::setProxySettings(_proxy);
        HTTPClient::setCachePath(_cachePath);
    }

    LoopbackHttpServer server{&route};

private:
    long _timeout = 0;
    long _connectTimeout = 0;
    std::string _userAgent;
    ProxySettings _proxy;
    std::string _cachePath;
};

TEST_F(HTTPClientTest, AnswersCarryCodeBodyAndMimeType)
{
    struct Case
    {
        const char* path;
        unsigned code;
        bool ok;
        const char* body;
        const char* mime;
    };
    const Case cases[] = {
        {"/hello", 200, true, "hello world", "text/plain"},
        {"/redirect", 200, true, "hello world", "text/plain"},
        {"/missing", 404, false, "not here", ""},
        {"/broken", 500, false, "server trouble", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HTTPResponse r = HTTPClient::get(server.url(c.path));
        EXPECT_EQ(r.getCode(), c.code);
        EXPECT_EQ(r.isOK(), c.ok);
        ASSERT_EQ(r.getNumParts(), 1u);
        EXPECT_EQ(r.getPartAsString(0), c.body);
        EXPECT_EQ(r.getPartSize(0), std::string(c.body).size());
        EXPECT_EQ(r.getMimeType(), c.mime);
        EXPECT_FALSE(r.isCancelled());
        EXPECT_FALSE(r.isTimedOut());
        EXPECT_EQ(r.getMessage().empty(), c.ok);
    }
    EXPECT_EQ(HTTPClient::get(server.url("/missing")).getCodeCategory(), HTTPResponse::CATEGORY_CLIENT_ERROR);
    EXPECT_EQ(HTTPClient::get(server.url("/broken")).getCodeCategory(), HTTPResponse::CATEGORY_SERVER_ERROR);
}

TEST_F(HTTPClientTest, BinaryBodyAndMimeTypeParametersAreHandled)
{
    const HTTPResponse r = HTTPClient::get(server.url("/tile.png"));
    ASSERT_TRUE(r.isOK());
    EXPECT_EQ(r.getMimeType(), "image/png");
    EXPECT_EQ(r.getPartAsString(0), std::string("\x89PNG\r\n\x1a\n\0\1\2", 11));
    EXPECT_EQ(r.getPartHeader(0, "content-type"), "Image/PNG; quality=high");
}

TEST_F(HTTPClientTest, EndlessRedirectsEndInAnError)
{
    const HTTPResponse r = HTTPClient::get(server.url("/loop"));
    EXPECT_FALSE(r.isOK());
    EXPECT_FALSE(r.getMessage().empty());
    EXPECT_LE(server.requestCount(), 12);
}

TEST_F(HTTPClientTest, ServerThatNeverAnswersTimesOut)
{
    HTTPClient::setTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    const HTTPResponse r = HTTPClient::get(server.url("/hang"));
    EXPECT_LT(secondsSince(start), 4.0);
    EXPECT_FALSE(r.isOK());
    EXPECT_TRUE(r.isTimedOut());
    EXPECT_FALSE(r.isCancelled());
    EXPECT_EQ(r.getCode(), 0u);
    EXPECT_FALSE(r.getMessage().empty());
}

TEST_F(HTTPClientTest, RefusedConnectionIsAnErrorNotATimeout)
{
    int port = 0;
    {
        LoopbackHttpServer gone(&route);
        port = gone.port();
    }
    const auto start = std::chrono::steady_clock::now();
    const HTTPResponse r = HTTPClient::get("http://127.0.0.1:" + std::to_string(port) + "/hello");
    EXPECT_LT(secondsSince(start), 4.0);
    EXPECT_FALSE(r.isOK());
    EXPECT_EQ(r.getCode(), 0u);
    EXPECT_FALSE(r.isTimedOut());
    EXPECT_FALSE(r.getMessage().empty());
}

TEST_F(HTTPClientTest, CancelStopsATransferInFlight)
{
    osg::ref_ptr<ProgressCallback> progress = new ProgressCallback;
    std::thread canceller([progress] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        progress->cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    const HTTPResponse r = HTTPClient::get(server.url("/hang"), nullptr, progress.get());
    const double elapsed = secondsSince(start);
    canceller.join();
    EXPECT_LT(elapsed, 4.0);
    EXPECT_TRUE(r.isCancelled());
    EXPECT_FALSE(r.isTimedOut());
    EXPECT_FALSE(r.isOK());
}

TEST_F(HTTPClientTest, CancelledCallbackSendsNothing)
{
    osg::ref_ptr<ProgressCallback> progress = new ProgressCallback;
    progress->cancel();
    const HTTPResponse r = HTTPClient::get(server.url("/hello"), nullptr, progress.get());
    EXPECT_TRUE(r.isCancelled());
    EXPECT_FALSE(r.isOK());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HTTPClientTest, CacheAnswersRepeatedReadsAndKeepsOnlySuccesses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string cache = dir.filePath("http-cache").toStdString();
    HTTPClient::setCachePath(cache);

    const HTTPResponse first = HTTPClient::get(server.url("/tile.png"));
    ASSERT_TRUE(first.isOK());
    EXPECT_FALSE(first.isFromCache());
    const HTTPResponse second = HTTPClient::get(server.url("/tile.png"));
    ASSERT_TRUE(second.isOK());
    EXPECT_TRUE(second.isFromCache());
    EXPECT_EQ(second.getPartAsString(0), first.getPartAsString(0));
    EXPECT_EQ(second.getMimeType(), "image/png");
    EXPECT_EQ(server.requestCount(), 1);

    // Failures are not stored: each read of a missing file asks the server.
    EXPECT_EQ(HTTPClient::get(server.url("/missing")).getCode(), 404u);
    EXPECT_EQ(HTTPClient::get(server.url("/missing")).getCode(), 404u);
    EXPECT_EQ(server.requestCount(), 3);

    // A multipart answer comes back from the cache split as before.
    EXPECT_EQ(HTTPClient::get(server.url("/parts")).getNumParts(), 2u);
    const HTTPResponse parts = HTTPClient::get(server.url("/parts"));
    EXPECT_TRUE(parts.isFromCache());
    EXPECT_EQ(parts.getNumParts(), 2u);
    EXPECT_EQ(server.requestCount(), 4);

    // The cache file names come from a hash, never from the URL text.
    for (const QString& name : QDir(QString::fromStdString(cache)).entryList(QDir::Files)) {
        EXPECT_TRUE(name.endsWith(".http"));
        EXPECT_FALSE(name.contains("tile"));
    }
}

// A cache entry that does not fit is not kept: with a page left on the disk a
// cut entry would otherwise be served in place of the whole answer.
TEST_F(HTTPClientTest, ACacheOnAFullDiskKeepsNoCutEntry)
{
    quorvia_test::FullFolder disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    const std::string cache = disk.filePath("http-cache").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cache)));
    ASSERT_TRUE(disk.fill(4096));
    HTTPClient::setCachePath(cache);
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read);
        const HTTPResponse r = HTTPClient::get(server.url("/ten-kilobytes"));
        ASSERT_TRUE(r.isOK());
        EXPECT_FALSE(r.isFromCache());
        const std::string body = r.getPartAsString(0);
        EXPECT_TRUE(body == std::string(10000, 'k')) << body.size() << " bytes";
    }
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_TRUE(QDir(QString::fromStdString(cache)).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(HTTPClientTest, DamagedCacheFileIsIgnored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HTTPClient::setCachePath(dir.path().toStdString());
    ASSERT_TRUE(HTTPClient::get(server.url("/hello")).isOK());
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(dir.path()).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("garbage");
    file.close();

    const HTTPResponse r = HTTPClient::get(server.url("/hello"));
    EXPECT_TRUE(r.isOK());
    EXPECT_FALSE(r.isFromCache());
    EXPECT_EQ(r.getPartAsString(0), "hello world");
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(HTTPClientTest, CacheFolderCanComeWithTheReadOptions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    HTTPClient::setCachePath(options.get(), dir.path().toStdString());

    EXPECT_FALSE(HTTPClient::get(server.url("/hello"), options.get()).isFromCache());
    EXPECT_TRUE(HTTPClient::get(server.url("/hello"), options.get()).isFromCache());
    // Reads without those options do not use that cache.
    EXPECT_FALSE(HTTPClient::get(server.url("/hello")).isFromCache());
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(HTTPClientTest, RequestSendsEncodedParametersHeadersAndUserAgent)
{
    HTTPClient::setUserAgent("QuorviaTest/1.0");
    HTTPRequest request(server.url("/echo"));
    request.addParameter("LAYERS", "roads & rivers");
    request.addParameter("WIDTH", 256);
    request.addParameter("X", 0.125);
    EXPECT_TRUE(request.addHeader("X-Tile", "7"));
    EXPECT_FALSE(request.addHeader("X-Bad", "1\r\nX-Injected: yes"));
    EXPECT_FALSE(request.addHeader("X-Bad\nX", "1"));
    EXPECT_EQ(request.getHeaders().size(), 1u);

    const HTTPResponse r = HTTPClient::get(request);
    ASSERT_TRUE(r.isOK());
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/echo?LAYERS=roads%20%26%20rivers&WIDTH=256&X=0.125");
    EXPECT_EQ(seen[0].header("X-Tile"), "7");
    EXPECT_EQ(seen[0].header("X-Injected"), "");
    EXPECT_EQ(seen[0].header("User-Agent"), "QuorviaTest/1.0");

    HTTPRequest withQuery(server.url("/echo?a=1"));
    withQuery.addParameter("b", "2");
    EXPECT_EQ(withQuery.getURL(), server.url("/echo?a=1&b=2"));
}

TEST_F(HTTPClientTest, ProxyGetsTheRequestAndItsCredentialsButNoLogShowsThePassword)
{
    // The loopback server plays the proxy: the target host is never resolved.
    ProxySettings proxy("127.0.0.1", server.port());
    proxy.userName() = "mapuser";
    proxy.password() = "Sup3r-Secret";
    HTTPClient::setProxySettings(proxy);

    std::string log;
    {
        NotifyCapture capture;
        const HTTPResponse ok = HTTPClient::get("http://tiles.example.invalid/echo/1.png");
        EXPECT_TRUE(ok.isOK());
        const HTTPResponse missing = HTTPClient::get("http://mapuser:Sup3r-Secret@tiles.example.invalid/nothing");
        EXPECT_EQ(missing.getCode(), 404u);
        log = capture.text();
    }
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "http://tiles.example.invalid/echo/1.png");
    EXPECT_EQ(seen[0].header("Proxy-Authorization"),
              "Basic " + QByteArray("mapuser:Sup3r-Secret").toBase64().toStdString());
    EXPECT_NE(log.find("tiles.example.invalid"), std::string::npos) << "the requests were logged";
    EXPECT_EQ(log.find("Sup3r-Secret"), std::string::npos) << log;
}

TEST_F(HTTPClientTest, NoLogShowsServiceTokensOrKeys)
{
    std::string log;
    {
        NotifyCapture capture;
        HTTPClient::get(server.url("/nothing?layer=roads&token=T0k3n-Value&KEY=K3y-Value&x=1#part"));
        log = capture.text();
    }
    EXPECT_NE(log.find("layer=roads"), std::string::npos) << log;
    EXPECT_NE(log.find("token=***"), std::string::npos) << log;
    EXPECT_EQ(log.find("T0k3n-Value"), std::string::npos) << log;
    EXPECT_EQ(log.find("K3y-Value"), std::string::npos) << log;
    // The request itself still carries them.
    ASSERT_FALSE(server.requests().empty());
    EXPECT_NE(server.requests().back().target.find("token=T0k3n-Value"), std::string::npos);
}

TEST_F(HTTPClientTest, ProxyFromReadOptionsOverridesTheGlobalOne)
{
    HTTPClient::setProxySettings(ProxySettings("127.0.0.1", 1)); // nothing listens there
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    ProxySettings local("127.0.0.1", server.port());
    local.userName() = "u";
    local.password() = "p";
    local.apply(options.get());

    ProxySettings back;
    ASSERT_TRUE(ProxySettings::fromOptions(options.get(), back));
    EXPECT_EQ(back.hostName(), "127.0.0.1");
    EXPECT_EQ(back.port(), server.port());
    EXPECT_EQ(back.userName(), "u");
    EXPECT_EQ(back.password(), "p");
    EXPECT_FALSE(ProxySettings::fromOptions(nullptr, back));

    EXPECT_TRUE(HTTPClient::get("http://somewhere.example.invalid/echo", options.get()).isOK());
    EXPECT_FALSE(HTTPClient::get("http://somewhere.example.invalid/echo").isOK());
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(HTTPClientTest, MultipartAnswerIsSplitIntoParts)
{
    const HTTPResponse r = HTTPClient::get(server.url("/parts"));
    ASSERT_TRUE(r.isOK());
    EXPECT_EQ(r.getMimeType(), "multipart/mixed");
    ASSERT_EQ(r.getNumParts(), 2u);
    EXPECT_EQ(r.getPartAsString(0), "first");
    EXPECT_EQ(r.getPartHeader(0, "Content-Type"), "text/plain");
    EXPECT_EQ(r.getPartAsString(1), "{\"n\":2}");
    EXPECT_EQ(r.getPartHeader(1, "x-part"), "2");
    EXPECT_EQ(r.getPartAsString(2), "");
    EXPECT_EQ(r.getPartHeader(2, "x-part"), "");
}

TEST_F(HTTPClientTest, UntrustedCertificateIsRefused)
{
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty()) {
        GTEST_SKIP() << "the openssl program is needed for a loopback TLS server";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString key = dir.filePath("key.pem");
    const QString cert = dir.filePath("cert.pem");
    QProcess make;
    make.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                         "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"});
    ASSERT_TRUE(make.waitForFinished(20000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    // A TLS server on loopback with a self-signed certificate.
    QProcess tls;
    tls.setProcessChannelMode(QProcess::MergedChannels);
    tls.start(openssl, {"s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key, "-www"});
    ASSERT_TRUE(tls.waitForStarted(5000));
    struct Stop
    {
        QProcess& p;
        ~Stop()
        {
            p.kill();
            p.waitForFinished(5000);
        }
    } stop{tls};
    QString out;
    const QRegularExpression accept("ACCEPT 127\\.0\\.0\\.1:(\\d+)");
    QRegularExpressionMatch m;
    for (int i = 0; i < 100 && !(m = accept.match(out)).hasMatch(); ++i) {
        tls.waitForReadyRead(100);
        out += QString::fromLocal8Bit(tls.readAll());
    }
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();

    const HTTPResponse r = HTTPClient::get("https://127.0.0.1:" + m.captured(1).toStdString() + "/");
    EXPECT_FALSE(r.isOK());
    EXPECT_EQ(r.getCode(), 0u);
    EXPECT_NE(r.getMessage().find("certificate"), std::string::npos) << r.getMessage();
}

TEST_F(HTTPClientTest, ThreadsFetchSideBySide)
{
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, &ok] {
            for (int i = 0; i < 5; ++i) {
                const HTTPResponse r = HTTPClient::get(server.url(i % 2 ? "/hello" : "/tile.png"));
                if (r.isOK() && r.getPartSize(0) > 0) {
                    ++ok;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(ok, 20);
    EXPECT_EQ(server.requestCount(), 20);
}

TEST_F(HTTPClientTest, ReadStringGivesTheBodyOrNothing)
{
    std::string text = "old";
    EXPECT_TRUE(HTTPClient::readString(server.url("/hello"), text).isOK());
    EXPECT_EQ(text, "hello world");
    EXPECT_EQ(HTTPClient::readString(server.url("/missing"), text).getCode(), 404u);
    EXPECT_EQ(text, "");
}

TEST_F(HTTPClientTest, OnlyHttpAndHttpsURLsAreFetched)
{
    struct Case
    {
        const char* url;
        bool http;
    };
    const Case cases[] = {
        {"http://a/b", true}, {"HTTPS://a/b", true}, {"https://", true},   {"file:///etc/hosts", false},
        {"ftp://a/b", false}, {"/tmp/x.png", false}, {"httpx://a", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HTTPClient::isHttpURL(c.url), c.http) << c.url;
    }
    const HTTPResponse r = HTTPClient::get("file:///etc/hosts");
    EXPECT_FALSE(r.isOK());
    EXPECT_EQ(r.getNumParts(), 0u);
    EXPECT_FALSE(r.getMessage().empty());
}

TEST(ProxySettingsTest, ConfigRoundTripKeepsOrderAndUnknownKeys)
{
    Config conf("proxy");
    conf.add("port", "3128");
    conf.add("host", "proxy.local");
    conf.add("note", "kept");
    conf.add("username", "ann");
    conf.add("password", "pw");

    ProxySettings proxy(conf);
    EXPECT_EQ(proxy.hostName(), "proxy.local");
    EXPECT_EQ(proxy.port(), 3128);
    EXPECT_EQ(proxy.userName(), "ann");
    EXPECT_EQ(proxy.password(), "pw");
    EXPECT_TRUE(proxy.getConfig() == conf) << proxy.getConfig().toJSON(false);

    proxy.port() = 8081;
    const Config changed = proxy.getConfig();
    ASSERT_EQ(changed.children().size(), 5u);
    EXPECT_EQ(changed.children().front().key(), "port");
    EXPECT_EQ(changed.children().front().value(), "8081");

    const Config none = ProxySettings().getConfig();
    EXPECT_EQ(none.key(), "proxy");
    EXPECT_TRUE(none.children().empty());
    EXPECT_FALSE(ProxySettings().isSet());

    Config bad("proxy");
    bad.add("host", "h");
    bad.add("port", "eighty");
    EXPECT_EQ(ProxySettings(bad).port(), 8080);
}

// Answers not to take as they come: bodies over the request's cap (also once
// decoded), and transfers that break off after a 200 status line.
TEST_F(HTTPClientTest, BodiesOverTheCapFailAlsoWhenDecoded)
{
    struct Case
    {
        const char* path;
        size_t cap;
        bool ok;
    };
    const Case cases[] = {
        {"/hello", 1024, true},
        {"/big", 1024 * 1024, false},
        {"/big", 4 * 1024 * 1024, true},
        {"/bomb", 1024 * 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + std::string(" cap ") + std::to_string(c.cap));
        HTTPRequest request(server.url(c.path));
        request.setMaxBodySize(c.cap);
        const HTTPResponse r = HTTPClient::get(request);
        EXPECT_EQ(r.isOK(), c.ok);
        if (!c.ok) {
            EXPECT_NE(r.getMessage().find("larger than"), std::string::npos) << r.getMessage();
        }
    }
    // The default cap still takes ordinary answers.
    EXPECT_GE(HTTPRequest::DEFAULT_MAX_BODY_SIZE, 16u * 1024 * 1024);
    EXPECT_TRUE(HTTPClient::get(server.url("/big")).isOK());
}

TEST_F(HTTPClientTest, ABodyCutShortAfterStatus200IsAFailure)
{
    const HTTPResponse r = HTTPClient::get(server.url("/short"));
    EXPECT_EQ(r.getCode(), 200u);
    EXPECT_FALSE(r.isOK());
    EXPECT_FALSE(r.getMessage().empty());

    std::string text = "old";
    EXPECT_FALSE(HTTPClient::readString(server.url("/short"), text).isOK());
    EXPECT_TRUE(text.empty());

    const ReadResult read = URI(server.url("/short")).readString();
    EXPECT_FALSE(read.succeeded());
}
