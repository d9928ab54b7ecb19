/*
 * Checks how the reader turns osgDB options and file names into player settings and opened
 * streams. Some tests call the static settingsFrom or a reader of their own directly; one goes
 * through osgDB, so that finding the plug-in by extension is covered too.
 */
#include "ReaderWriterVLC.h"
#include "PluginFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <osg/ImageStream>
#include <osgDB/Options>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

namespace {

// Gives each test a folder with a file in it. The file only has to exist, since no test here
// starts playback.
class VLCReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quorvia_test::useBuildPlugins();
        dir = quorvia_test::scratchDir();
        clip = dir + "/clip.mp4";
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the test body runs.
        std::ofstream(clip) << "not really a video";
    }
    std::string dir;
    std::string clip;
};

} // namespace

TEST_F(VLCReader, FrameSizesFromTheOptions)
{
    struct Case
    {
        const char* width;
        const char* height;
        int expectWidth, expectHeight;
    };
    // Each side falls back to 1024 by itself when it is zero, negative, not a number, empty or not
    // given: "0" by "360" gives 1024 by 360.
    const Case cases[] = {
        {"640", "360", 640, 360},  {"0", "360", 1024, 360},   {"-5", "abc", 1024, 1024},
        {nullptr, "", 1024, 1024}, {"32", nullptr, 32, 1024},
    };
    for (const Case& c : cases) {
        osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
        if (c.width) {
            options->setPluginStringData("width", c.width);
        }
        if (c.height) {
            options->setPluginStringData("height", c.height);
        }
        const ReaderWriterVLC::Settings s = ReaderWriterVLC::settingsFrom(options.get());
        EXPECT_EQ(s.width, c.expectWidth) << (c.width ? c.width : "none");
        EXPECT_EQ(s.height, c.expectHeight) << (c.height ? c.height : "none");
    }
    const ReaderWriterVLC::Settings none = ReaderWriterVLC::settingsFrom(nullptr);
    EXPECT_EQ(none.width, 1024);
    EXPECT_EQ(none.height, 1024);
    EXPECT_EQ(none.arguments.size(), 5u);
}

TEST_F(VLCReader, TheFirstGivenArgumentReplacesAllDefaults)
{
    // Of these two strings only the first is expected back: "--quiet" is dropped along with the
    // five defaults.
    const char* arguments[] = {"--no-audio", "--quiet", nullptr};
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    options->setPluginData("arguments", arguments);
    EXPECT_EQ(ReaderWriterVLC::settingsFrom(options.get()).arguments, std::vector<std::string>{"--no-audio"});

    // A list holding nothing but its end mark still counts as given, so the result is no arguments
    // at all rather than the defaults.
    const char* empty[] = {nullptr};
    options->setPluginData("arguments", empty);
    EXPECT_TRUE(ReaderWriterVLC::settingsFrom(options.get()).arguments.empty());

    // A null pointer counts as not given, which brings the five defaults back.
    options->setPluginData("arguments", nullptr);
    EXPECT_EQ(ReaderWriterVLC::settingsFrom(options.get()).arguments.size(), 5u);
}

TEST_F(VLCReader, ReadsGiveOpenedStreamsThroughOsgDB)
{
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    options->setPluginStringData("width", "640");
    options->setPluginStringData("height", "360");
    // No file called clip.mp4.vlc exists: the suffix picks the plug-in, and the reader has to look
    // for the name without it.
    osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(clip + ".vlc", options.get());
    ASSERT_TRUE(image.valid());
    auto* stream = dynamic_cast<osg::ImageStream*>(image.get());
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->className(), "VideoPlayer");
    EXPECT_STREQ(stream->libraryName(), "osgVLC");
    EXPECT_EQ(stream->s(), 640);
    EXPECT_EQ(stream->t(), 360);
    // 640 pixels of four bytes each.
    EXPECT_EQ(stream->getRowSizeInBytes(), 2560u);
    EXPECT_EQ(stream->getStatus(), osg::ImageStream::INVALID);

    osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension("vlc");
    ASSERT_NE(rw, nullptr);
    EXPECT_STREQ(rw->className(), "ReaderWriterVLC");
}

TEST_F(VLCReader, NamesAndResults)
{
    ReaderWriterVLC rw;
    struct Case
    {
        std::string name;
        osgDB::ReaderWriter::ReadResult::ReadStatus status;
    };
    const Case cases[] = {
        {clip + ".vlc", osgDB::ReaderWriter::ReadResult::FILE_LOADED},
        {clip + ".VLC", osgDB::ReaderWriter::ReadResult::FILE_LOADED},
        // An address is neither searched for nor changed.
        {"rtsp://127.0.0.1:1/live.vlc", osgDB::ReaderWriter::ReadResult::FILE_LOADED},
        {dir + "/missing.mp4.vlc", osgDB::ReaderWriter::ReadResult::FILE_NOT_FOUND},
        {clip, osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED},
    };
    for (const Case& c : cases) {
        // Both entry points must agree on each name, also when there are no options.
        EXPECT_EQ(rw.readImage(c.name, nullptr).status(), c.status) << c.name;
        EXPECT_EQ(rw.readObject(c.name, nullptr).status(), c.status) << c.name;
    }
}
