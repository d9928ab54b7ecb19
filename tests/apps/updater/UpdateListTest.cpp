// Update lists: written from local files, read back, and read from hand-made texts.
#include "UpdaterTestFiles.h"
#include "updater/ReadUpdateXml.h"
#include "updater/VersionCreater.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace updater_test;

namespace {

// Keeps list order, so a comparison with its result checks the order of the entries as well as
// their paths.
QStringList paths(const UpdateList& list)
{
    QStringList out;
    for (const UpdateEntry& e : list)
        out << e.path;
    return out;
}

// Gives each test its own temporary folder with the install root one level below it. Saved lists
// and files meant to lie outside the root go beside it, so walking the root's folders never picks
// them up.
class UpdateListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + QStringLiteral("/Quorvia");
        QDir().mkpath(root);
    }
    // Removes the folder and everything in it when the fixture is destroyed, after each test.
    QTemporaryDir tmp;
    QString root;
};

} // namespace

TEST_F(UpdateListTest, RoundTripKeepsNamesPathsAndDigests)
{
    // The "\r\n" guards the digest: the md5 expected below is taken over these exact bytes, so
    // reading the file in text mode could change it.
    writeFile(root + "/bin_64/Quorvia", "program\r\nbytes");
    // An empty file is still listed, with the digest of zero bytes; only a file that does not
    // exist is dropped.
    writeFile(root + "/bin_64/中文.dll", "");
    VersionCreater creater(root);
    creater.createDocument();
    creater.addFile(root + "/bin_64/Quorvia", "Quorvia");
    creater.addFile(root + "/bin_64/missing.dll", "missing.dll"); // left out
    creater.addFile(root + "/bin_64/中文.dll", "中文.dll");
    const QString list = tmp.path() + "/updata.xml";
    ASSERT_TRUE(creater.saveDocument(list));

    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.constData();
    // Four spaces of indentation per level: files sits one level deep, file two.
    EXPECT_NE(text.indexOf("\n    <files>"), -1);
    EXPECT_NE(text.indexOf("\n        <file>"), -1);
    // indexOf finds the first occurrence, so these positions all belong to the first entry and
    // give the order of its child tags.
    const int name = text.indexOf("<name>"), path = text.indexOf("<path>"), net = text.indexOf("<netPath>"),
              digest = text.indexOf("<md5>"), modified = text.indexOf("<lastModify>");
    EXPECT_TRUE(name < path && path < net && net < digest && digest < modified);
    // Searches the raw bytes, so the name has to be stored as plain UTF-8 and not as character
    // references.
    EXPECT_NE(text.indexOf(QString::fromUtf8("中文.dll").toUtf8()), -1);
    // Only the shape is checked, because the time itself differs from run to run.
    EXPECT_TRUE(QRegularExpression("<lastModify>\\d{4}-\\d\\d-\\d\\d,\\d\\d:\\d\\d</lastModify>")
                    .match(QString::fromUtf8(text))
                    .hasMatch());

    const UpdateList entries = readUpdateXml(list);
    ASSERT_EQ(entries.size(), 2);
    // path is relative to the root given to the constructor, while netPath keeps the full name
    // passed to addFile: root + "/bin_64/Quorvia" gives "bin_64/Quorvia".
    EXPECT_EQ(entries[0].name, "Quorvia");
    EXPECT_EQ(entries[0].path, "bin_64/Quorvia");
    EXPECT_EQ(entries[0].netPath, root + "/bin_64/Quorvia");
    EXPECT_EQ(entries[0].md5, md5("program\r\nbytes"));
    // Second in the list though added third, since the missing file left no entry.
    EXPECT_EQ(entries[1].path, QString::fromUtf8("bin_64/中文.dll"));
    EXPECT_EQ(entries[1].md5, md5(""));
}

TEST_F(UpdateListTest, FileOutsideTheInstallRootKeepsItsAbsolutePath)
{
    writeFile(tmp.path() + "/elsewhere.txt", "x");
    VersionCreater creater(root);
    creater.createDocument();
    creater.addFile(tmp.path() + "/elsewhere.txt", "elsewhere.txt");
    ASSERT_TRUE(creater.saveDocument(tmp.path() + "/list.xml"));
    const UpdateList entries = readUpdateXml(tmp.path() + "/list.xml");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].path, tmp.path() + "/elsewhere.txt");
}

TEST_F(UpdateListTest, DataFolderIsWalkedThroughItsWhitelistOnly)
{
    // "private" appears twice on purpose: directly under data it is left out, but below
    // data/models it is kept, so the whitelist applies to the first level only.
    for (const char* file : {"data/top.txt", "data/system/a.db", "data/images/b.png", "data/private/c.txt",
                             "data/models/private/d.osg", "bin_64/B.dll", "bin_64/a.dll"})
        writeFile(root + "/" + file, file);
    VersionCreater creater(root);
    creater.createDocument();
    creater.addDirectory(root + "/data");
    creater.addDirectory(root + "/bin_64");
    ASSERT_TRUE(creater.saveDocument(tmp.path() + "/list.xml"));
    // A folder's own files come before its subfolders, and names sort without regard to case:
    // images, models, system, and a.dll before B.dll. The two addDirectory calls keep their order.
    EXPECT_EQ(paths(readUpdateXml(tmp.path() + "/list.xml")),
              QStringList({"data/top.txt", "data/images/b.png", "data/models/private/d.osg", "data/system/a.db",
                           "bin_64/a.dll", "bin_64/B.dll"}));

    // Spelled with a trailing "/", the data folder is walked without the restriction.
    VersionCreater whole(root);
    whole.createDocument();
    whole.addDirectory(root + "/data/");
    ASSERT_TRUE(whole.saveDocument(tmp.path() + "/whole.xml"));
    EXPECT_TRUE(paths(readUpdateXml(tmp.path() + "/whole.xml")).join(' ').contains("private/c.txt"));
}

TEST_F(UpdateListTest, SaveWithoutDocumentFails)
{
    VersionCreater creater(root);
    creater.addFile(root + "/x", "x"); // no document: nothing happens
    // The target folder exists here, so the missing document alone makes the save fail.
    EXPECT_FALSE(creater.saveDocument(tmp.path() + "/none.xml"));
    EXPECT_FALSE(creater.saveDocument(tmp.path() + "/no/such/folder/list.xml"));
}

// A comment node counts as an element would: ahead of files it leaves the list empty, inside files
// it yields an entry with empty fields. Tag names are case-sensitive, so Name does not set the
// name.
TEST_F(UpdateListTest, ReaderOnSmallTexts)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>";
    struct Case
    {
        const char* what;
        QByteArray text;
        // Fields are in the order name, md5, path, netPath; the "missing md5" row therefore has
        // its second string empty.
        UpdateList expected;
    } cases[] = {
        {"empty file", "", {}},
        {"not xml", "hello", {}},
        {"no file elements", head + "<files/></update>", {}},
        {"comment before files", head + "<!-- c --><files><file><name>a</name></file></files></update>", {}},
        {"comment inside files",
         head + "<files><!-- c --><file><name>a</name><md5>m</md5></file></files></update>",
         {{}, {"a", "m", "", ""}}},
        {"missing md5",
         head + "<files><file><name>a</name><path>p/a</path></file></files></update>",
         {{"a", "", "p/a", ""}}},
        {"reordered children, lastModify and unknown tags skipped, later tag wins",
         head + "<files><file><lastModify>x</lastModify><netPath>https://h/a</netPath><Name>no</Name>"
                "<md5>1</md5><path>a</path><md5>2</md5><name>a</name></file></files></update>",
         {{"a", "2", "a", "https://h/a"}}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath("list.xml");
        QFile file(path);
        // Every case reuses the same path, so the previous text must be truncated away.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // Closing flushes the buffered bytes; without it the reader could open a file that is
        // still empty.
        file.close();
        EXPECT_EQ(readUpdateXml(path), c.expected) << c.what;
    }
    // A file that cannot be opened gives the same empty list as one that is not XML.
    EXPECT_TRUE(readUpdateXml(dir.filePath("missing.xml")).isEmpty());
}
