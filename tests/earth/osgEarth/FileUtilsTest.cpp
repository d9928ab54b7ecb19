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
    EXPECT_FALSE(makeDirectoryForFile(tmp.filePath("blocker/sub/x.png").toStdString()));
    EXPECT_FALSE(makeDirectory(""));
}
