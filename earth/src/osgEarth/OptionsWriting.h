#pragma once
// Writing typed options back into the Config they were read from without
// disturbing the document: a value is rewritten in place (never moved to the
// end) and only when it differs from what the text already says, so
// untouched keys keep their text, their order and their duplicates.

#include <osgEarth/Config>
#include <osgEarth/optional>

#include <string>

namespace osgEarth {
namespace OptionsWriting {

// Writes a set optional under key: in place when the key exists (the first
// child of that key), appended otherwise. An unset optional changes nothing.
template <typename T>
void writeValue(Config& conf, const std::string& key, const optional<T>& opt)
{
    if (!opt.isSet())
        return;
    Config* c = conf.mutable_child(key);
    if (!c) {
        conf.add(key, toString<T>(opt.get()));
        return;
    }
    T current;
    if (!c->value().empty() && detail::StringConv<T>::from(c->value(), current) && current == opt.get())
        return;
    c->setValue(toString<T>(opt.get()));
}

// Writes a block in place of the first child with its key (appended when there is none).
inline void writeBlock(Config& conf, const Config& block)
{
    if (Config* c = conf.mutable_child(block.key()))
        *c = block;
    else
        conf.add(block);
}

// Writes block under key: removed when empty, written in place when it
// differs from the stored child.
inline void writeChildBlock(Config& conf, const std::string& key, const Config& block)
{
    if (block.empty()) {
        conf.remove(key);
    } else if (conf.child(key) != block) {
        Config keyed = block;
        keyed.setKey(key);
        writeBlock(conf, keyed);
    }
}

// Writes the block of an options object when it differs from what a fresh
// object made from the stored child would write, i.e. only when the object
// was changed after it was read.
template <typename T>
void writeObject(Config& conf, const std::string& key, const optional<T>& opt)
{
    if (!opt.isSet())
        return;
    Config mine = opt->getConfig();
    mine.setKey(key);
    if (const Config* stored = conf.child_ptr(key)) {
        Config fresh = T(*stored).getConfig();
        fresh.setKey(key);
        if (fresh == mine)
            return;
    }
    writeBlock(conf, mine);
}

// Brings conf in line with source key by key: where the children of a key
// differ, those of source take the place of the first child of that key in
// conf (or are appended). Keys only in conf stay.
OSGEARTH_EXPORT void mergeInPlace(Config& conf, const Config& source);

} // namespace OptionsWriting
} // namespace osgEarth
