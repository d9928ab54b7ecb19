/*
 * Checks the updater and its download dialog at three depths: pure helpers that compare versions
 * and build texts, the signature check on files made with the openssl tool, and whole update
 * checks over HTTP. For the last, a small server runs in the test's own thread, so it answers only
 * while the waits process events. TestUpdater turns the message boxes into counters, which the
 * waits poll to learn how a check ended.
 */
#include "QSimpleUpdater.h"
#include "DownloadDialog.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Parts compare as numbers, so 1.10 is newer than 1.9 although it sorts lower as text. A missing
// part counts as zero: 1.2.0 is not newer than 1.2.
TEST(QSimpleUpdater, VersionComparison)
{
    const struct
    {
        const char *latest, *installed;
        bool newer;
    } cases[] = {
        {"1.2.0", "1.2", false},  {"1.10", "1.9", true}, {"1.9.9", "2.0", false},
        {"2.1.0", "2.0.9", true}, {"1.2", "1.2", false}, {"x.1", "0.0", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QSimpleUpdater::isNewer(c.latest, c.installed), c.newer) << c.latest << " / " << c.installed;
    }
}

TEST(DownloadDialog, SizeSpeedAndRemainingTexts)
{
    // Units step by 1024: 1536 / 1024 = 1.5. Whole results carry no decimals, as the 3 MB case
    // shows.
    EXPECT_EQ(DownloadDialog::sizeText(1536), "1.5 KB");
    EXPECT_EQ(DownloadDialog::sizeText(100), "100 bytes");
    EXPECT_EQ(DownloadDialog::sizeText(3 * 1048576.f), "3 MB");
    EXPECT_EQ(DownloadDialog::speedText(0), "0 KB/s");
    EXPECT_EQ(DownloadDialog::speedText(500), "500 bytes/s");
    EXPECT_EQ(DownloadDialog::speedText(2048), "2 KB/s");
    EXPECT_EQ(DownloadDialog::remainingText(1000, 0), "unknown"); // speed 0 gives no estimate
    EXPECT_EQ(DownloadDialog::remainingText(1000, 100), "10 seconds");
    // 600 bytes at 1 byte/s are 600 seconds, told as 10 minutes; 36000 seconds below become 10
    // hours.
    EXPECT_EQ(DownloadDialog::remainingText(600, 1), "About 10 minutes");
    EXPECT_EQ(DownloadDialog::remainingText(36000, 1), "About 10 hours");
}

TEST(DownloadDialog, InstallerNamesStayInTheDownloadFolderAndAddressesMustBeHttps)
{
    EXPECT_EQ(DownloadDialog::installerFileName("Quorvia", "2.1.0", QUrl("https://h/setup.run")),
              "Quorvia2.1.0_64bit.run");
    // Dots and slashes are dropped from the version, so "../../etc/x" shrinks to "etcx" and cannot
    // climb out of the folder. The dot in "a.b" belongs to a directory, not to the last segment
    // "c", so no suffix is added.
    EXPECT_EQ(DownloadDialog::installerFileName("", "../../etc/x", QUrl("https://h/a.b/c")), "etcx_64bit");
    EXPECT_TRUE(DownloadDialog::isSecure(QUrl("https://h/x")));
    EXPECT_FALSE(DownloadDialog::isSecure(QUrl("http://h/x")));
}

TEST(DownloadDialog, SignatureCheck)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("key.pem"), pub = dir.filePath("pub.pem"), file = dir.filePath("setup.bin"),
                  sig = dir.filePath("setup.sig");
    // Needs the openssl command on the PATH; execute returns a negative value when it cannot
    // start, which ends the test here.
    ASSERT_EQ(QProcess::execute("openssl", {"genpkey", "-algorithm", "RSA", "-out", key, "-quiet"}), 0);
    ASSERT_EQ(QProcess::execute("openssl", {"pkey", "-in", key, "-pubout", "-out", pub}), 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("installer");
    // Closing flushes the bytes to disk; the openssl process below must sign the full content.
    f.close();
    ASSERT_EQ(QProcess::execute("openssl", {"dgst", "-sha256", "-sign", key, "-out", sig, file}), 0);
    QFile s(sig), p(pub);
    ASSERT_TRUE(s.open(QIODevice::ReadOnly) && p.open(QIODevice::ReadOnly));
    const QByteArray signature = s.readAll();
    const QString pem = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(DownloadDialog::verifySignature(file, signature, pem));
    QByteArray bad = signature;
    // XOR with a nonzero value is sure to change the byte, while the signature keeps its length.
    bad[10] = char(bad[10] ^ 0x55);
    EXPECT_FALSE(DownloadDialog::verifySignature(file, bad, pem));
    EXPECT_FALSE(DownloadDialog::verifySignature(file, signature, QString()));
}

namespace {

// Answers every request on loopback with the body registered for its path.
class LoopbackServer : public QTcpServer
{
public:
    // Keyed by request path, such as "/ref". An unregistered path still gets status 200, with an
    // empty body.
    QMap<QString, QByteArray> bodies;
    LoopbackServer()
    {
        // Without a port argument the system picks a free one, which url() reads back through
        // serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, [this, socket] {
                const QByteArray request = socket->readAll();
                // The path is the second word of the request line: "GET /ref HTTP/1.1" gives
                // "/ref".
                const QString path = QString::fromLatin1(request.split(' ').value(1));
                const QByteArray body = bodies.value(path);
                socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                // Closes only after the pending bytes are written, so the answer is not cut short.
                socket->disconnectFromHost();
            });
        });
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
};

class TestUpdater : public QSimpleUpdater
{
public:
    int asked = 0, upToDate = 0, errors = 0;
    QString details;

protected:
    // Returning false declines the offer, so the flow ends at the box and no download starts. The
    // third argument is kept because it carries the changelog text.
    bool askDownload(const QString&, const QString&, const QString& d) override
    {
        ++asked;
        details = d;
        return false;
    }
    void tellUpToDate(const QString&, const QString&) override { ++upToDate; }
    void warnError(const QString&, const QString&) override { ++errors; }
};

} // namespace

TEST(QSimpleUpdater, CheckFlowsAgainstALoopbackServer)
{
    LoopbackServer server;
    // The blank and the line end are deliberate: latestVersion() must come back trimmed.
    server.bodies["/ref"] = " 2.1.0\r\n";
    server.bodies["/log"] = "fixed things";
    server.bodies["/empty"] = "";
    {
        TestUpdater u;
        u.setApplicationVersion("2.0");
        u.setReferenceUrl(server.url("/ref"));
        u.setChangelogUrl(server.url("/log"));
        u.setSilent(true); // the new-version box shows even when silent
        u.checkForUpdates();
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return u.asked == 1; }, 5000));
        EXPECT_EQ(u.latestVersion(), "2.1.0");
        EXPECT_TRUE(u.newerVersionAvailable());
        EXPECT_EQ(u.details, "fixed things");
    }
    {
        TestUpdater u;
        // 2.1 against the served 2.1.0 counts as equal, which leads to the up-to-date box.
        u.setApplicationVersion("2.1");
        u.setReferenceUrl(server.url("/ref"));
        u.checkForUpdates();
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return u.upToDate == 1; }, 5000));
        EXPECT_FALSE(u.newerVersionAvailable());
        u.setSilent(true);
        u.checkForUpdates();
        // A box that must not appear cannot be waited for, so events run for a fixed 300 ms and
        // the count has to stay at 1.
        quorvia_test::spin(300);
        EXPECT_EQ(u.upToDate, 1);
    }
    {
        TestUpdater u;
        // An empty answer holds no version and is reported as an error, not as up to date.
        u.setReferenceUrl(server.url("/empty"));
        u.checkForUpdates();
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return u.errors == 1; }, 5000));
        u.setSilent(true);
        u.checkForUpdates();
        quorvia_test::spin(300);
        EXPECT_EQ(u.errors, 1);
    }
}
