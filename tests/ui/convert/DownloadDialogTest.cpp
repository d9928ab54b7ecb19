// The downloaded installer is verified on a worker thread: the dialog keeps
// answering, shows that it verifies, and a dialog that is closed or deleted
// meanwhile never acts on the answer.
#include "DownloadDialog.h"
#include "BackgroundTask.h"
#include "HttpsTestServer.h"
#include "OpensslTool.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using openssl_test::openssl;
using openssl_test::readFile;

// Records what the dialog would open instead of starting an installer.
class RecordingDialog : public DownloadDialog
{
public:
    QList<QUrl> opened;

protected:
    // Returns true for every file, so the tests see how the dialog goes on once the installer was
    // opened.
    bool openInstaller(const QUrl& file) override
    {
        opened.append(file);
        return true;
    }
};

// A large installer, signed as the publisher's server signs it.
class SignedInstaller : public ::testing::Test
{
protected:
    // Makes a new key pair, file and signature for each test with the openssl tool; a failed step
    // here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString key = dir.filePath("publisher.key"), pub = dir.filePath("publisher.pem");
        installer = dir.filePath("setup.run");
        ASSERT_TRUE(openssl({"genpkey", "-algorithm", "RSA", "-out", key}));
        ASSERT_TRUE(openssl({"pkey", "-in", key, "-pubout", "-out", pub}));
        {
            // The braces end the life of the file object, which flushes and closes it before
            // openssl signs the content.
            QFile f(installer);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray block(1024 * 1024, '\0');
            // 48 blocks of 1 MiB, each filled with its own number, make the check long enough for
            // the tests to act while it runs.
            for (int i = 0; i < 48; ++i) {
                block.fill(char(i));
                ASSERT_EQ(f.write(block), block.size());
            }
        }
        ASSERT_TRUE(openssl({"dgst", "-sha256", "-sign", key, "-out", installer + ".sig", installer}));
        signature = readFile(installer + ".sig");
        publicKey = QString::fromUtf8(readFile(pub));
        ASSERT_FALSE(signature.isEmpty());
        ASSERT_FALSE(publicKey.isEmpty());
    }
    // A check may still be reading the installer; it must end before dir is destroyed and takes
    // the folder with it.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    QTemporaryDir dir;
    QString installer, publicKey;
    QByteArray signature;
};

QString labelText(const QWidget& dialog)
{
    const auto* label = dialog.findChild<QLabel*>(QStringLiteral("downloadLabel"));
    // A missing label gives an empty text, so a comparison with an expected text fails without a
    // crash.
    return label ? label->text() : QString();
}

} // namespace

TEST_F(SignedInstaller, TheDialogKeepsAnsweringWhileTheInstallerIsVerified)
{
    RecordingDialog dialog;
    dialog.setVerificationKey(publicKey);
    QStringList ready;
    QObject::connect(&dialog, &DownloadDialog::installerReady, [&](const QString& path) { ready.append(path); });
    // ticksBeforeAnswer keeps the count at the moment of the answer, since later ticks prove
    // nothing; -1 means that no answer came.
    int ticks = 0, ticksBeforeAnswer = -1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    QObject::connect(&dialog, &DownloadDialog::installerReady, [&] { ticksBeforeAnswer = ticks; });
    // A timer of 0 ms fires whenever the event loop gets a turn, so a blocked GUI thread would
    // leave ticks at 0.
    timer.start(0);

    // Nothing here calls show(): the dialog must appear by itself.
    dialog.verifyInstaller(installer, signature);
    // The call returns at once, with the check still running and shown.
    EXPECT_TRUE(ready.isEmpty());
    EXPECT_TRUE(dialog.isVerifying());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(labelText(dialog), "Verifying the installer...");
    const QSize frame = quorvia_test::showAndPicture(dialog, "DownloadDialog-verifying");
    EXPECT_LE(frame.width(), 1600);
    EXPECT_LE(frame.height(), 1000);

    ASSERT_TRUE(quorvia_test::waitUntil([&] { return !ready.isEmpty(); }, 60000));
    EXPECT_GT(ticksBeforeAnswer, 0) << "the GUI thread's timer never fired while the installer was verified";
    // Comparing whole lists also proves that there was one answer and one opening.
    EXPECT_EQ(ready, QStringList{installer});
    EXPECT_EQ(dialog.opened, QList<QUrl>{QUrl::fromLocalFile(installer)});
    EXPECT_FALSE(dialog.isVerifying());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SignedInstaller, AFailedCheckShowsTheDownloadError)
{
    QByteArray damaged = signature;
    // Flips one bit and keeps the length, so the check fails on the content of the signature, not
    // on its size.
    damaged[7] = char(damaged[7] ^ 0x20);
    const struct
    {
        const char* name;
        QByteArray signature;
        // False leaves the dialog without a key: even a valid signature must then be refused.
        bool withKey;
    } cases[] = {{"damaged signature", damaged, true}, {"no verification key", signature, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDialog dialog;
        if (c.withKey) {
            dialog.setVerificationKey(publicKey);
        }
        dialog.verifyInstaller(installer, c.signature);
        // Waits for the end of the check and not for installerReady, which a failed check is not
        // expected to send.
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return !dialog.isVerifying(); }, 60000));
        EXPECT_EQ(labelText(dialog), "Download Error");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.opened.isEmpty());
    }
}

TEST_F(SignedInstaller, AClosedDialogGetsNoLateAnswer)
{
    const struct
    {
        const char* name;
        void (*close)(DownloadDialog&);
    } cases[] = {
        {"stop button", [](DownloadDialog& d) { d.findChild<QPushButton*>(QStringLiteral("stopButton"))->click(); }},
        {"window closed", [](DownloadDialog& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDialog dialog;
        dialog.setVerificationKey(publicKey);
        int answers = 0;
        QObject::connect(&dialog, &DownloadDialog::installerReady, [&] { ++answers; });
        dialog.verifyInstaller(installer, signature);
        // Looked up between the start and the close, while the task is a child of the dialog.
        auto* check = dialog.findChild<BackgroundTask*>();
        ASSERT_NE(check, nullptr);
        bool checkEnded = false;
        // Qt calls slots in the order of connection, so this one runs after those connected inside
        // verifyInstaller.
        QObject::connect(check, &BackgroundTask::finished, [&] { checkEnded = true; });
        c.close(dialog);
        EXPECT_FALSE(dialog.isVerifying());
        // The worker's answer arrives after the dialog's own handler has seen it.
        ASSERT_TRUE(quorvia_test::waitUntil([&] { return checkEnded; }, 60000));
        EXPECT_EQ(answers, 0);
        EXPECT_TRUE(dialog.opened.isEmpty());
        EXPECT_FALSE(dialog.isVisible());
        // Closing is not a failure, so the late answer must not change the label either.
        EXPECT_NE(labelText(dialog), "Download Error");
    }
}

TEST_F(SignedInstaller, ADialogDeletedDuringTheCheckLeavesTheWorkerHarmless)
{
    auto* dialog = new RecordingDialog;
    dialog->setVerificationKey(publicKey);
    int answers = 0;
    QObject::connect(dialog, &DownloadDialog::installerReady, [&] { ++answers; });
    dialog->verifyInstaller(installer, signature);
    delete dialog;
    // The order matters: once the pool is idle, whatever the worker posted is in the queue, and
    // only then are events processed.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents(); // any queued answer would arrive now
    EXPECT_EQ(answers, 0);
}

// The pointer and the signature are small: an answer past its limit or its
// deadline is no answer, and it ends in bounded time.
TEST(DownloadFetch, AnswersPastTheirLimitOrDeadlineAreNoAnswers)
{
    HttpsTestServer server;
    ASSERT_TRUE(server.start());
    // The default configuration is shared by the whole process, so it is saved here and put back
    // at the end; the checks in between are EXPECTs, which do not leave the test early.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificates(quorvia_test::sourceDir() + QStringLiteral("/tests/data/updater/ca.pem"));
    QSslConfiguration::setDefaultConfiguration(trusting);
    const qint64 limit = DownloadDialog::SIGNATURE_LIMIT;
    const QByteArray signature(64, 's'), atLimit(int(limit), 'l');
    server.serve(QStringLiteral("/a.sig"), signature);
    server.serve(QStringLiteral("/limit.sig"), atLimit);
    // The limit itself is allowed: limit bytes are returned whole, one more gives an empty result.
    server.serve(QStringLiteral("/over.sig"), QByteArray(int(limit) + 1, 'o'));
    server.serve(QStringLiteral("/missing.sig"), "not found", 404);
    server.serveEndless(QStringLiteral("/endless.sig"));
    server.serveStalled(QStringLiteral("/stalled.sig"), 64);
    const struct
    {
        const char* path;
        QByteArray expected;
        // Short only for the stalled answer, which no size limit would end; the endless one runs
        // past the limit instead.
        int deadlineMs;
    } cases[] = {{"/a.sig", signature, DownloadDialog::FETCH_DEADLINE_MS},
                 {"/limit.sig", atLimit, DownloadDialog::FETCH_DEADLINE_MS},
                 {"/over.sig", {}, DownloadDialog::FETCH_DEADLINE_MS},
                 {"/missing.sig", {}, DownloadDialog::FETCH_DEADLINE_MS},
                 {"/endless.sig", {}, DownloadDialog::FETCH_DEADLINE_MS},
                 {"/stalled.sig", {}, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(DownloadDialog::fetch(QUrl(server.baseUrl() + QLatin1String(c.path)), limit, c.deadlineMs),
                  c.expected);
        EXPECT_LT(timer.elapsed(), 15000);
    }
    QSslConfiguration::setDefaultConfiguration(saved);
}
