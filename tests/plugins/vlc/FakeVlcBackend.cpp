/*
 * Writes the player's commands as lines of text into a shared Record, where a test can compare
 * them with what it expects, order included. The Record also keeps the sinks handed over last and
 * two flags, which the query methods read back. The mutex guards the list of calls; the sinks and
 * flags are plain fields.
 */
#include "FakeVlcBackend.h"

namespace quorvia_test {

std::vector<std::string> FakeVlcBackend::Record::take()
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> out;
    out.swap(calls);
    return out;
}

void FakeVlcBackend::log(const std::string& call)
{
    std::lock_guard<std::mutex> lock(_r->mutex);
    _r->calls.push_back(call);
}

std::unique_ptr<osgVLC::VlcBackend> FakeVlcBackend::createWithDefaults() const
{
    // The new backend gets a Record of its own, so its calls never mix with the original's. A
    // further call replaces the pointer held here.
    _r->copy = std::make_shared<Record>();
    return std::make_unique<FakeVlcBackend>(_r->copy);
}

void FakeVlcBackend::attachEvents(osgVLC::VideoSink* sink)
{
    _r->events = sink;
    log("events");
}

void FakeVlcBackend::openMedia(const std::string& location, bool isAddress)
{
    log((isAddress ? "location " : "path ") + location);
}

void FakeVlcBackend::setVideoOutput(osgVLC::VideoSink* sink, const char* chroma, unsigned width, unsigned height,
                                    unsigned pitch)
{
    _r->video = sink;
    log("format " + std::string(chroma) + " " + std::to_string(width) + " " + std::to_string(height) + " " +
        std::to_string(pitch));
}

void FakeVlcBackend::play()
{
    _r->playing = true;
    log("play");
}

void FakeVlcBackend::setPause(bool paused)
{
    _r->playing = !paused;
    log(paused ? "pause on" : "pause off");
}

void FakeVlcBackend::stop()
{
    _r->playing = false;
    log("stop");
}

void FakeVlcBackend::releasePlayer()
{
    _r->playing = false;
    _r->player = false;
    log("release");
}

void FakeVlcBackend::setTime(long long ms)
{
    log("time " + std::to_string(ms));
}

void FakeVlcBackend::setRate(float rate)
{
    log("rate " + std::to_string(rate));
}

void FakeVlcBackend::setVolume(int volume)
{
    log("volume " + std::to_string(volume));
}

} // namespace quorvia_test
