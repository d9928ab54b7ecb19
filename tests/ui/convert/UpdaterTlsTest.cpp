// The update check over TLS: a certificate the test's own SSL configuration
// trusts works; an untrusted one fails as a failed request.
#include "QSimpleUpdater.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Serves HTTPS from the test's own process: an accepted descriptor becomes a server-side TLS
// socket, and arriving data is answered with a fixed HTTP reply carrying body, whatever path was
// asked for. Set certificate, key and body before a client connects, since they are read while its
// connection is handled.
class TlsServer : public QTcpServer
{
public:
    QSslCertificate certificate;
    QSslKey key;
    QByteArray body;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        // The handshake presents this certificate, so it and the key have to be set before
        // startServerEncryption below.
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        connect(socket, &QSslSocket::readyRead, [this, socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\n\r\n" + body);
            // Closes after the queued reply has been written out, so the client still gets the
            // whole body.
            socket->disconnectFromHost();
        });
        socket->startServerEncryption();
    }
};

class TestUpdater : public QSimpleUpdater
{
public:
    int asked = 0, errors = 0;

protected:
    bool askDownload(const QString&, const QString&, const QString&) override
    {
        ++asked;
        return false;
    }
    void tellUpToDate(const QString&, const QString&) override {}
    void warnError(const QString&, const QString&) override { ++errors; }
};

} // namespace

TEST(UpdaterTls, TrustedCertificateWorksAndAnUntrustedOneFails)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("k.pem"), cert = dir.filePath("c.pem");
    QProcess openssl; // quiet: its key generation progress is noise
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                              "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0);
    QFile k(key), c(cert);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
    TlsServer server;
    server.key = QSslKey(k.readAll(), QSsl::Rsa);
    server.certificate = QSslCertificate(c.readAll());
    server.body = "9.0\n";
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("https://127.0.0.1:%1/ref").arg(server.serverPort());

    {
        TestUpdater untrusted;
        untrusted.setApplicationVersion("1.0");
        untrusted.setReferenceUrl(url);
        untrusted.checkForUpdates();
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return untrusted.errors == 1; }, 10000));
        EXPECT_EQ(untrusted.asked, 0);
    }
    // The default configuration is shared by the whole process. It is changed after the untrusted
    // case has run and put back at the end, or later tests would trust this certificate too.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(server.certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    {
        TestUpdater trusted;
        trusted.setApplicationVersion("1.0");
        trusted.setReferenceUrl(url);
        trusted.checkForUpdates();
        // EXPECT rather than ASSERT: an early return here would skip restoring the saved
        // configuration.
        EXPECT_TRUE(quorvia_test::waitUntil([&] { return trusted.asked == 1; }, 10000));
        EXPECT_EQ(trusted.latestVersion(), "9.0");
    }
    QSslConfiguration::setDefaultConfiguration(saved);
}
