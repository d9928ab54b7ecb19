#pragma once
// A video file or network stream as an osg::ImageStream whose RGBA pixels
// libvlc fills frame by frame.
#include "VideoSink.h"
#include "VlcBackend.h"

#include <memory>
#include <mutex>
#include <osg/ImageStream>
#include <string>
#include <vector>

namespace osgVLC {

class VideoPlayer : public osg::ImageStream, private VideoSink
{
public:
    // A player on its own libvlc instance started with arguments.
    explicit VideoPlayer(const std::vector<std::string>& arguments = defaultArguments());
    // A player on the given backend.
    explicit VideoPlayer(std::unique_ptr<VlcBackend> backend);
    // The image part is copied; the copy has its own backend (default
    // arguments), no media and status INVALID.
    VideoPlayer(const VideoPlayer& other, const osg::CopyOp& copyop = osg::CopyOp::SHALLOW_COPY);

    static const std::vector<std::string>& defaultArguments();

    osg::Object* cloneType() const override { return new VideoPlayer(); }
    osg::Object* clone(const osg::CopyOp& copyop) const override { return new VideoPlayer(*this, copyop); }
    bool isSameKindAs(const osg::Object* object) const override
    {
        return dynamic_cast<const VideoPlayer*>(object) != nullptr;
    }
    const char* libraryName() const override { return "osgVLC"; }
    const char* className() const override { return "VideoPlayer"; }

    void play() override;
    void pause() override;
    void rewind() override;
    void quit(bool waitForThreadToExit = true) override;

    void setReferenceTime(double ms) override;
    double getReferenceTime() const override;
    void setTimeMultiplier(double multiplier) override;
    double getTimeMultiplier() const override;
    void setVolume(float volume) override;
    float getVolume() const override;

    // Opens location (a local path, or an address when osgDB finds a server
    // protocol in it) for frames of width x height RGBA pixels. A stream that
    // is playing or paused is stopped first, so libvlc never writes into a
    // buffer that is being replaced.
    void open(const std::string& location, int width, int height);

protected:
    ~VideoPlayer() override;

private:
    void* lockFrame() override;
    void unlockFrame() override;
    void displayFrame() override;
    void playbackEnded() override;

    void setStatus(StreamStatus status);
    StreamStatus status() const;

    std::unique_ptr<VlcBackend> _backend;
    bool _hasMedia = false;
    // Serialises the stream operations of application threads; libvlc's
    // callbacks never take it.
    mutable std::mutex _operations;
    // Guards every change of the stream status, from any thread.
    mutable std::mutex _statusLock;
};

} // namespace osgVLC
