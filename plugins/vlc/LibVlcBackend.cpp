/*
 * Drives one libVLC instance with one media player and passes its frames and end events to a
 * VideoSink. The sink travels through libVLC as the opaque pointer, and the free functions above
 * the class methods cast it back. Events and video output should be set up before play. When there
 * is no player, because creation failed or releasePlayer ran, the player methods do nothing or
 * return false or zero.
 */
#include "LibVlcBackend.h"

#include "VideoSink.h"

#include <vlc/vlc.h>

namespace osgVLC {

namespace {

// Called on a libVLC thread before a frame is decoded into the sink's buffer. Only plane 0 is
// filled in, so the chroma must be a packed, single-plane one. The null result is the picture id,
// which the other two callbacks ignore.
void* lockFrame(void* opaque, void** planes)
{
    planes[0] = static_cast<VideoSink*>(opaque)->lockFrame();
    return nullptr;
}

void unlockFrame(void* opaque, void*, void* const*)
{
    static_cast<VideoSink*>(opaque)->unlockFrame();
}

void displayFrame(void* opaque, void*)
{
    static_cast<VideoSink*>(opaque)->displayFrame();
}

// Serves both the stopped and the end-reached event without passing on which, so the sink cannot
// tell them apart. It runs on a libVLC thread, where calling back into the player can deadlock.
void playbackEvent(const libvlc_event_t*, void* opaque)
{
    static_cast<VideoSink*>(opaque)->playbackEnded();
}

} // namespace

LibVlcBackend::LibVlcBackend(const std::vector<std::string>& arguments)
{
    // These pointers borrow from arguments, which outlives the libvlc_new call.
    std::vector<const char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(a.c_str());
    }
    _instance = libvlc_new(static_cast<int>(argv.size()), argv.empty() ? nullptr : argv.data());
    if (_instance) {
        _player = libvlc_media_player_new(_instance);
    }
}

LibVlcBackend::~LibVlcBackend()
{
    // The player goes first, which ends the callbacks into the sink; the instance goes last, since
    // the others were made from it.
    releasePlayer();
    if (_media) {
        libvlc_media_release(_media);
    }
    if (_instance) {
        libvlc_release(_instance);
    }
}

const std::vector<std::string>& LibVlcBackend::defaultArguments()
{
    // ignore-config keeps the user's own VLC settings out, network-caching is in milliseconds, and
    // the vflip filter delivers the bottom row first.
    static const std::vector<std::string> arguments = {"--ignore-config", "--quiet", "--no-video-title-show",
                                                       "--network-caching=300", "--video-filter=transform{type=vflip}"};
    return arguments;
}

std::unique_ptr<VlcBackend> LibVlcBackend::createWithDefaults() const
{
    // The new backend gets the default arguments, not the ones this object was built with.
    return std::make_unique<LibVlcBackend>(defaultArguments());
}

void LibVlcBackend::attachEvents(VideoSink* sink)
{
    if (!_player) {
        return;
    }
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(_player);
    // libVLC keeps the bare sink pointer, so the sink must live until releasePlayer has run.
    libvlc_event_attach(events, libvlc_MediaPlayerStopped, &playbackEvent, sink);
    libvlc_event_attach(events, libvlc_MediaPlayerEndReached, &playbackEvent, sink);
}

void LibVlcBackend::openMedia(const std::string& location, bool isAddress)
{
    if (!_player) {
        return;
    }
    libvlc_media_t* media = isAddress ? libvlc_media_new_location(_instance, location.c_str())
                                      : libvlc_media_new_path(_instance, location.c_str());
    // The player takes its own reference to the new media, so the previous one can be released
    // afterwards. _media keeps ours until the next open or the destructor.
    libvlc_media_player_set_media(_player, media);
    if (_media) {
        libvlc_media_release(_media);
    }
    _media = media;
}

void LibVlcBackend::setVideoOutput(VideoSink* sink, const char* chroma, unsigned width, unsigned height, unsigned pitch)
{
    if (!_player) {
        return;
    }
    libvlc_video_set_callbacks(_player, &lockFrame, &unlockFrame, &displayFrame, sink);
    // pitch is bytes per row. For a four-byte chroma, 640 x 480 needs a pitch of 2560, and the
    // sink's buffer must hold 2560 * 480 = 1228800 bytes.
    libvlc_video_set_format(_player, chroma, width, height, pitch);
}

bool LibVlcBackend::isPlaying() const
{
    return _player && libvlc_media_player_is_playing(_player) != 0;
}

void LibVlcBackend::play()
{
    if (_player) {
        // Starts asynchronously, so isPlaying may still be false just after this returns.
        libvlc_media_player_play(_player);
    }
}

void LibVlcBackend::setPause(bool paused)
{
    if (_player) {
        // Sets the state rather than toggling it, so repeating a call changes nothing.
        libvlc_media_player_set_pause(_player, paused ? 1 : 0);
    }
}

void LibVlcBackend::stop()
{
    if (_player) {
        libvlc_media_player_stop(_player);
    }
}

void LibVlcBackend::releasePlayer()
{
    if (_player) {
        libvlc_media_player_stop(_player);
        libvlc_media_player_release(_player);
        // Makes a second call harmless, such as the destructor's after an explicit release, and
        // turns later player calls into no-ops.
        _player = nullptr;
    }
}

void LibVlcBackend::setTime(long long ms)
{
    if (_player) {
        libvlc_media_player_set_time(_player, ms);
    }
}

long long LibVlcBackend::time() const
{
    // In milliseconds; libVLC itself answers -1 when no media is set, so zero is not the only "no
    // position" value.
    return _player ? libvlc_media_player_get_time(_player) : 0;
}

void LibVlcBackend::setRate(float rate)
{
    if (_player) {
        libvlc_media_player_set_rate(_player, rate);
    }
}

float LibVlcBackend::rate() const
{
    return _player ? libvlc_media_player_get_rate(_player) : 0.0f;
}

void LibVlcBackend::setVolume(int volume)
{
    if (_player) {
        // A percentage, where 100 is the nominal level and 0 is mute.
        libvlc_audio_set_volume(_player, volume);
    }
}

int LibVlcBackend::volume() const
{
    return _player ? libvlc_audio_get_volume(_player) : 0;
}

} // namespace osgVLC
