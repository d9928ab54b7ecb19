#pragma once
// The libvlc backend of the video player: one libvlc instance, one media
// player and the media opened last, all owned.
#include "VlcBackend.h"

#include <string>
#include <vector>

struct libvlc_instance_t;
struct libvlc_media_t;
struct libvlc_media_player_t;

namespace osgVLC {

class LibVlcBackend : public VlcBackend
{
public:
    // Starts libvlc with arguments. Without VLC's plug-ins installed libvlc
    // does not start; the backend then has no player and does nothing.
    explicit LibVlcBackend(const std::vector<std::string>& arguments);
    ~LibVlcBackend() override;

    LibVlcBackend(const LibVlcBackend&) = delete;
    LibVlcBackend& operator=(const LibVlcBackend&) = delete;

    // The arguments libvlc is started with unless a caller gives its own.
    static const std::vector<std::string>& defaultArguments();

    std::unique_ptr<VlcBackend> createWithDefaults() const override;
    bool hasPlayer() const override { return _player != nullptr; }
    bool hasInstance() const { return _instance != nullptr; }
    void attachEvents(VideoSink* sink) override;
    void openMedia(const std::string& location, bool isAddress) override;
    void setVideoOutput(VideoSink* sink, const char* chroma, unsigned width, unsigned height, unsigned pitch) override;
    bool isPlaying() const override;
    void play() override;
    void setPause(bool paused) override;
    void stop() override;
    void releasePlayer() override;
    void setTime(long long ms) override;
    long long time() const override;
    void setRate(float rate) override;
    float rate() const override;
    void setVolume(int volume) override;
    int volume() const override;

private:
    libvlc_instance_t* _instance = nullptr;
    libvlc_media_player_t* _player = nullptr;
    libvlc_media_t* _media = nullptr;
};

} // namespace osgVLC
