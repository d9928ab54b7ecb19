#pragma once
// The graphics contexts that draw one terrain. A tile texture can let go of
// its image once every one of them holds the texture's own copy.

#include <osg/Referenced>
#include <osg/Texture>

#include <atomic>
#include <cstdint>

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

class TileContexts : public osg::Referenced
{
public:
    // Notes a context that culls the terrain; true when it is new.
    bool add(unsigned contextID);
    // The contexts noted so far (context i is bit i).
    std::uint64_t mask() const { return _mask.load(); }
    // Whether every noted context holds the texture's object; false before
    // any context is noted, or when one lies beyond the 64 kept here.
    bool allHold(const osg::Texture& texture) const;

    static const unsigned MAX_CONTEXTS = 64;

protected:
    ~TileContexts() override = default;

private:
    std::atomic<std::uint64_t> _mask{0};
    std::atomic<bool> _overflow{false};
};

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
