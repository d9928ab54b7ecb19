/*
 * Presents a libvlc backend as an image stream. Application calls hold _operations while they
 * drive the backend and then record the new status; libvlc's threads come in through the sink
 * methods, which hand out the pixel buffer, mark the image changed and reset the status at the end
 * of playback. The status has its own lock, always taken after _operations when both are held.
 */
#include "VideoPlayer.h"

#include "LibVlcBackend.h"

#include <osgDB/FileNameUtils>

namespace osgVLC {

VideoPlayer::VideoPlayer(const std::vector<std::string>& arguments)
    : VideoPlayer(std::make_unique<LibVlcBackend>(arguments))
{
}

// The backend must not be null, as it is used at once. It gets this object as its event sink, so
// it has to be gone before the object is.
VideoPlayer::VideoPlayer(std::unique_ptr<VlcBackend> backend) : _backend(std::move(backend))
{
    _status = INVALID;
    _backend->attachEvents(this);
}

VideoPlayer::VideoPlayer(const VideoPlayer& other, const osg::CopyOp& copyop)
    : osg::ImageStream(other, copyop), VideoSink(), _backend(other._backend->createWithDefaults())
{
    // The copied image stream may carry the status of the other player, but the new backend has
    // played nothing yet.
    _status = INVALID;
    _backend->attachEvents(this);
}

VideoPlayer::~VideoPlayer()
{
    // libvlc stops writing into the image before its buffer goes.
    if (_backend->hasPlayer()) {
        _backend->releasePlayer();
    }
    // Resetting here, not in member destruction, matters: _backend is declared before _statusLock
    // and would outlive it, while a late playbackEnded() still needs that lock.
    _backend.reset();
}

const std::vector<std::string>& VideoPlayer::defaultArguments()
{
    return LibVlcBackend::defaultArguments();
}

void VideoPlayer::setStatus(StreamStatus status)
{
    std::lock_guard<std::mutex> lock(_statusLock);
    _status = status;
}

osg::ImageStream::StreamStatus VideoPlayer::status() const
{
    std::lock_guard<std::mutex> lock(_statusLock);
    return _status;
}

void VideoPlayer::play()
{
    std::lock_guard<std::mutex> lock(_operations);
    if (!_backend->hasPlayer()) {
        return;
    }
    // A paused stream is resumed where it stands; any status other than PAUSED or PLAYING, such as
    // INVALID after the end of the media, starts playback through the backend.
    switch (status()) {
    case PAUSED:
        _backend->setPause(false);
        break;
    case PLAYING:
        return;
    default:
        _backend->play();
        break;
    }
    setStatus(PLAYING);
}

void VideoPlayer::pause()
{
    std::lock_guard<std::mutex> lock(_operations);
    if (!_backend->hasPlayer() || status() != PLAYING) {
        return;
    }
    _backend->setPause(true);
    setStatus(PAUSED);
}

void VideoPlayer::rewind()
{
    std::lock_guard<std::mutex> lock(_operations);
    if (!_backend->hasPlayer()) {
        return;
    }
    _backend->stop();
    _backend->setTime(0);
    // With INVALID the next play() takes the starting branch; PAUSED would make it merely lift a
    // pause on a stopped player.
    setStatus(INVALID);
}

void VideoPlayer::quit(bool)
{
    std::lock_guard<std::mutex> lock(_operations);
    if (!_backend->hasPlayer()) {
        return;
    }
    // After this hasPlayer() is false, so play, pause and rewind return early and the getters give
    // 0. The argument is ignored.
    _backend->releasePlayer();
    setStatus(INVALID);
}

void VideoPlayer::setReferenceTime(double ms)
{
    std::lock_guard<std::mutex> lock(_operations);
    _backend->setTime(static_cast<long long>(ms));
}

double VideoPlayer::getReferenceTime() const
{
    std::lock_guard<std::mutex> lock(_operations);
    return _backend->hasPlayer() ? static_cast<double>(_backend->time()) : 0.0;
}

void VideoPlayer::setTimeMultiplier(double multiplier)
{
    std::lock_guard<std::mutex> lock(_operations);
    _backend->setRate(static_cast<float>(multiplier));
}

double VideoPlayer::getTimeMultiplier() const
{
    std::lock_guard<std::mutex> lock(_operations);
    return _backend->hasPlayer() ? _backend->rate() : 0.0;
}

void VideoPlayer::setVolume(float volume)
{
    std::lock_guard<std::mutex> lock(_operations);
    _backend->setVolume(static_cast<int>(volume));
}

float VideoPlayer::getVolume() const
{
    std::lock_guard<std::mutex> lock(_operations);
    return _backend->hasPlayer() ? static_cast<float>(_backend->volume()) : 0.0f;
}

void VideoPlayer::open(const std::string& location, int width, int height)
{
    std::lock_guard<std::mutex> lock(_operations);
    // Both checks are needed: a paused stream is not playing but has a status other than INVALID,
    // and a stream may still play after its status was reset.
    if (_backend->hasPlayer() && _hasMedia && (_backend->isPlaying() || status() != INVALID)) {
        _backend->stop();
        setStatus(INVALID);
    }
    _backend->openMedia(location, !osgDB::getServerProtocol(location).empty());
    _hasMedia = true;
    // The pitch is four RGBA bytes per pixel without padding, 4096 for a width of 1024. It has to
    // match the image allocated below, whose packing of 1 adds no padding either.
    _backend->setVideoOutput(this, "RGBA", static_cast<unsigned>(width), static_cast<unsigned>(height),
                             4u * static_cast<unsigned>(width));
    allocateImage(width, height, 1, GL_RGBA, GL_UNSIGNED_BYTE, 1);
    setInternalTextureFormat(GL_RGBA);
}

void* VideoPlayer::lockFrame()
{
    // The pointer is fetched anew for each frame, so a buffer allocated by a later open() is
    // picked up.
    return data();
}

void VideoPlayer::unlockFrame()
{
    // Raises the image's modified count, by which textures notice that they must upload the pixels
    // again.
    dirty();
}

// Nothing is left to do when the frame is due, as unlockFrame() has already marked the image.
void VideoPlayer::displayFrame() {}

void VideoPlayer::playbackEnded()
{
    // Takes the status lock alone: waiting for _operations here could deadlock with a stop() that
    // holds it and waits for this thread.
    setStatus(INVALID);
}

} // namespace osgVLC
