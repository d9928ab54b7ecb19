#pragma once
// The few libvlc operations a video player needs, behind one interface so the
// player's states and callbacks can be exercised without a working libvlc.
#include <memory>
#include <string>

namespace osgVLC {

class VideoSink;

class VlcBackend
{
public:
    virtual ~VlcBackend() = default;

    // A new, independent backend of the same kind with libvlc's default
    // arguments (used by copies of a player).
    virtual std::unique_ptr<VlcBackend> createWithDefaults() const = 0;

    // False when libvlc could not be started or the media player was released.
    virtual bool hasPlayer() const = 0;

    // Reports stopped and end-of-media events to sink, from libvlc's event thread.
    virtual void attachEvents(VideoSink* sink) = 0;

    // Makes a media for location (an address when isAddress, else a local path),
    // gives it to the media player and releases the media it replaces.
    virtual void openMedia(const std::string& location, bool isAddress) = 0;

    // Frames go to sink's buffer in chroma at width x height, pitch bytes per row.
    virtual void setVideoOutput(VideoSink* sink, const char* chroma, unsigned width, unsigned height,
                                unsigned pitch) = 0;

    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
    virtual void setPause(bool paused) = 0;
    virtual void stop() = 0;
    // Stops and releases the media player; hasPlayer() is false afterwards.
    virtual void releasePlayer() = 0;

    virtual void setTime(long long ms) = 0;
    virtual long long time() const = 0;
    virtual void setRate(float rate) = 0;
    virtual float rate() const = 0;
    virtual void setVolume(int volume) = 0;
    virtual int volume() const = 0;
};

} // namespace osgVLC
