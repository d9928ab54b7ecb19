/*
 * Replaces children of one Config with those of another, key by key, while the rest keep their
 * order.
 */
#include "OptionsWriting.h"

#include <set>

namespace osgEarth {
namespace OptionsWriting {

void mergeInPlace(Config& conf, const Config& source)
{
    std::set<std::string> done;
    for (const Config& s : source.children()) {
        const std::string& key = s.key();
        if (!done.insert(key).second)
            continue;
        const ConfigSet theirs = source.children(key);
        if (conf.children(key) == theirs)
            continue;
        // The new entries go where the first old one stood and later old ones are dropped: a1, b,
        // a2 merged with a3 gives a3, b. Keys not found go to the end.
        ConfigSet rebuilt;
        bool placed = false;
        for (const Config& c : conf.children()) {
            if (c.key() != key) {
                rebuilt.push_back(c);
            } else if (!placed) {
                rebuilt.insert(rebuilt.end(), theirs.begin(), theirs.end());
                placed = true;
            }
        }
        if (!placed)
            rebuilt.insert(rebuilt.end(), theirs.begin(), theirs.end());
        conf.children() = rebuilt;
    }
}

} // namespace OptionsWriting
} // namespace osgEarth
