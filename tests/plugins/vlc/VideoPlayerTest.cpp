/*
 * Tests the video player against a fake backend whose Record shows each command that got through
 * and lets the test act as libvlc, by calling the sinks the player registered. Taking the calls
 * also empties the list, so each check sees just what happened since the one before. The last
 * three tests use libvlc itself: its default arguments, a start that fails, and a start that works
 * where the machine allows it.
 */
#include "VideoPlayer.h"
#include "FakeVlcBackend.h"
#include "LibVlcBackend.h"

#include <gtest/gtest.h>
#include <thread>

using quorvia_test::FakeVlcBackend;
using Calls = std::vector<std::string>;

namespace {

// The test and the backend share the Record, so it stays readable whatever the player does with
// its backend.
class VideoPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        player = new osgVLC::VideoPlayer(std::make_unique<FakeVlcBackend>(record));
        // Constructing the player already logs the attaching of its event sink; dropping that lets
        // each test begin with an empty list.
        record->take();
    }
    std::shared_ptr<FakeVlcBackend::Record> record = std::make_shared<FakeVlcBackend::Record>();
    osg::ref_ptr<osgVLC::VideoPlayer> player;
};

} // namespace

TEST_F(VideoPlayerTest, StateTable)
{
    enum Step
    {
        Play,
        Pause,
        Rewind,
        Ended
    };
    struct Case
    {
        Step step;
        osg::ImageStream::StreamStatus after;
        Calls calls;
    };
    // The rows run in turn on one player, each starting from the state the row above left, so
    // moving or removing a row changes what the later ones must expect.
    const Case cases[] = {
        {Pause, osg::ImageStream::INVALID, {}},                  // pause on a stopped stream
        {Play, osg::ImageStream::PLAYING, {"play"}},             //
        {Play, osg::ImageStream::PLAYING, {}},                   // started once
        {Pause, osg::ImageStream::PAUSED, {"pause on"}},         //
        {Pause, osg::ImageStream::PAUSED, {}},                   //
        {Play, osg::ImageStream::PLAYING, {"pause off"}},        // resumed, not restarted
        {Ended, osg::ImageStream::INVALID, {}},                  // end of media, from libvlc
        {Play, osg::ImageStream::PLAYING, {"play"}},             // plays again
        {Rewind, osg::ImageStream::INVALID, {"stop", "time 0"}}, //
        {Play, osg::ImageStream::PLAYING, {"play"}},             //
        {Pause, osg::ImageStream::PAUSED, {"pause on"}},         //
        {Ended, osg::ImageStream::INVALID, {}},                  // stopped, from libvlc
        {Rewind, osg::ImageStream::INVALID, {"stop", "time 0"}}, //
    };
    int i = 0;
    for (const Case& c : cases) {
        switch (c.step) {
        case Play:
            player->play();
            break;
        case Pause:
            player->pause();
            break;
        case Rewind:
            player->rewind();
            break;
        case Ended:
            // Nothing clears the fake's playing flag here, so isPlaying() may still answer true.
            // The INVALID status expected below therefore has to come from the event itself.
            record->events->playbackEnded();
            break;
        }
        EXPECT_EQ(player->getStatus(), c.after) << "step " << i;
        EXPECT_EQ(record->take(), c.calls) << "step " << i;
        ++i;
    }
}

TEST_F(VideoPlayerTest, QuitReleasesThePlayerAndLeavesEveryOperationIdle)
{
    player->play();
    // 4321 is the fake's fixed answer, so the value must have come from the backend.
    EXPECT_EQ(player->getReferenceTime(), 4321.0);
    player->quit();
    EXPECT_EQ(player->getStatus(), osg::ImageStream::INVALID);
    EXPECT_EQ(record->take(), (Calls{"play", "release"}));

    // None of these may reach the backend after the release, and the second quit must not release
    // again.
    player->play();
    player->pause();
    player->rewind();
    player->quit();
    EXPECT_EQ(player->getStatus(), osg::ImageStream::INVALID);
    // The fake would still answer 4321, 1.5 and 80, so the zeros show that the player gives out
    // none of its values once the backend has no player.
    EXPECT_EQ(player->getReferenceTime(), 0.0);
    EXPECT_EQ(player->getTimeMultiplier(), 0.0);
    EXPECT_EQ(player->getVolume(), 0.0f);
    EXPECT_TRUE(record->take().empty());
}

TEST_F(VideoPlayerTest, TimeRateAndVolumeGoToLibvlc)
{
    // Fractions are cut off, not rounded: 1234.9 becomes 1234 and 80.7 becomes 80, where rounding
    // would give 1235 and 81. The rate keeps its fraction, and std::to_string prints it with six
    // decimals.
    player->setReferenceTime(1234.9);
    player->setTimeMultiplier(2.0);
    player->setVolume(80.7f);
    EXPECT_EQ(record->take(), (Calls{"time 1234", "rate 2.000000", "volume 80"}));
    // The getters return the fake's fixed answers and not the values just set, which shows that
    // the player asks the backend instead of remembering them.
    EXPECT_EQ(player->getReferenceTime(), 4321.0);
    EXPECT_DOUBLE_EQ(player->getTimeMultiplier(), 1.5);
    EXPECT_EQ(player->getVolume(), 80.0f);
}

TEST_F(VideoPlayerTest, FramesAreWrittenIntoTheImageAllocatedByOpen)
{
    player->open("/videos/clip.mp4", 640, 360);
    // The last number is the pitch: 640 pixels of four RGBA bytes make 2560 bytes a row, with no
    // padding.
    EXPECT_EQ(record->take(), (Calls{"path /videos/clip.mp4", "format RGBA 640 360 2560"}));
    EXPECT_EQ(player->s(), 640);
    EXPECT_EQ(player->t(), 360);
    EXPECT_EQ(player->r(), 1);
    EXPECT_EQ(player->getRowSizeInBytes(), 2560u);
    EXPECT_EQ(player->getPixelFormat(), GLenum(GL_RGBA));
    EXPECT_EQ(player->getInternalTextureFormat(), GL_RGBA);
    EXPECT_EQ(player->getDataType(), GLenum(GL_UNSIGNED_BYTE));
    EXPECT_EQ(player->getPacking(), 1u);

    // libvlc's decoding thread: write a frame, then hand it over.
    ASSERT_NE(record->video, nullptr);
    // OSG textures notice new pixels by the image's modified count, so a frame that did not raise
    // it would never be uploaded.
    const unsigned before = player->getModifiedCount();
    std::thread decoder([&] {
        auto* pixels = static_cast<unsigned char*>(record->video->lockFrame());
        pixels[0] = 200;
        record->video->unlockFrame();
        record->video->displayFrame();
    });
    // Joining first makes the decoder's writes visible to this thread before the pixels are read.
    decoder.join();
    EXPECT_EQ(player->data()[0], 200);
    EXPECT_GT(player->getModifiedCount(), before);
}

TEST_F(VideoPlayerTest, AddressesAndPathsAndReopeningAStream)
{
    player->open("rtsp://camera.local/live", 320, 240);
    // Only the first call is compared, as the format call follows it.
    EXPECT_EQ(record->take().front(), "location rtsp://camera.local/live");
    // A paused stream is stopped before its buffer is replaced.
    player->play();
    player->pause();
    record->take();
    player->open("/videos/b.mp4", 64, 32);
    // The pitch follows the new width, 64 times 4 being 256. No "play" is logged: reopening leaves
    // the stream stopped.
    EXPECT_EQ(record->take(), (Calls{"stop", "path /videos/b.mp4", "format RGBA 64 32 256"}));
    EXPECT_EQ(player->getStatus(), osg::ImageStream::INVALID);
    EXPECT_EQ(player->s(), 64);
}

TEST_F(VideoPlayerTest, ACloneHasItsOwnLibvlcAndNoMedia)
{
    player->open("/videos/clip.mp4", 32, 16);
    player->play();
    record->take();
    osg::ref_ptr<osgVLC::VideoPlayer> copy = dynamic_cast<osgVLC::VideoPlayer*>(player->clone(osg::CopyOp()));
    ASSERT_TRUE(copy.valid());
    // The fake sets this only in createWithDefaults(), so a null here would mean that the clone
    // got its backend some other way.
    ASSERT_NE(record->copy, nullptr);
    EXPECT_EQ(copy->getStatus(), osg::ImageStream::INVALID);
    // There is no "path" and no "format" call: the clone takes over the size of the image but
    // opens no media.
    EXPECT_EQ(record->copy->take(), (Calls{"events"}));
    EXPECT_NE(record->copy->events, nullptr);
    // With a shared sink, the end of one stream would also end the other.
    EXPECT_NE(record->copy->events, record->events);
    EXPECT_EQ(copy->s(), 32);
    EXPECT_NE(copy->data(), player->data());
    EXPECT_TRUE(record->take().empty()); // the original is not touched
    EXPECT_EQ(player->getStatus(), osg::ImageStream::PLAYING);

    copy->play();
    EXPECT_EQ(record->copy->take(), (Calls{"play"}));
    EXPECT_TRUE(record->take().empty());

    EXPECT_TRUE(player->isSameKindAs(copy.get()));
    EXPECT_STREQ(copy->libraryName(), "osgVLC");
    EXPECT_STREQ(copy->className(), "VideoPlayer");
}

TEST_F(VideoPlayerTest, EventsFromLibvlcsThreadLoseNoChange)
{
    // One thread reports the end of playback without pause while this one plays and pauses 2000
    // times. The status in between depends on timing, so it is not checked inside the loop.
    std::atomic<bool> stop{false};
    std::thread events([&] {
        while (!stop) {
            record->events->playbackEnded();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        player->play();
        player->pause();
    }
    stop = true;
    events.join();
    // The loop may end on a pause that came after the thread's last event. One more event, sent
    // when nothing else runs, makes the final state certain.
    record->events->playbackEnded();
    EXPECT_EQ(player->getStatus(), osg::ImageStream::INVALID);
}

TEST(VideoPlayerLibvlc, DefaultArgumentsInTheirOrder)
{
    EXPECT_EQ(osgVLC::VideoPlayer::defaultArguments(),
              (Calls{"--ignore-config", "--quiet", "--no-video-title-show", "--network-caching=300",
                     "--video-filter=transform{type=vflip}"}));
}

TEST(VideoPlayerLibvlc, APlayerWithoutLibvlcDoesNothingButKeepsItsImage)
{
    // An argument libvlc refuses keeps it from starting, with or without VLC's plug-ins.
    osg::ref_ptr<osgVLC::VideoPlayer> player = new osgVLC::VideoPlayer(Calls{"--no-such-option-at-all"});
    // Opening still allocates the image without libvlc, with rows of 16 times 4, or 64, bytes.
    player->open("/nowhere/clip.mp4", 16, 8);
    EXPECT_EQ(player->s(), 16);
    EXPECT_EQ(player->getRowSizeInBytes(), 64u);
    player->play();
    player->pause();
    player->rewind();
    player->setVolume(50);
    EXPECT_EQ(player->getStatus(), osg::ImageStream::INVALID);
    EXPECT_EQ(player->getVolume(), 0.0f);
    player->quit();
}

TEST(VideoPlayerLibvlc, ARealInstanceWhenVlcCanStart)
{
    // A backend made directly shows whether libvlc starts on this machine, before a player is
    // tested with it.
    osgVLC::LibVlcBackend backend(osgVLC::VideoPlayer::defaultArguments());
    if (!backend.hasInstance()) {
        GTEST_SKIP() << "libvlc does not start here (VLC's plug-ins, e.g. vlc-plugin-base, are not installed)";
    }
    EXPECT_TRUE(backend.hasPlayer());
    osg::ref_ptr<osgVLC::VideoPlayer> player = new osgVLC::VideoPlayer();
    player->open("/nowhere/clip.mp4", 16, 8);
    EXPECT_EQ(player->getStatus(), osg::ImageStream::INVALID);
    player->quit();
}
