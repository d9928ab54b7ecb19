// The whole update path against a loopback https server: the check finds a
// newer version, the download pointer names the installer, the installer is
// saved into the download folder as it arrives, its detached signature is
// checked with the key the test made, and only a verified installer reaches
// the desktop's opener (replaced here by a recorder).
#include "DownloadDialog.h"
#include "FullFolder.h"
#include "HttpsTestServer.h"
#include "OpensslTool.h"
#include "QSimpleUpdater.h"
#include "TestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using openssl_test::openssl;
using openssl_test::readFile;

// Stands in for the desktop's default handler of local files.
class OpenRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// Trusts the test server's certificate authority and records the files the
// dialog opens, for one case; both are given back when it ends, also early.
struct TrustedDownloads
{
    TrustedDownloads()
    {
        QSslConfiguration trusting = saved;
        trusting.addCaCertificates(quorvia_test::sourceDir() + QStringLiteral("/tests/data/updater/ca.pem"));
        QSslConfiguration::setDefaultConfiguration(trusting);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    }
    ~TrustedDownloads()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QSslConfiguration::setDefaultConfiguration(saved);
    }
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    OpenRecorder recorder;
};

// Answers Yes to the new-version box.
class YesUpdater : public QSimpleUpdater
{
protected:
    bool askDownload(const QString&, const QString&, const QString&) override { return true; }
    void tellUpToDate(const QString&, const QString&) override {}
    void warnError(const QString&, const QString&) override {}
};

// Points the user's folders (and so the download location) into a folder of
// the test for its length.
class HomeRedirect
{
public:
    explicit HomeRedirect(const QString& home)
        : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME")),
          m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    }
    ~HomeRedirect()
    {
        qputenv("HOME", m_home);
        if (m_hadConfig) {
            qputenv("XDG_CONFIG_HOME", m_config);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }

private:
    QByteArray m_home, m_config;
    bool m_hadConfig;
};

} // namespace

TEST(UpdaterDownload, OnlyAVerifiedInstallerIsSavedAndOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HomeRedirect home(dir.filePath(QStringLiteral("home")));
    ASSERT_TRUE(DownloadDialog::downloadFolder().startsWith(dir.path()))
        << DownloadDialog::downloadFolder().toStdString();

    // The publisher's key pair; the installer and a signature of it.
    const QString key = dir.filePath(QStringLiteral("publisher.key")),
                  pub = dir.filePath(QStringLiteral("publisher.pem"));
    ASSERT_TRUE(openssl({"genpkey", "-algorithm", "RSA", "-out", key}));
    ASSERT_TRUE(openssl({"pkey", "-in", key, "-pubout", "-out", pub}));
    QByteArray installer("#!/bin/sh\necho installing\n");
    while (installer.size() < 300 * 1024) { // several network reads
        installer.append(QByteArray::number(installer.size()) + ' ');
    }
    const QString installerFile = dir.filePath(QStringLiteral("setup.run")), signatureFile = installerFile + ".sig";
    {
        QFile f(installerFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(installer);
    }
    ASSERT_TRUE(openssl({"dgst", "-sha256", "-sign", key, "-out", signatureFile, installerFile}));
    const QByteArray signature = readFile(signatureFile);
    const QString publicKey = QString::fromUtf8(readFile(pub));
    ASSERT_FALSE(signature.isEmpty());
    ASSERT_FALSE(publicKey.isEmpty());

    HttpsTestServer server;
    ASSERT_TRUE(server.start());
    const QString installerUrl = server.baseUrl() + QStringLiteral("/files/Quorvia-setup.run");
    server.serve(QStringLiteral("/version"), "2.0\r\n");
    server.serve(QStringLiteral("/changes"), "Faster.");
    server.serve(QStringLiteral("/pointer"), installerUrl.toUtf8() + "\n");
    server.serve(QStringLiteral("/files/Quorvia-setup.run"), installer);

    TrustedDownloads trusted;
    OpenRecorder& recorder = trusted.recorder;

    const QString savedPath =
        DownloadDialog::downloadFolder() + QLatin1Char('/') +
        DownloadDialog::installerFileName(QCoreApplication::applicationName(), "2.0", QUrl(installerUrl));
    QByteArray tampered = installer;
    tampered[5] = 'X';
    const struct
    {
        const char* name;
        QByteArray served; // the installer as the server sends it
        bool withKey;
        bool opened;
        bool endlessSignature = false;
    } cases[] = {{"signed installer", installer, true, true},
                 {"installer changed after signing", tampered, true, false},
                 {"no verification key configured", installer, false, false},
                 {"a signature that never ends", installer, true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.opened.clear();
        QFile::remove(savedPath);
        server.serve(QStringLiteral("/files/Quorvia-setup.run"), c.served);
        server.serve(QStringLiteral("/files/Quorvia-setup.run.sig"), signature);
        if (c.endlessSignature) {
            server.serveEndless(QStringLiteral("/files/Quorvia-setup.run.sig"));
        }
        server.requests.clear();

        YesUpdater updater;
        updater.setApplicationVersion("1.0");
        updater.setSilent(true);
        updater.setReferenceUrl(server.baseUrl() + QStringLiteral("/version"));
        updater.setChangelogUrl(server.baseUrl() + QStringLiteral("/changes"));
        updater.setDownloadUrl(server.baseUrl() + QStringLiteral("/pointer"));
        if (c.withKey) {
            updater.setVerificationKey(publicKey);
        }
        updater.checkForUpdates();
        auto* label = updater.downloadDialog()->findChild<QLabel*>(QStringLiteral("downloadLabel"));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(quorvia_test::waitUntil(
            [&] { return !recorder.opened.isEmpty() || label->text() == QLatin1String("Download Error"); }, 20000))
            << server.requests.join(' ').toStdString();

        // The whole installer arrived and lies in the download folder, the
        // part file is gone.
        EXPECT_EQ(readFile(savedPath), c.served);
        EXPECT_FALSE(QFile::exists(DownloadDialog::downloadFolder() + QStringLiteral("/download.part")));
        EXPECT_EQ(updater.downloadDialog()->installerAddress(), QUrl(installerUrl));
        if (c.opened) {
            ASSERT_EQ(recorder.opened.size(), 1);
            EXPECT_EQ(recorder.opened.front(), QUrl::fromLocalFile(savedPath));
            EXPECT_TRUE(server.requests.contains(QStringLiteral("/files/Quorvia-setup.run.sig")));
        } else {
            EXPECT_TRUE(recorder.opened.isEmpty());
            EXPECT_EQ(label->text(), QLatin1String("Download Error"));
        }
    }
}

// An installer that does not fit is no installer: the download ends in the
// error, nothing is kept under the installer's name and no signature is asked
// for.
TEST(UpdaterDownload, AnInstallerThatCannotBeWrittenEndsInTheError)
{
    quorvia_test::FullFolder disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    HomeRedirect home(disk.path());
    ASSERT_TRUE(QDir().mkpath(DownloadDialog::downloadFolder()));
    ASSERT_TRUE(disk.fill());

    HttpsTestServer server;
    ASSERT_TRUE(server.start());
    const QString installerUrl = server.baseUrl() + QStringLiteral("/files/Quorvia-setup.run");
    server.serve(QStringLiteral("/pointer"), installerUrl.toUtf8());
    server.serve(QStringLiteral("/files/Quorvia-setup.run"), QByteArray(300 * 1024, 'i'));
    server.serve(QStringLiteral("/files/Quorvia-setup.run.sig"), QByteArray(64, 's'));
    TrustedDownloads trusted;
    OpenRecorder& recorder = trusted.recorder;

    DownloadDialog dialog;
    dialog.setVerificationKey(QStringLiteral("any key"));
    dialog.beginDownload(QUrl(server.baseUrl() + QStringLiteral("/pointer")), QStringLiteral("2.0"));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("downloadLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(quorvia_test::waitUntil([&] { return label->text() == QLatin1String("Download Error"); }, 20000))
        << label->text().toStdString();
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_TRUE(QDir(DownloadDialog::downloadFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(server.requests.contains(QStringLiteral("/files/Quorvia-setup.run.sig")));
}

#include "UpdaterDownloadTest.moc"
