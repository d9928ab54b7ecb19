// The place search against a loopback input-tips service: the request, the
// answers, a silent server and a server whose certificate cannot be verified.
#include "SupportFixture.h"
#include "ZRCommon.h"
#include "ZRStringUtil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

// configure writes this into the settings, and the tests then look for it in the request line and
// in logged messages. It holds only hexadecimal digits, so it needs no percent-encoding and
// appears in the URL unchanged.
const char* const kKey = "0123456789abcdef0123456789abcdef";

// Answers every request with one body, or not at all when silent.
class TipsServer : public QTcpServer
{
public:
    // Set by a test before it calls the search, and sent unchanged as the body of the reply.
    QByteArray body;
    bool silent = false;
    // Grows over all connections and is never cleared here. A test that sends several requests has
    // to clear it between them, or the blank line of an earlier request counts for the next one.
    QByteArray request;

    TipsServer()
    {
        // The server lives in the test's own thread, so it can only answer while getRegionInfo
        // runs an event loop during its wait.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request += socket->readAll();
                    // A request may arrive in several pieces. The blank line ends the headers, and
                    // a GET has no body after it. When silent, the connection stays open without
                    // an answer, so the client has to give up by itself.
                    if (!request.contains("\r\n\r\n") || silent) {
                        return;
                    }
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending bytes are written, so even an answer of
                    // several megabytes goes out whole unless the client breaks off.
                    socket->disconnectFromHost();
                });
            }
        });
    }
};

// A TLS server whose certificate no authority signed.
class SelfSignedServer : public QTcpServer
{
public:
    // Certificate and key must both be set before the first client connects, because each
    // connection copies them into its socket.
    QSslCertificate certificate;
    QSslKey key;
    QByteArray received;

protected:
    // Takes the place of the plain socket that QTcpServer would create. The descriptor goes into a
    // QSslSocket, and the certificate and key have to be in place before encryption starts.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // A QSslSocket delivers decrypted data, so this collects only what the client sends after
        // a completed handshake.
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] { received += socket->readAll(); });
        socket->startServerEncryption();
    }
};

class PlaceSearch : public ProgramFolderFixture
{
protected:
    void SetUp() override
    {
        ProgramFolderFixture::SetUp();
        setApplicationName("Quorvia");
        // No port is given, so the system picks a free one. The endpoint can only be built
        // afterwards, from serverPort().
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost));
        configure(QString("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }
    // Always writes the key together with the endpoint. A test that needs an empty key has to
    // clear it after this call.
    void configure(const QString& endpoint)
    {
        ZRStringUtil::setSettingVal("poi/endpoint", endpoint);
        ZRStringUtil::setSettingVal("poi/key", kKey);
    }
    TipsServer m_server;
};

QByteArray requestLine(const QByteArray& request)
{
    return request.left(request.indexOf("\r\n"));
}

} // namespace

TEST_F(PlaceSearch, RequestCarriesTheQueryInOrderAndTheJsonHeader)
{
    m_server.body = "{\"tips\":[]}";
    QList<SearchRegionResult> results;
    // An empty list of tips is "nothing found".
    EXPECT_FALSE(ZRCommon::getRegionInfo(QString::fromUtf8("北京 站&x=1"), results, false));
    EXPECT_EQ(requestLine(m_server.request),
              "GET /v3/assistant/inputtips?keywords=%E5%8C%97%E4%BA%AC%20%E7%AB%99%26x%3D1"
              "&location=116.43180230827696%2C39.9420065288222&datatype=poi&key=" +
                  QByteArray(kKey) + " HTTP/1.1");
    // Header names are not case-sensitive, so the request is lowered before the search.
    EXPECT_TRUE(m_server.request.toLower().contains("content-type: application/json"));
}

TEST_F(PlaceSearch, TipsBecomeWgs84ResultsNamedByChoice)
{
    m_server.body = QString::fromUtf8("{\"tips\":[{\"name\":\"北京 中国\",\"location\":\"116.40624278,39.90140353\"},"
                                      "{\"name\":\"Nowhere\",\"location\":[]},"
                                      "{\"name\":\"Empty\",\"location\":\"\"},"
                                      "{\"name\":\"Odd\",\"location\":\"nan,inf\"},"
                                      "{\"name\":\"Words\",\"location\":\"east,north\"}]}")
                        .toUtf8();
    QList<SearchRegionResult> results;
    // An entry put in beforehand shows that results are appended and the list is not replaced.
    results.append({"kept", 1, 2});
    ASSERT_TRUE(ZRCommon::getRegionInfo("Beijing", results, false));
    // Tips without a usable location are no places: they are skipped.
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].name, "kept");
    // With the last argument false the name is cut at its space. With true, as below, it stays
    // whole.
    EXPECT_EQ(results[1].name, QString::fromUtf8("北京"));
    // The answer is GCJ-02: the reflection step moves it back near the WGS-84 point.
    EXPECT_NEAR(results[1].lon, 116.4, 2e-5);
    EXPECT_NEAR(results[1].lat, 39.9, 2e-5);
    EXPECT_NE(results[1].lon, 116.40624278);

    QList<SearchRegionResult> whole;
    ASSERT_TRUE(ZRCommon::getRegionInfo("Beijing", whole, true));
    EXPECT_EQ(whole[0].name, QString::fromUtf8("北京 中国"));
}

TEST_F(PlaceSearch, UnusableAnswersLeaveTheListAsItWas)
{
    // Also tips that all lack a location, and an answer too long to be one
    // (a server that never stops sending is broken off the same way).
    const QByteArray tooLong = "{\"tips\":[" + QByteArray(5 * 1024 * 1024, ' ') + "]}";
    const QByteArray answers[] = {
        "not json", "{\"status\":\"1\"}", "{\"tips\":[]}", "", "{\"tips\":[{\"name\":\"A\",\"location\":\"nan,nan\"}]}",
        tooLong};
    for (const QByteArray& answer : answers) {
        m_server.body = answer;
        // Without this the old blank line would still be in the buffer, and the server would reply
        // to the first fragment of the next request.
        m_server.request.clear();
        QList<SearchRegionResult> results;
        results.append({"kept", 1, 2});
        // Only the first 80 bytes are printed, so that a failure on the 5 MiB answer does not
        // flood the log.
        EXPECT_FALSE(ZRCommon::getRegionInfo("x", results, true)) << answer.left(80).constData();
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].name, "kept");
    }
}

TEST_F(PlaceSearch, SilentServerEndsAtTheTimeLimitWithoutNamingTheKey)
{
    m_server.silent = true;
    ZRStringUtil::setSettingVal("poi/timeout_ms", 300);
    // Has to exist before the search starts in order to catch its messages.
    MessageCatcher catcher;
    QElapsedTimer clock;
    clock.start();
    QList<SearchRegionResult> results;
    EXPECT_FALSE(ZRCommon::getRegionInfo("x", results, true));
    EXPECT_LT(clock.elapsed(), 5000);
    // The lower bound shows that the search waited for the configured 300 ms and did not fail at
    // once, with 50 ms of slack for coarse timers. The upper bound is generous for slow machines.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_TRUE(results.isEmpty());
    // Makes sure the loop below has something to check. The key travels in the URL, so an error
    // text that quotes the URL would reveal it.
    EXPECT_FALSE(catcher.messages().isEmpty());
    for (const QString& m : catcher.messages()) {
        EXPECT_FALSE(m.contains(kKey)) << m.toStdString();
    }
}

TEST_F(PlaceSearch, UnreachableOrUnconfiguredServiceFails)
{
    MessageCatcher catcher;
    QList<SearchRegionResult> results;
    // The endpoint still names this port, but nothing listens there any more, so the connection is
    // refused.
    m_server.close();
    EXPECT_FALSE(ZRCommon::getRegionInfo("x", results, true));

    ZRStringUtil::setSettingVal("poi/endpoint", "");
    EXPECT_FALSE(ZRCommon::getRegionInfo("x", results, true));
    // The endpoint is well formed, but its scheme is not HTTP.
    configure("ftp://127.0.0.1/");
    EXPECT_FALSE(ZRCommon::getRegionInfo("x", results, true));
    configure("http://127.0.0.1:1");
    // Must follow configure, which has just written the key again.
    ZRStringUtil::setSettingVal("poi/key", "");
    EXPECT_FALSE(ZRCommon::getRegionInfo("x", results, true));
    for (const QString& m : catcher.messages()) {
        EXPECT_FALSE(m.contains(kKey)) << m.toStdString();
    }
}

TEST_F(PlaceSearch, HttpsPeerIsVerified)
{
    if (!QSslSocket::supportsSsl() || QStandardPaths::findExecutable("openssl").isEmpty()) {
        GTEST_SKIP() << "no TLS support or no openssl";
    }
    const QString keyPath = filePath("key.pem");
    const QString certPath = filePath("cert.pem");
    QProcess openssl;
    // The -nodes option leaves the private key unencrypted, so QSslKey can read it below without a
    // passphrase.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyPath, "-out", certPath,
                              "-subj", "/CN=127.0.0.1", "-days", "1"});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0);
    QFile certFile(certPath), keyFile(keyPath);
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));

    SelfSignedServer server;
    server.certificate = QSslCertificate(certFile.readAll());
    server.key = QSslKey(keyFile.readAll(), QSsl::Rsa);
    // With an empty certificate the handshake would fail as well, and the test would pass for the
    // wrong reason.
    ASSERT_FALSE(server.certificate.isNull());
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    configure(QString("https://127.0.0.1:%1").arg(server.serverPort()));

    QList<SearchRegionResult> results;
    EXPECT_FALSE(ZRCommon::getRegionInfo("x", results, true));
    // The handshake failed: no request, and so no key, reached the server.
    EXPECT_FALSE(server.received.contains("GET"));
    EXPECT_TRUE(results.isEmpty());
}
