#pragma once
// A libvlc stand-in for player tests: records every call and lets the test
// play libvlc's part (frames, events) itself.
#include "VlcBackend.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvia_test {

class FakeVlcBackend : public osgVLC::VlcBackend
{
public:
    struct Record
    {
        std::vector<std::string> calls;
        osgVLC::VideoSink* events = nullptr;
        osgVLC::VideoSink* video = nullptr;
        bool playing = false;
        bool player = true;
        std::shared_ptr<Record> copy; // the record of the backend made for a copy
        // The calls made since the last look, which are then forgotten.
        std::vector<std::string> take();
        std::mutex mutex;
    };

    explicit FakeVlcBackend(std::shared_ptr<Record> record) : _r(std::move(record)) {}

    std::unique_ptr<VlcBackend> createWithDefaults() const override;
    bool hasPlayer() const override { return _r->player; }
    void attachEvents(osgVLC::VideoSink* sink) override;
    void openMedia(const std::string& location, bool isAddress) override;
    void setVideoOutput(osgVLC::VideoSink* sink, const char* chroma, unsigned width, unsigned height,
                        unsigned pitch) override;
    bool isPlaying() const override { return _r->playing; }
    void play() override;
    void setPause(bool paused) override;
    void stop() override;
    void releasePlayer() override;
    void setTime(long long ms) override;
    long long time() const override { return 4321; }
    void setRate(float rate) override;
    float rate() const override { return 1.5f; }
    void setVolume(int volume) override;
    int volume() const override { return 80; }

private:
    void log(const std::string& call);
    std::shared_ptr<Record> _r;
};

} // namespace quorvia_test
