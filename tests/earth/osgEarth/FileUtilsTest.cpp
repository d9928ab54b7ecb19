/*
 * Exercises folder creation and file writing against the real file system, each test in its own
 * temporary directory. Folder creation makes the missing parents of a path but never the file
 * itself, and reports a blocked path by returning false. Writing counts as successful only once
 * the data is flushed, and saving either replaces the whole file or fails with an error text.
 */
#include <osgEarth/FileUtils>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace osgEarth;

TEST(FileUtils, MakesTheFoldersAboveAFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string file = tmp.filePath("a/b/c/tile.png").toStdString();
    EXPECT_TRUE(makeDirectoryForFile(file));
    EXPECT_TRUE(QDir(tmp.filePath("a/b/c")).exists());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    // Again, with the folders there.
    EXPECT_TRUE(makeDirectoryForFile(file));
    // A bare file name needs nothing.
    EXPECT_TRUE(makeDirectoryForFile("tile.png"));
    // A non-ASCII folder name.
    EXPECT_TRUE(makeDirectoryForFile(tmp.filePath(QString::fromUtf8("地图/层/x.tif")).toStdString()));
    EXPECT_TRUE(QDir(tmp.filePath(QString::fromUtf8("地图/层"))).exists());
}

TEST(FileUtils, FailsWhereAFileStandsInTheWay)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile blocker(tmp.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file cannot hold children, so no folder can be made below it. An empty path is a
    // failure too, unlike the bare file name accepted above.
    EXPECT_FALSE(makeDirectoryForFile(tmp.filePath("blocker/sub/x.png").toStdString()));
    EXPECT_FALSE(makeDirectory(""));
}

// /dev/full takes every write into the buffer and fails the flush, as a full
// disk does with a small file.
TEST(FileUtils, AWriteThatFailsAtTheFlushIsAFailure)
{
    QFile full(QStringLiteral("/dev/full"));
    // Where the device cannot be opened the whole test is skipped, including the ordinary file
    // below.
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(writeAllAndFlush(full, "abc", 3));
    EXPECT_NE(full.error(), QFileDevice::NoError);

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile plain(tmp.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    EXPECT_TRUE(writeAllAndFlush(plain, "abc", 3));
    EXPECT_EQ(plain.size(), 3);
}

TEST(FileUtils, SavedContentsReplaceTheFileOrLeaveIt)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath("doc.txt");
    QString error;
    EXPECT_TRUE(saveFileContents(path, "first", &error));
    EXPECT_TRUE(saveFileContents(path, "second", &error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second");
    // Saving does not create missing parent folders; a caller has to make them first.
    EXPECT_FALSE(saveFileContents(tmp.filePath("missing/doc.txt"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // Hidden files are listed as well, so a temporary file left behind by a save would show up
    // even under a dotted name.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"doc.txt"}));
}
