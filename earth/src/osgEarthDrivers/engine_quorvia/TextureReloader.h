#pragma once
// Reads the textures of one image layer slot anew for tiles already in the
// scene, on a thread of its own, so that a changed layer shows its new
// images without the tile tree being rebuilt. The engine hands in the
// surfaces to refresh and applies the results in its update traversal;
// requests made for an older revision of a slot are skipped.

#include "TileContexts.h"
#include "TileModelFactory.h"

#include <osgEarth/TerrainEngineNode>

#include <osg/MatrixTransform>
#include <osg/Texture2D>
#include <osg/observer_ptr>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

class TextureReloader : public osg::Referenced
{
public:
    struct Request
    {
        osg::observer_ptr<osg::MatrixTransform> surface;
        TileKey key;
        unsigned slot = 0;
        unsigned revision = 0;
        osg::ref_ptr<TileModelFactory> factory;
    };
    struct Result
    {
        osg::observer_ptr<osg::MatrixTransform> surface;
        unsigned slot = 0;
        unsigned revision = 0;
        osg::ref_ptr<osg::Texture2D> texture; // null where the layer has no data
        osg::Vec4f texMatrix{1, 1, 0, 0};
    };

    // Textures read anew let go of their images once the contexts hold them.
    explicit TextureReloader(TileContexts* contexts = nullptr);

    // The current revision of a slot; older requests are dropped.
    void setRevision(unsigned slot, unsigned revision);
    void request(std::vector<Request>&& requests);
    // The results read so far (taken away).
    std::vector<Result> takeResults();
    // Requests queued or being read, and results not yet taken.
    unsigned getNumPending() const;

protected:
    ~TextureReloader() override;

private:
    void run();
    bool isCurrent(const Request& r) const;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Request> _queue;
    std::vector<Result> _results;
    unsigned _busy = 0;
    bool _stop = false;
    std::thread _thread;
    osg::ref_ptr<TileContexts> _contexts;
    std::atomic<unsigned> _revisions[TerrainEngineNode::MAX_IMAGE_LAYERS];
};

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
