/*
 * Checks that osgDB::getSysTextCode hands UTF-8 paths back byte for byte, and that a folder and a
 * file created through its result are the ones Qt and osgDB then find under the original UTF-8
 * names.
 */
#include "SysTextCode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <osgDB/FileUtils>
#include <sys/stat.h>

TEST(SysTextCode, UTF8PathsPassUnchanged)
{
    const char* const paths[] = {
        "",
        "/tmp/plain/a.tif",
        "relative/x y.png",
        "/d/\xe5\x9c\xb0\xe5\x9b\xbe/\xe5\xbd\xb1\xe5\x83\x8f.tif",
        "C:/Karten/Gr\xc3\xbc\x6e.mbtiles",
    };
    for (const char* p : paths) {
        EXPECT_EQ(osgDB::getSysTextCode(p), p);
    }
}

TEST(SysTextCode, NonAsciiFoldersAndFilesMadeWithTheResultAreTheNamedOnes)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Two-byte and three-byte UTF-8 sequences and a space share one path, so a conversion that
    // handles just one of them still fails.
    const std::string folder = tmp.path().toStdString() + "/\xe5\x9c\xb0\xe5\x9b\xbe \xc3\xa4";
    const std::string file = folder + "/\xe5\xbd\xb1\xe5\x83\x8f.txt";

    ASSERT_EQ(::mkdir(osgDB::getSysTextCode(folder).c_str(), 0755), 0);
    std::FILE* f = std::fopen(osgDB::getSysTextCode(file).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("tile", f);
    // Closing flushes the buffered text; the reads below might otherwise find an empty file.
    std::fclose(f);

    // The same file, reached through Qt's and osgDB's UTF-8 names.
    QFile q(QString::fromUtf8(file.c_str()));
    ASSERT_TRUE(q.open(QIODevice::ReadOnly));
    EXPECT_EQ(q.readAll(), QByteArray("tile"));
    EXPECT_TRUE(osgDB::fileExists(file));
    std::ifstream in(osgDB::getSysTextCode(file));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "tile");
}
