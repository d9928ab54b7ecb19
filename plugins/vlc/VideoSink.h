#pragma once
// What a video player receives from libvlc. libvlc calls these on its own
// decoding and event threads; none of them may call back into libvlc.
namespace osgVLC {

class VideoSink
{
public:
    virtual ~VideoSink() = default;

    // Decoding thread: the buffer the next frame is written into.
    virtual void* lockFrame() = 0;
    // Decoding thread: the frame has been written.
    virtual void unlockFrame() = 0;
    // Decoding thread: the frame is due to be shown.
    virtual void displayFrame() = 0;
    // Event thread: playback stopped or the end of the media was reached.
    virtual void playbackEnded() = 0;
};

} // namespace osgVLC
