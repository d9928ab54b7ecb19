// The "gdal" driver's walk of a folder: regular files only (a named pipe,
// also one reached through a link, is passed by), never onto another file
// system, and a pipe named as the source is refused rather than opened
// (opening one waits for a writer). A pipe the driver opened all the same
// is given a writer after a deadline, so a failing test ends.
#include "DriverFixtures.h"

#include <osgEarthDrivers/gdal/GDALTileSource>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace osgEarth;
using namespace quorvia_test;

namespace {

Config gdalConf(const std::string& url, const std::string& extensions = std::string())
{
    Config conf("image");
    conf.add("driver", "gdal");
    conf.add("url", url);
    if (!extensions.empty())
        conf.add("extensions", extensions);
    return conf;
}

// Opens the source while a guard gives the pipe a writer once 20 s passed.
osg::ref_ptr<TileSource> openGuarded(const Config& conf, const std::string& pipe, bool& stalled)
{
    std::atomic<bool> done{false};
    std::atomic<bool> late{false};
    std::thread guard([&] {
        const auto start = std::chrono::steady_clock::now();
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
                late = true;
                const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    });
    osg::ref_ptr<TileSource> source = openSource(conf);
    done = true;
    guard.join();
    stalled = late;
    return source;
}

std::vector<std::string> namesOf(TileSource* source)
{
    auto* gdal = dynamic_cast<Drivers::GDALTileSource*>(source);
    return gdal ? gdal->getSourceNames() : std::vector<std::string>();
}

} // namespace

TEST(GDALFolderWalk, PipesAndLinksToThemArePassedByAndAPipeIsNoSource)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.filePath("rasters").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/deeper")));
    ASSERT_TRUE(writeWorldTiff(folder + "/deeper/world.tif"));
    const std::string pipe = folder + "/pipe.tif";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(pipe.c_str(), (folder + "/link.tif").c_str()), 0);

    bool stalled = false;
    osg::ref_ptr<TileSource> source = openGuarded(gdalConf(folder, "tif"), pipe, stalled);
    EXPECT_FALSE(stalled) << "the walk opened the pipe";
    ASSERT_TRUE(source->isOK()) << source->getStatus().toString();
    EXPECT_EQ(namesOf(source.get()), std::vector<std::string>{folder + "/deeper/world.tif"});

    for (const std::string& url : {pipe, folder + "/link.tif"}) {
        source = openGuarded(gdalConf(url), pipe, stalled);
        EXPECT_FALSE(stalled) << url << ": the driver opened the pipe";
        EXPECT_TRUE(source->getStatus().isError()) << url;
        EXPECT_NE(source->getStatus().message().find("not a raster file"), std::string::npos)
            << source->getStatus().message();
    }
}

TEST(GDALFolderWalk, TheWalkStaysOnTheFolderFileSystem)
{
    // /dev/shm is a file system of its own below /dev on most systems; a
    // raster there is not part of a walk of /dev.
    struct stat dev, shm;
    if (::stat("/dev", &dev) != 0 || ::stat("/dev/shm", &shm) != 0 || dev.st_dev == shm.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable file system mounted below /dev";
    const std::string ext = "w" + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
    const std::string raster = "/dev/shm/quorvia-walk." + ext;
    ASSERT_TRUE(writeWorldTiff(raster));
    osg::ref_ptr<TileSource> inside = openSource(gdalConf("/dev/shm", ext));
    osg::ref_ptr<TileSource> across = openSource(gdalConf("/dev", ext));
    std::remove(raster.c_str());
    ASSERT_TRUE(inside->isOK()) << inside->getStatus().toString();
    EXPECT_EQ(namesOf(inside.get()), std::vector<std::string>{raster});
    EXPECT_TRUE(across->getStatus().isError()) << "the walk of /dev went into /dev/shm";
}
