/*
 * A worker thread, started by the first non-empty request, takes requests off a queue one at a
 * time, reads each image with the mutex released, and leaves a texture in the result list that
 * takeResults empties. That mutex guards the queue, the results, the busy count and the stop flag,
 * while the slot revisions are atomics. A request's revision is compared before the read and again
 * after it, since the slot may change meanwhile.
 */
#include "TextureReloader.h"

#include "TileBuilder.h"

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

TextureReloader::TextureReloader(TileContexts* contexts) : _contexts(contexts)
{
    for (auto& r : _revisions)
        r = 0;
}

TextureReloader::~TextureReloader()
{
    {
        // Set under the mutex, so the worker cannot test the flag, miss the notification and then
        // sleep through the join.
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
        _queue.clear();
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void TextureReloader::setRevision(unsigned slot, unsigned revision)
{
    if (slot < TerrainEngineNode::MAX_IMAGE_LAYERS)
        _revisions[slot] = revision;
}

bool TextureReloader::isCurrent(const Request& r) const
{
    return r.slot < TerrainEngineNode::MAX_IMAGE_LAYERS && _revisions[r.slot] == r.revision;
}

void TextureReloader::request(std::vector<Request>&& requests)
{
    if (requests.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (Request& r : requests)
            _queue.push_back(std::move(r));
        if (!_thread.joinable())
            _thread = std::thread([this] { run(); });
    }
    _wake.notify_one();
}

std::vector<TextureReloader::Result> TextureReloader::takeResults()
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Result> out;
    out.swap(_results);
    return out;
}

unsigned TextureReloader::getNumPending() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // _busy counts the request that has left the queue but has no result yet.
    return static_cast<unsigned>(_queue.size() + _results.size()) + _busy;
}

void TextureReloader::run()
{
    std::unique_lock<std::mutex> lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
        if (_stop)
            return;
        Request r = std::move(_queue.front());
        _queue.pop_front();
        // Skipping keeps the lock held, as the wait at the top of the loop needs.
        if (!isCurrent(r) || !r.factory.valid())
            continue;
        ++_busy;
        lock.unlock();

        Result result;
        result.surface = r.surface;
        result.slot = r.slot;
        result.revision = r.revision;
        osg::ref_ptr<osg::MatrixTransform> alive;
        if (r.surface.lock(alive)) {
            alive = nullptr; // the tile may expire while its image is read
            TileModel::ColorLayer cl;
            if (r.factory->createColorLayer(r.key, r.slot, nullptr, cl)) {
                result.texture = TileBuilder::createTexture(cl.image.get(), _contexts.get());
                result.texMatrix = cl.texMatrix;
            }
        }

        lock.lock();
        --_busy;
        // A result without a texture is passed on too.
        if (isCurrent(r))
            _results.push_back(std::move(result));
    }
}

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
