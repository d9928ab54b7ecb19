/*
 * Keeps the contexts as bits of one atomic word, so neither method takes a lock.
 */
#include "TileContexts.h"

namespace osgEarth {
namespace Drivers {
namespace Quorvia {

bool TileContexts::add(unsigned contextID)
{
    if (contextID >= MAX_CONTEXTS) {
        // Once set, the flag stays set; only the first context out of range is reported as new.
        return !_overflow.exchange(true);
    }
    const std::uint64_t bit = std::uint64_t(1) << contextID;
    // fetch_or returns the earlier mask, so only one of two threads adding the same id gets true.
    return (_mask.fetch_or(bit) & bit) == 0;
}

bool TileContexts::allHold(const osg::Texture& texture) const
{
    const std::uint64_t m = _mask.load();
    if (m == 0 || _overflow.load())
        return false;
    for (unsigned id = 0; id < MAX_CONTEXTS; ++id) {
        if ((m & (std::uint64_t(1) << id)) && !texture.getTextureObject(id))
            return false;
    }
    return true;
}

} // namespace Quorvia
} // namespace Drivers
} // namespace osgEarth
