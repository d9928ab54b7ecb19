// The update flow: list names, entry selection, downloads over a loopback
// https server, verification, installation and the start of the main program.
#include "updater/UpdateFlow.h"
#include "HttpsTestServer.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "ThreadHandOff.h"
#include "UpdaterTestFiles.h"
#include "updater/DownLoadFile.h"
#include "updater/ReadUpdateXml.h"
#include "updater/UpdaterContext.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace updater_test;

namespace {

// One file as the update list describes it and as the server delivers it. Setting digest, status
// or netPath makes the two disagree, which is how the failure cases are built.
struct ServerFile
{
    QString path; // below the install root
    QByteArray body;
    QString digest; // empty: the body's
    int status = 200;
    QString netPath = {}; // empty: the file on the test server
};

// Builds the list the updater downloads, with one entry per file in the given order. Values are
// inserted without XML escaping, so paths and addresses must not contain markup characters.
QByteArray listText(const QString& base, const QList<ServerFile>& files)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n    <files>\n";
    for (const ServerFile& f : files) {
        // The name is the last part of the path: "bin_64/Quorvia.dll" gives "Quorvia.dll", and
        // "readme.txt" gives itself.
        const QString name = f.path.section('/', -1);
        text += "        <file><name>" + name.toUtf8() + "</name><path>" + f.path.toUtf8() + "</path><netPath>" +
                (f.netPath.isEmpty() ? base + "/files/" + f.path : f.netPath).toUtf8() + "</netPath><md5>" +
                (f.digest.isEmpty() ? md5(f.body) : f.digest).toUtf8() +
                "</md5><lastModify>2024-01-01,00:00</lastModify></file>\n";
    }
    return text + "    </files>\n</update>\n";
}

// An Ed25519 key pair made for one test; signs lists as a publisher would.
class TestSigner
{
public:
    TestSigner() { key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"); }
    ~TestSigner() { EVP_PKEY_free(key_); }
    void writePublicKey(const QString& path) const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key_);
        char* data = nullptr;
        // The pointer leads into the BIO's own memory, so the bytes are copied into a QByteArray
        // before BIO_free() releases them.
        const long size = BIO_get_mem_data(bio, &data);
        writeFile(path, QByteArray(data, int(size)));
        BIO_free(bio);
    }
    QByteArray sign(const QByteArray& data) const
    {
        // An Ed25519 signature is 64 bytes long, so the buffer can be sized without asking OpenSSL
        // first.
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // The digest argument is null because Ed25519 does its own hashing. For the same reason
        // the data goes through the one-shot EVP_DigestSign() and not through update calls.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return signature;
    }

private:
    EVP_PKEY* key_ = nullptr;
};

// An installation "<tmp>/Quorvia" with the updater folder "selector" and a
// fake main program in both program folders that records its arguments.
class UpdateFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The context is shared by the whole process. This copy is what TearDown() puts back, so
        // limits, timeouts and callbacks set by one test don't reach the next.
        saved = UpdaterContext::instance();
        initUpdaterResources();
        root = tmp.path() + "/Quorvia";
        program = root + "/selector";
        QDir().mkpath(program);
        argsFile = tmp.path() + "/args.txt";
        // Both program folders get the same fake, so runFlow() sees the arguments whichever of the
        // two is started.
        for (const char* bits : {"/bin_64", "/bin_32"}) {
            const QString fake = root + bits + "/Quorvia";
            // The script writes to a ".part" file and then renames it. runFlow() takes the
            // existence of args.txt as the sign that it is complete, so the file must not appear
            // while it is still being written.
            writeFile(fake, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + argsFile.toUtf8() + ".part\"\nmv \"" +
                                argsFile.toUtf8() + ".part\" \"" + argsFile.toUtf8() + "\"\n");
            QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        UpdaterContext& context = UpdaterContext::instance();
        context.programFolder = program;
        // Holds the updater's own path, an option and two map files. The tests expect the main
        // program to receive only "/maps/World.EARTH": the first argument ending in ".earth" in
        // any letter case.
        context.arguments = QStringList{program + "/Quorvia_selector", "--x", "/maps/World.EARTH", "b.earth"};
        context.applicationName = "Quorvia_selector";
        // Default settings name no server, so a test that wants an update has to set one after
        // starting the test server.
        context.settings = UpdateSettings();
        // Lets the updater accept the test server's certificate; clearing this makes the same
        // server untrusted.
        context.settings.caFile = quorvia_test::sourceDir() + "/tests/data/updater/ca.pem";
        // Replaces the real exit, which would end the test process. Counting the calls also lets
        // runFlow() check that the flow ends exactly once.
        context.exit = [this](int code) {
            exitCode = code;
            ++exits;
        };
        context.report = [this](const QString& message) { reports << message; };
    }
    void TearDown() override { UpdaterContext::instance() = saved; }

    // Registers the list and all its files on the test server. The server must be started first,
    // because the list contains its port. Calling this again restores the normal answer for each
    // listed path, which undoes special routes left by an earlier case.
    void publish(const QList<ServerFile>& files)
    {
        const QByteArray list = listText(server.baseUrl(), files);
        server.serve("/updata_net.xml", list);
        for (const ServerFile& f : files)
            server.serve("/files/" + f.path, f.body, f.status);
        // Kept so that a test can sign exactly the bytes that are served.
        lastList = list;
    }

    // Runs the whole flow and waits for the main program to record its arguments.
    QStringList runFlow()
    {
        checkForUpdates(program);
        // Both conditions are needed: the main program is a separate process and may write its
        // file before or after the updater asks to exit.
        EXPECT_TRUE(quorvia_test::waitUntil([this] { return exits > 0 && QFile::exists(argsFile); }, 20000));
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(exitCode, 0);
        return QString::fromUtf8(readFile(argsFile)).split('\n', Qt::SkipEmptyParts);
    }

    // Checks that no working file of the flow remains: the staging folder, both lists, the
    // signature, the batch file and the temporary copies in the install root.
    void expectCleanedUp()
    {
        EXPECT_FALSE(QFileInfo::exists(program + "/updata"));
        for (const char* name : {"/updata.xml", "/updata_net.xml", "/rm.bat", "/updata_net.xml.sig"})
            EXPECT_FALSE(QFileInfo::exists(program + name)) << name;
        const QStringList left = QDir(root).entryList(QStringList{"*.update-part"}, QDir::Files);
        EXPECT_TRUE(left.isEmpty());
    }

    QTemporaryDir tmp;
    UpdaterContext saved;
    HttpsTestServer server;
    QString root, program, argsFile;
    QByteArray lastList;
    QStringList reports;
    int exits = 0;
    // Starts at -1 so that a flow which never calls exit cannot pass for one that exited with 0.
    int exitCode = -1;
};

// The order matters, since the failure cases pick files by index: 2 is the image and 3 is
// readme.txt. The last one has no old version and lies in folders that don't exist yet.
const QList<ServerFile> fiveFiles = {
    {"bin_64/Quorvia.dll", "new program library", {}},
    {"data/system/a.db", "new database", {}},
    {"data/images/c.png", "new image", {}},
    {"readme.txt", "new readme", {}},
    {"data/models/deep/d.osg", "new model", {}},
};

// Writes old versions of the first four of fiveFiles. "data/models/deep/d.osg" is left out, so its
// presence later tells whether anything was installed.
void writeOldInstallation(const QString& root)
{
    writeFile(root + "/bin_64/Quorvia.dll", "old program library");
    writeFile(root + "/data/system/a.db", "old database");
    writeFile(root + "/data/images/c.png", "old image");
    writeFile(root + "/readme.txt", "old readme");
}

} // namespace

// The edition word is the last folder name with every "Quorvia" removed, matching case:
// "QuorviaPro" gives "Pro", "QuorviaQuorvia_x" gives "_x", and "quorviaLite" stays whole. The word
// then goes into the list's file name, so "Pro" leads to "updata_netPro.xml".
TEST(UpdaterNames, EditionWordAndListAddress)
{
    struct Case
    {
        QString root, word;
    } cases[] = {
        {"/opt/Quorvia", ""},
        {"/opt/QuorviaPro", "Pro"},
        {"/opt/Other", "Other"},
        {"/opt/QuorviaQuorvia_x/", "_x"},
        {"/opt/quorviaLite", "quorviaLite"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editionWord(c.root), c.word) << c.root.toStdString();
    EXPECT_EQ(updateListUrl("https://h", "/opt/QuorviaPro"), "https://h/updata_netPro.xml");
    EXPECT_EQ(updateListUrl("https://h", "/opt/Quorvia"), "https://h/updata_net.xml");
}

TEST(UpdaterSettings, ReadFromTheProgramFolder)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("updater.ini"),
              "[Update]\nserver=https://updates.example.org/\npublicKey=keys/publisher.pem\ncaFile=/etc/ca.pem\n");
    const UpdateSettings settings = UpdateSettings::load(dir.path());
    // The trailing slash is dropped, so that appending "/updata_net.xml" gives a single slash.
    EXPECT_EQ(settings.server, "https://updates.example.org");
    // A relative key path is resolved against the program folder, while the absolute caFile below
    // is kept as written.
    EXPECT_EQ(settings.publicKeyFile, dir.path() + "/keys/publisher.pem");
    EXPECT_EQ(settings.caFile, "/etc/ca.pem");
    EXPECT_TRUE(settings.hasServer());
    // Without a configured key the value must stay empty and not become the bare folder path,
    // which would look like a configured key.
    EXPECT_TRUE(UpdateSettings::load(dir.filePath("none")).publicKeyFile.isEmpty());

    struct Case
    {
        QString server;
        bool used;
    } cases[] = {{"", false},         {"http://updates.example.org", false}, {"ftp://updates.example.org", false},
                 {"https://", false}, {"updates.example.org", false},        {"https://127.0.0.1:8443", true}};
    for (const Case& c : cases) {
        UpdateSettings s;
        s.server = c.server;
        EXPECT_EQ(s.hasServer(), c.used) << c.server.toStdString();
    }
}

TEST(UpdaterNames, MapArgumentAndMainProgram)
{
    // The first match wins and letter case is ignored, so "b.Earth" is chosen before "c.earth".
    // The dot is part of the suffix: a plain "earth" is no map.
    EXPECT_EQ(pickMapArgument({"/u/Quorvia_selector", "/m/A.EARTH"}), "/m/A.EARTH");
    EXPECT_EQ(pickMapArgument({"/u/Quorvia_selector", "x.txt", "b.Earth", "c.earth"}), "b.Earth");
    EXPECT_EQ(pickMapArgument({"/u/Quorvia_selector"}), QString());
    EXPECT_EQ(pickMapArgument({"/u/Quorvia_selector", "earth"}), QString());

    QTemporaryDir dir;
    // The three lookups build on each other. With no file present the name is the updater's
    // without "_selector"; with only "quorvia" present that one is taken; once "Quorvia" exists
    // too, the exact spelling wins. This needs a file system that tells letter case apart.
    EXPECT_EQ(mainProgramPath(dir.path(), "Quorvia_selector"), dir.path() + "/Quorvia");
    writeFile(dir.path() + "/quorvia", "");
    EXPECT_EQ(mainProgramPath(dir.path(), "Quorvia_selector"), dir.path() + "/quorvia");
    writeFile(dir.path() + "/Quorvia", "");
    EXPECT_EQ(mainProgramPath(dir.path(), "Quorvia_selector"), dir.path() + "/Quorvia");
    EXPECT_EQ(mainProgramPath(dir.path(), "QuorviaPro_selector"), dir.path() + "/QuorviaPro");
}

// An entry is accepted when its name is a plain file name and its path stays below the install
// root. Both kinds of slash separate folders here, so "bin_64\..\..\a.dll" is refused, while the
// two dots inside "a..dll" are harmless because they aren't a whole path part.
TEST(UpdaterNames, EntrySafetyAndTargetFolder)
{
    struct Case
    {
        QString name, path;
        bool safe;
    } cases[] = {
        {"a.dll", "bin_64/a.dll", true},
        {"a.dll", "a.dll", true},
        {"a.dll", "/etc/a.dll", false},
        {"a.dll", "\\\\host\\a.dll", false},
        {"a.dll", "C:/x/a.dll", false},
        {"a.dll", "../a.dll", false},
        {"a.dll", "bin_64/../../a.dll", false},
        {"a.dll", "bin_64\\..\\..\\a.dll", false},
        {"a..dll", "bin_64/a..dll", true},
        {"../a.dll", "bin_64/a.dll", false},
        {"x/a.dll", "bin_64/a.dll", false},
        {"x\\a.dll", "bin_64/a.dll", false},
        {"", "bin_64/a.dll", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeEntry({c.name, "m", c.path, "https://h/x"}), c.safe)
            << c.name.toStdString() << " " << c.path.toStdString();

    // The staging folder repeats the entry's own folders below "updata" and ends in a slash, so
    // that the file name can be appended directly.
    EXPECT_EQ(stagingFolderFor("/p", "bin_64/a.dll"), "/p/updata/bin_64/");
    EXPECT_EQ(stagingFolderFor("/p", "data/system/a.db"), "/p/updata/data/system/");
    EXPECT_EQ(stagingFolderFor("/p", "a.dll"), "/p/updata/");
}

TEST(UpdaterCatalogues, LabelTextAndCatalogues)
{
    initUpdaterResources();
    EXPECT_FALSE(QIcon(":/halvane_logo.png").isNull());
    QTranslator en, zh, enGb;
    ASSERT_TRUE(en.load(":/lang/en"));
    ASSERT_TRUE(zh.load(":/lang/zh_CN"));
    ASSERT_TRUE(enGb.load(":/lang/en_GB")); // falls back to the language
    EXPECT_EQ(en.translate("DownLoadFile", "Automatic updates"), "Automatic updates");
    EXPECT_EQ(zh.translate("DownLoadFile", "Automatic updates"), QString::fromUtf8("自动更新"));
    EXPECT_EQ(zh.translate("DownLoadFile", "Downloading"), QString::fromUtf8("正在下载"));
    EXPECT_EQ(zh.translate("DownLoadFile", "file"), QString::fromUtf8("文件"));
    // The catalogue knows "file" but not " file" with a leading space, which agrees with the label
    // expected below, where that word stays English.
    EXPECT_TRUE(zh.translate("DownLoadFile", " file").isEmpty());

    UpdaterContext saved = UpdaterContext::instance();
    QTemporaryDir dir;
    int exits = 0;
    UpdaterContext::instance().programFolder = dir.path();
    UpdaterContext::instance().applicationName = "none_selector";
    // The callback refers to a local variable, so the saved context has to be put back before this
    // test returns.
    UpdaterContext::instance().exit = [&exits](int) { ++exits; };
    // Installed before the dialog is built, because the window title is checked right after
    // construction.
    QCoreApplication::installTranslator(&zh);
    {
        // One entry whose address is refused (plain http): the label still counts it.
        DownLoadFile dialog({{"a.txt", "m", dir.path() + "/", "http://localhost/a.txt"}}, nullptr);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("自动更新"));
        dialog.startDownloads();
        EXPECT_EQ(dialog.labelText(), QString::fromUtf8("正在下载 1/1  file"));
        // The refused address still ends in one call of exit, so a list without a usable download
        // doesn't leave the window waiting.
        EXPECT_TRUE(quorvia_test::waitUntil([&exits] { return exits == 1; }, 5000));
        EXPECT_FALSE(dialog.allDone());
    }
    // The dialog's scope has ended by now, so it is destroyed while its translator and the test's
    // context are still in place.
    QCoreApplication::removeTranslator(&zh);
    UpdaterContext::instance() = saved;
}

// Of seven listed files four are selected. Paths and digests are compared as text, so another
// letter case in either counts as a difference even when the content is the same; the two paths
// that lead outside the install root are dropped.
TEST_F(UpdateFlowTest, SelectionComparesPathAndDigestText)
{
    writeOldInstallation(root);
    writeFile(root + "/same.txt", "same");
    const QString base = "https://h";
    const QList<ServerFile> files = {
        {"same.txt", "same", {}},                                  // identical: not selected
        {"SAME.TXT", "same", {}},                                  // other path text: selected
        {"readme.txt", "old readme", md5("old readme").toUpper()}, // upper-case digest: changed
        {"bin_64/Quorvia.dll", "new", {}},                         // changed
        {"data/new/n.txt", "n", {}},                               // missing locally
        {"../outside.txt", "o", {}},                               // never selected
        {"/etc/passwd", "p", {}},                                  // never selected
    };
    // getUpdateList() reads the downloaded list from the program folder, so placing the file there
    // tests the selection without a server.
    writeFile(program + "/updata_net.xml", listText(base, files));
    const UpdateList selected = getUpdateList();
    QStringList names;
    for (const UpdateEntry& e : selected)
        names << e.path + e.name;
    // In a selected entry the path is already the staging folder with its closing slash, so path
    // and name together give the place of the downloaded file.
    EXPECT_EQ(names, QStringList({program + "/updata/SAME.TXT", program + "/updata/readme.txt",
                                  program + "/updata/bin_64/Quorvia.dll", program + "/updata/data/new/n.txt"}));
    // The local list names only the files that exist here.
    QStringList local;
    for (const UpdateEntry& e : readUpdateXml(program + "/updata.xml"))
        local << e.path;
    // Three of the seven paths are listed: "SAME.TXT" and "data/new/n.txt" don't exist here, and
    // the two outside paths are left out.
    EXPECT_EQ(local, QStringList({"same.txt", "readme.txt", "bin_64/Quorvia.dll"}));
    cleanUpdateFiles(program);
    expectCleanedUp();
}

// Uses the default settings first and a plain http address second. Both must lead straight to the
// main program with exit code 0.
TEST_F(UpdateFlowTest, NoServerConfiguredStartsTheMainProgram)
{
    EXPECT_EQ(runFlow(), QStringList({"/maps/World.EARTH"}));
    UpdaterContext::instance().settings.server = "http://localhost:1"; // plain http is never used
    // runFlow() expects exactly one exit and waits for a new argument file, so both traces of the
    // first run are cleared.
    exits = 0;
    QFile::remove(argsFile);
    EXPECT_EQ(runFlow(), QStringList({"/maps/World.EARTH"}));
}

TEST_F(UpdateFlowTest, SignedUpdateIsDownloadedVerifiedAndInstalled)
{
    ASSERT_TRUE(server.start());
    writeOldInstallation(root);
    writeFile(root + "/data/system/untouched.db", "mine");
    writeFile(program + "/rm.bat", "echo run"); // a leftover is never run, only removed
    QList<ServerFile> files = fiveFiles;
    files.append({"data/system/same.db", "same", {}});
    // The local copy has the listed content and so the same digest, which is why the file must not
    // be requested later.
    writeFile(root + "/data/system/same.db", "same");
    publish(files);
    TestSigner signer;
    signer.writePublicKey(tmp.path() + "/publisher.pem");
    // Signed after publish(), since lastList is filled there and the signature has to cover the
    // very bytes the server sends.
    server.serve("/updata_net.xml.sig", signer.sign(lastList));
    UpdaterContext::instance().settings.server = server.baseUrl();
    UpdaterContext::instance().settings.publicKeyFile = tmp.path() + "/publisher.pem";

    EXPECT_EQ(runFlow(), QStringList({"/maps/World.EARTH"}));
    for (const ServerFile& f : fiveFiles)
        EXPECT_EQ(readFile(root + "/" + f.path), f.body) << f.path.toStdString();
    // A local file that the list doesn't mention is left alone by the installation.
    EXPECT_EQ(readFile(root + "/data/system/untouched.db"), "mine");
    EXPECT_FALSE(server.requests.contains("/files/data/system/same.db"));
    EXPECT_TRUE(server.requests.contains("/updata_net.xml.sig"));
    expectCleanedUp();
}

// Runs the flow once per kind of failure over the same old installation. Each time the old files
// must survive, the working files must go and the main program must still start with exit code 0.
TEST_F(UpdateFlowTest, FailuresInstallNothingAndStartTheMainProgram)
{
    ASSERT_TRUE(server.start());
    UpdaterContext::instance().settings.server = server.baseUrl();
    struct Case
    {
        const char* what;
        // An index into fiveFiles.
        int failing;    // index of the file that fails, -1 none
        bool badDigest; // the failing file's body differs from its digest
        bool badSignature;
        bool plainHttp = false; // the failing file is listed with an http address
        bool missingSignature = false;
        // Null means that the user must not be told anything, as with a failed download.
        const char* told = nullptr; // what the user is told, when anything
    } cases[] = {
        {"404 on the third of five", 2, false, false},
        {"digest mismatch", 3, true, false, false, false, "could not be installed"},
        {"bad signature", -1, false, true, false, false, "could not be verified"},
        {"missing signature", -1, false, true, false, true, "could not be verified"},
        {"plain http address", 1, false, false, true},
    };
    // Two unrelated key pairs: the updater gets the public key of signer, so a signature by
    // stranger is well formed but does not match.
    TestSigner signer, stranger;
    signer.writePublicKey(tmp.path() + "/publisher.pem");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeOldInstallation(root);
        QList<ServerFile> files = fiveFiles;
        // The status changes only for the plain 404 case; the other two failing files are still
        // served with 200, so the digest or the address is what stops them.
        if (c.failing >= 0 && !c.badDigest && !c.plainHttp)
            files[c.failing].status = 404;
        if (c.plainHttp)
            files[c.failing].netPath = "http://localhost:" + QString::number(server.serverPort()) + "/files/x";
        if (c.badDigest)
            files[c.failing].digest = md5("something else");
        // The server lives through all cases, and the checks below look at the requests of one
        // case only.
        server.requests.clear();
        publish(files);
        // Cleared for every case so that the key of a signature case doesn't carry over to the
        // next one.
        UpdaterContext::instance().settings.publicKeyFile.clear();
        if (c.badSignature) {
            UpdaterContext::instance().settings.publicKeyFile = tmp.path() + "/publisher.pem";
            server.serve("/updata_net.xml.sig", stranger.sign(lastList));
        }
        // The missing-signature case has badSignature set as well, so this must come after the
        // block above to replace the stranger's signature with a 404.
        if (c.missingSignature)
            server.serve("/updata_net.xml.sig", "not found", 404);
        reports.clear();
        exits = 0;
        QFile::remove(argsFile);
        LogCapture network("default"); // Qt's own warnings
        EXPECT_EQ(runFlow(), QStringList({"/maps/World.EARTH"}));
        // An error answer is not aborted, so the reply reports one error.
        EXPECT_FALSE(network.texts(QtWarningMsg).join('\n').contains("only be called once"))
            << network.texts(QtWarningMsg).join('\n').toStdString();
        // This file is first in the list and has already been downloaded when a later one fails.
        // Finding the old content shows that downloads are staged and not written over the
        // installation one by one.
        EXPECT_EQ(readFile(root + "/bin_64/Quorvia.dll"), "old program library");
        EXPECT_EQ(readFile(root + "/data/system/a.db"), "old database");
        EXPECT_FALSE(QFileInfo::exists(root + "/data/models/deep/d.osg"));
        if (c.badSignature) {
            // The exact list of requests shows that the check of the signature comes before any
            // file is fetched.
            EXPECT_EQ(server.requests, QStringList({"/updata_net.xml", "/updata_net.xml.sig"}));
        }
        // Files are fetched in list order and the first failure ends the run. With index 2 or 1
        // failing, readme.txt at index 3 is not reached.
        if (c.failing == 2 || c.plainHttp) { // the fourth file is never asked for
            EXPECT_FALSE(server.requests.contains("/files/readme.txt"));
        }
        if (c.told) {
            ASSERT_EQ(reports.size(), 1);
            EXPECT_TRUE(reports[0].contains(c.told)) << reports[0].toStdString();
        } else {
            EXPECT_TRUE(reports.isEmpty()) << reports.join(' ').toStdString();
        }
        expectCleanedUp();
    }
}

TEST_F(UpdateFlowTest, UnreachableOrUntrustedServer)
{
    // A port nobody listens on.
    {
        // Listening on a free port and closing it at the end of the block gives a port number
        // where a connection is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        UpdaterContext::instance().settings.server = QString("https://localhost:%1").arg(probe.serverPort());
    }
    EXPECT_EQ(runFlow(), QStringList({"/maps/World.EARTH"}));
    expectCleanedUp();

    // A server whose certificate the updater does not trust sends nothing.
    ASSERT_TRUE(server.start());
    writeOldInstallation(root);
    publish(fiveFiles);
    UpdaterContext::instance().settings.server = server.baseUrl();
    // Without the test CA the TLS handshake fails. The server records a path only after decrypting
    // a request, so its list stays empty.
    UpdaterContext::instance().settings.caFile.clear();
    exits = 0;
    QFile::remove(argsFile);
    EXPECT_EQ(runFlow(), QStringList({"/maps/World.EARTH"}));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(readFile(root + "/readme.txt"), "old readme");
    expectCleanedUp();
}

TEST_F(UpdateFlowTest, StalledServerIsGivenUpOn)
{
    // Accepts connections and never answers, not even the TLS handshake.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    UpdaterContext::instance().settings.server = QString("https://localhost:%1").arg(silent.serverPort());
    // Shortened from its default so that the test ends quickly.
    UpdaterContext::instance().stallTimeoutMs = 300;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(runFlow(), QStringList({"/maps/World.EARTH"}));
    // A refused connection would end much sooner, so this shows that the stall time was what ended
    // the wait.
    EXPECT_GE(timer.elapsed(), 300);
    expectCleanedUp();
}

// The progress bar holds its range and value as int, whose largest value is 2147483647. A total of
// 6 GiB and a half of 3 GiB both exceed that, so they have to be scaled down together; the ratio
// must remain 0.5.
TEST(UpdaterProgress, LargeFilesAreScaledNotTruncated)
{
    UpdaterContext saved = UpdaterContext::instance();
    UpdaterContext::instance().exit = [](int) {};
    QTemporaryDir dir;
    UpdaterContext::instance().programFolder = dir.path();
    {
        DownLoadFile dialog({{"a", "m", dir.path() + "/", "https://localhost:1/a"}}, nullptr);
        const qint64 total = 6LL * 1024 * 1024 * 1024;
        dialog.onDownloadProgress(total / 2, total);
        EXPECT_GT(dialog.progressBar()->maximum(), 0);
        EXPECT_NEAR(double(dialog.progressBar()->value()) / dialog.progressBar()->maximum(), 0.5, 1e-6);
        // A total of -1 is passed on as the maximum. The next call with a known size has to bring
        // back a normal range, here 100 of 400.
        dialog.onDownloadProgress(10, -1); // size not announced yet
        EXPECT_EQ(dialog.progressBar()->maximum(), -1);
        dialog.onDownloadProgress(100, 400);
        EXPECT_EQ(dialog.progressBar()->maximum(), 400);
        EXPECT_EQ(dialog.progressBar()->value(), 100);
    }
    UpdaterContext::instance() = saved;
}

TEST(UpdaterProgress, TheWindowShowsTheBarAboveTheCount)
{
    UpdaterContext saved = UpdaterContext::instance();
    UpdaterContext::instance().exit = [](int) {};
    QTemporaryDir dir;
    UpdaterContext::instance().programFolder = dir.path();
    {
        DownLoadFile dialog({{"a", "m", dir.path() + "/", "https://localhost:1/a"},
                             {"b", "m", dir.path() + "/", "https://localhost:1/b"}},
                            nullptr);
        dialog.onDownloadProgress(300, 1000);
        // Found by object name, so renaming the widget breaks this lookup.
        auto* label = dialog.findChild<QLabel*>("label");
        ASSERT_NE(label, nullptr);
        label->setText("Downloading 1/2  file"); // as the first of two downloads shows it
        const QSize frame = quorvia_test::showAndPicture(dialog, "DownLoadFile");
        EXPECT_LE(frame.width(), 1600);
        EXPECT_LE(frame.height(), 1000);
        EXPECT_GE(dialog.width(), 300);
        EXPECT_EQ(dialog.windowTitle(), "Automatic updates");
        ASSERT_EQ(dialog.findChild<QProgressBar*>("progressBar"), dialog.progressBar());
        // Vertical positions grow downwards, so a label that starts at or below the bar's lower
        // edge lies under it. The geometry is read after the dialog was shown, when its layout has
        // been applied.
        EXPECT_GE(label->geometry().top(), dialog.progressBar()->geometry().bottom());
        dialog.hide();
    }
    UpdaterContext::instance() = saved;
}

TEST(UpdaterCopy, CopyDirectoryReplacesAllOrNothing)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/src/a.txt", "new a");
    writeFile(dir.path() + "/src/sub/b.txt", "new b");
    writeFile(dir.path() + "/dst/a.txt", "old a");
    writeFile(dir.path() + "/dst/keep.txt", "keep");
    // One call covers three outcomes: an existing file is replaced, a missing subfolder is
    // created, and a file that the source lacks stays.
    EXPECT_TRUE(copyDirectory(dir.path() + "/src", dir.path() + "/dst", true));
    EXPECT_EQ(readFile(dir.path() + "/dst/a.txt"), "new a");
    EXPECT_EQ(readFile(dir.path() + "/dst/sub/b.txt"), "new b");
    EXPECT_EQ(readFile(dir.path() + "/dst/keep.txt"), "keep");

    // A target folder that cannot hold the copy: nothing of the tree changes.
    writeFile(dir.path() + "/src/a.txt", "newer a");
    writeFile(dir.path() + "/src/z/c.txt", "c");
    // A file named "z" blocks the creation of the folder that "z/c.txt" needs, so the copy fails
    // after a.txt was ready to be replaced.
    writeFile(dir.path() + "/dst/z", "a file where a folder should be");
    EXPECT_FALSE(copyDirectory(dir.path() + "/src", dir.path() + "/dst", true));
    // The text from the first copy, not "newer a": a failure anywhere in the tree must leave the
    // files that could have been copied as they were.
    EXPECT_EQ(readFile(dir.path() + "/dst/a.txt"), "new a");
    EXPECT_TRUE(QDir(dir.path() + "/dst").entryList({"*.update-part"}, QDir::Files).isEmpty());
}

TEST_F(UpdateFlowTest, ReplacedMainProgramKeepsItsPermissionsAndStarts)
{
    ASSERT_TRUE(server.start());
    UpdaterContext::instance().settings.server = server.baseUrl();
    const QString mainProgram = root + "/bin_64/Quorvia";
    // Read before the update, because the installed file has to end up with the permissions of the
    // one it replaces.
    const QFile::Permissions before = QFileInfo(mainProgram).permissions();
    // The new main program records its arguments with a mark of its own.
    const QByteArray newProgram = "#!/bin/sh\nprintf 'new\\n%s\\n' \"$@\" > \"" + argsFile.toUtf8() + ".part\"\nmv \"" +
                                  argsFile.toUtf8() + ".part\" \"" + argsFile.toUtf8() + "\"\n";
    publish({{"bin_64/Quorvia", newProgram, {}}, {"bin_64/tool", "#!/bin/sh\n", {}}, {"data/new.txt", "n", {}}});
    // The extra "new" line is printed only by the replacement, which proves that the installed
    // program was started and not the old one.
    EXPECT_EQ(runFlow(), QStringList({"new", "/maps/World.EARTH"}));
    EXPECT_EQ(readFile(mainProgram), newProgram);
    EXPECT_EQ(QFileInfo(mainProgram).permissions(), before);
    // There is no earlier "tool" to take permissions from, so the installation itself has to make
    // this script executable, while an ordinary data file must not become so.
    EXPECT_TRUE(QFileInfo(root + "/bin_64/tool").isExecutable());
    EXPECT_FALSE(QFileInfo(root + "/data/new.txt").isExecutable());
    EXPECT_TRUE(reports.isEmpty());
    expectCleanedUp();
}

TEST_F(UpdateFlowTest, MainProgramIsFoundBesideTheUpdaterOrMissingIsSaid)
{
    // A build tree: the updater and the main program share one folder.
    QDir(root + "/bin_64").removeRecursively();
    QDir(root + "/bin_32").removeRecursively();
    // Written aside and moved into place, so the test never reads it half written.
    writeFile(program + "/quorvia", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + argsFile.toUtf8() + ".part\"\nmv \"" +
                                        argsFile.toUtf8() + ".part\" \"" + argsFile.toUtf8() + "\"\n");
    QFile::setPermissions(program + "/quorvia", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(runFlow(), QStringList({"/maps/World.EARTH"}));
    EXPECT_TRUE(reports.isEmpty());

    struct Case
    {
        const char* what;
        QFile::Permissions permissions; // of program/quorvia; 0: removed
    } cases[] = {{"missing", {}}, {"not executable", QFile::ReadOwner | QFile::WriteOwner}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty permissions convert to false and select removal. Otherwise the file stays but
        // can't be executed.
        if (c.permissions)
            QFile::setPermissions(program + "/quorvia", c.permissions);
        else
            QFile::remove(program + "/quorvia");
        exits = 0;
        reports.clear();
        // Called directly because runFlow() expects exit code 0 and recorded arguments, and here
        // the main program can't start. The flow must exit with 1 and give one message.
        checkForUpdates(program);
        ASSERT_TRUE(quorvia_test::waitUntil([this] { return exits > 0; }, 20000));
        EXPECT_EQ(exitCode, 1);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains("main program")) << reports[0].toStdString();
    }
}

TEST_F(UpdateFlowTest, EndlessCutOrOversizedDownloadsInstallNothing)
{
    ASSERT_TRUE(server.start());
    UpdaterContext& context = UpdaterContext::instance();
    context.settings.server = server.baseUrl();
    // Small limits let the endless answers reach them quickly: 512 KiB for the list and 1 MiB for
    // a file.
    context.listLimitBytes = 512 * 1024;
    context.fileLimitBytes = 1024 * 1024;
    enum Kind
    {
        EndlessList,
        EndlessFile,
        CutFile,
        OversizedFile,
        SlowList
    };
    struct Case
    {
        const char* what;
        Kind kind;
    } cases[] = {{"endless list", EndlessList},
                 {"endless file", EndlessFile},
                 {"cut transfer", CutFile},
                 {"file over its limit", OversizedFile},
                 {"list past its deadline", SlowList}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeOldInstallation(root);
        // Puts the normal answers back before the case replaces one of them. The special routes
        // therefore have to be set after this call.
        publish(fiveFiles);
        // Two minutes, far more than the 15 seconds allowed below, so in the endless cases it is
        // the size limit that must end the transfer.
        context.listDeadlineMs = 120000;
        if (c.kind == EndlessList)
            server.serveEndless("/updata_net.xml");
        if (c.kind == EndlessFile)
            server.serveEndless("/files/data/system/a.db");
        if (c.kind == CutFile)
            server.serveCut("/files/data/system/a.db", "new database", 4000);
        if (c.kind == OversizedFile)
            server.serve("/files/data/system/a.db", QByteArray(context.fileLimitBytes + 1, 'x'));
        if (c.kind == SlowList) {
            // Every chunk arrives well within the stall time, the whole never.
            server.serveEndless("/updata_net.xml");
            // Raised to 2^40 bytes so that the size limit can't end this case and the deadline of
            // 500 ms has to.
            context.listLimitBytes = qint64(1) << 40;
            context.listDeadlineMs = 500;
        }
        exits = 0;
        QFile::remove(argsFile);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(runFlow(), QStringList({"/maps/World.EARTH"}));
        // Well below the 20 seconds runFlow() would wait, so a transfer that isn't stopped by its
        // limit shows up as too slow.
        EXPECT_LT(timer.elapsed(), 15000);
        EXPECT_EQ(readFile(root + "/bin_64/Quorvia.dll"), "old program library");
        EXPECT_EQ(readFile(root + "/data/system/a.db"), "old database");
        expectCleanedUp();
        // Undoes the raised limit of the deadline case; the deadline itself is set again at the
        // head of the loop.
        context.listLimitBytes = 512 * 1024;
    }
}

// A window too busy to read (here: a GUI thread that sleeps) holds the
// network back: the server, on a thread of its own, can hand over only a
// bounded amount, however long the window stays busy.
TEST_F(UpdateFlowTest, ABusyWindowHoldsTheDownloadBackInsteadOfBuffering)
{
    QThread thread;
    // Stands for the second thread: functions handed to this object run there.
    QObject anchor;
    anchor.moveToThread(&thread);
    thread.start();
    HttpsTestServer* endless = nullptr;
    bool listening = false;
    ThreadHandOff::invoke(
        &anchor,
        [&] {
            // Created inside the thread so that the server and its sockets belong to it and keep
            // sending while this thread sleeps. The blocking call makes the pointer and the flag
            // valid before they are read.
            endless = new HttpsTestServer;
            endless->serveEndless("/files/big.db");
            listening = endless->start();
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(listening);
    // High enough that the size limit can't end the download and hide the effect being measured.
    UpdaterContext::instance().fileLimitBytes = qint64(1) << 40;
    {
        DownLoadFile dialog({{"big.db", "m", tmp.path() + "/", endless->baseUrl() + "/files/big.db"}}, nullptr);
        dialog.startDownloads();
        // Waits until more than 4 MiB has gone out, so the measurement starts with a transfer that
        // is really running.
        ASSERT_TRUE(quorvia_test::waitUntil([endless] { return endless->endlessBytes > 4 * 1024 * 1024; }, 20000));
        // Busy: no event is processed until the server has stopped getting
        // rid of bytes for a second, or it has handed over far more than
        // any buffer along the way holds.
        const qint64 atStart = endless->endlessBytes;
        constexpr qint64 far = 96 * 1024 * 1024;
        qint64 last = atStart;
        QElapsedTimer quiet, overall;
        quiet.start();
        overall.start();
        // Ends in one of three ways: no new bytes for a second, which is the expected one; 30
        // seconds in all; or 96 MiB handed over, which fails the check below. The sleep runs no
        // event loop, so the dialog can't read meanwhile.
        while (quiet.elapsed() < 1000 && overall.elapsed() < 30000 && endless->endlessBytes - atStart < far) {
            QThread::msleep(100);
            if (endless->endlessBytes != last) {
                last = endless->endlessBytes;
                quiet.restart();
            }
        }
        EXPECT_LT(endless->endlessBytes - atStart, far);
        dialog.close();
    }
    // The server has to be deleted in the thread it lives in, while that thread still runs its
    // event loop, so this comes before quit(). The dialog is already gone, so nothing is
    // downloading from it.
    ThreadHandOff::invoke(
        &anchor, [&] { delete endless; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

TEST_F(UpdateFlowTest, SlowCheckShowsThatItRuns)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    UpdaterContext::instance().settings.server = QString("https://localhost:%1").arg(silent.serverPort());
    // The notice is due after 50 ms and the stall ends the check after 3000 ms, which leaves
    // enough time to find and close the window while the check still runs.
    UpdaterContext::instance().stallTimeoutMs = 3000;
    UpdaterContext::instance().checkNoticeDelayMs = 50;
    checkForUpdates(program);
    DownLoadFile* shown = nullptr;
    EXPECT_TRUE(quorvia_test::waitUntil(
        [&shown] {
            // The flow creates the window itself and checkForUpdates() returns no pointer to it,
            // so it is searched for among the visible top-level widgets.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<DownLoadFile*>(w);
                if (dialog && dialog->isVisible())
                    shown = dialog;
            }
            return shown != nullptr;
        },
        2000));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->labelText(), "Checking for updates");
    // No exit yet: the window belongs to a check that is still running, not to one that has
    // finished.
    EXPECT_EQ(exits, 0);
    // Closing it gives up the check and starts the main program.
    shown->close();
    EXPECT_TRUE(quorvia_test::waitUntil([this] { return exits > 0 && QFile::exists(argsFile); }, 5000));
    EXPECT_EQ(exitCode, 0);
    expectCleanedUp();
}

// The files are replaced in name order: a.txt and b.txt succeed, c.txt fails and d.txt isn't kept.
// Everything already replaced must then return to its old content.
TEST(UpdaterCopy, AFailedRenameRestoresEveryReplacedFile)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/src/a.txt", "new a");
    writeFile(dir.path() + "/src/b.txt", "new b");
    writeFile(dir.path() + "/src/c.txt", "new c");
    writeFile(dir.path() + "/src/d.txt", "new d");
    writeFile(dir.path() + "/dst/a.txt", "old a");
    writeFile(dir.path() + "/dst/b.txt", "old b");
    // The third target is a folder: its copy is made, its rename fails.
    writeFile(dir.path() + "/dst/c.txt/inside", "keep");
    EXPECT_FALSE(copyDirectory(dir.path() + "/src", dir.path() + "/dst", true));
    EXPECT_EQ(readFile(dir.path() + "/dst/a.txt"), "old a");
    EXPECT_EQ(readFile(dir.path() + "/dst/b.txt"), "old b");
    EXPECT_EQ(readFile(dir.path() + "/dst/c.txt/inside"), "keep");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/dst/d.txt"));
    // An exact listing also reveals temporary or backup files left in the target folder.
    EXPECT_EQ(QDir(dir.path() + "/dst").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"a.txt", "b.txt", "c.txt"}));
}

// The program itself, as a user starts it, with a signing key configured: it
// fetches the list and its signature, installs and starts the main program.
TEST_F(UpdateFlowTest, TheProgramWithASigningKeyInstallsAndStartsTheMainProgram)
{
    ASSERT_TRUE(server.start());
    writeOldInstallation(root);
    publish(fiveFiles);
    TestSigner signer;
    // Stored beside the updater because the settings file below names it by a relative path.
    signer.writePublicKey(program + "/publisher.pem");
    server.serve("/updata_net.xml.sig", signer.sign(lastList));
    writeFile(program + "/updater.ini",
              "[Update]\nserver=" + server.baseUrl().toUtf8() +
                  "\npublicKey=publisher.pem\ncaFile=" + UpdaterContext::instance().settings.caFile.toUtf8() + "\n");
    const QString selector = program + "/Quorvia_selector";
    // The program is copied into the test installation so that it finds updater.ini, the key and
    // the install root from its own location.
    ASSERT_TRUE(QFile::copy(quorvia_test::binaryDir() + "/bin/Quorvia_selector", selector));

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets Qt open its windows without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(selector, {"/maps/World.EARTH"});
    ASSERT_TRUE(run.waitForStarted(10000));
    // The test server runs in this thread, so waiting has to keep processing events; a blocking
    // wait would leave the updater's requests unanswered.
    ASSERT_TRUE(quorvia_test::waitUntil([&run] { return run.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_TRUE(server.requests.contains("/updata_net.xml.sig"));
    // The main program is a process of its own and may still be writing when the updater has
    // ended, so its file gets a separate wait.
    ASSERT_TRUE(quorvia_test::waitUntil([this] { return QFile::exists(argsFile); }, 10000));
    EXPECT_EQ(QString::fromUtf8(readFile(argsFile)).split('\n', Qt::SkipEmptyParts),
              QStringList({"/maps/World.EARTH"}));
    for (const ServerFile& f : fiveFiles)
        EXPECT_EQ(readFile(root + "/" + f.path), f.body) << f.path.toStdString();
    expectCleanedUp();
}
