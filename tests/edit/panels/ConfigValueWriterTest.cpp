// The schema-free steps of writing a value back: a repeated value taken out
// and put back in its place (and an ordinal past the last one leaving the
// block as it was), and one element of a repeated block edited in place.
#include "ConfigValueWriter.h"

#include <gtest/gtest.h>

namespace {

using osgEarth::Config;

// Runs the steps of ConfigValueWriter on plain Configs, without panel, map or schema. A repeated
// value is changed in a fixed order: takeElement strips the ordinal from key and path, the caller
// removes the key and adds the new value, and putElement places that value among the others. The
// others come from the snapshot, which must therefore be taken before the first step and stay
// unchanged. The remaining tests call editElement and writeValue on their own and check which
// element or key is touched.
QString values(const Config& conf, const std::string& name)
{
    QStringList out;
    for (const Config& c : conf.children(name)) {
        out << QString::fromStdString(c.value());
    }
    return out.join(',');
}

TEST(ConfigValueWriter, ARepeatedValueIsWrittenInItsPlace)
{
    struct Case
    {
        const char* key;
        const char* written; // null: the write removes the value
        const char* expected;
    };
    const Case cases[] = {
        {"k*0", "x", "x,b,c"},
        {"k*1", "x", "a,x,c"},
        {"k*2", "x", "a,b,x"},
        {"k*1", nullptr, "a,c"},
        // Past the last value: nothing changes.
        {"k*3", "x", "a,b,c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Config snapshot("layer");
        snapshot.add("other", "o");
        for (const char* v : {"a", "b", "c"}) {
            snapshot.add("k", v);
        }
        Config conf = snapshot;
        QString key = c.key;
        // Key and path lose the ordinal together, "k*1" becoming "k" and "layer+k*1" becoming
        // "layer+k", so the write in between can treat them as a plain value.
        QString fullPath = QString("layer+") + c.key;
        ConfigValueWriter::takeElement(key, fullPath, snapshot, conf);
        EXPECT_EQ(key, "k");
        EXPECT_EQ(fullPath, "layer+k");
        conf.remove("k");
        // Without a new value the block now has no "k" at all, which putElement takes as a
        // removal: "k*1" leaves "a,c".
        if (c.written) {
            conf.add("k", c.written);
        }
        // Takes the original key with its ordinal. For "k*1" the snapshot's a, b, c and the single
        // x become a, x, c; for "k*3" there is no such place, so x is dropped and a, b, c return.
        ConfigValueWriter::putElement(c.key, snapshot, conf);
        EXPECT_EQ(values(conf, "k"), c.expected);
        EXPECT_EQ(conf.value("other"), "o");
    }
}

TEST(ConfigValueWriter, OneElementIsEditedAndTheOrderKept)
{
    Config conf("annotations");
    conf.add(Config("place"));
    conf.add(Config("line"));
    conf.add(Config("place"));
    auto mark = [](Config& e) { e.add("name", "edited"); };

    Config byKey = conf;
    // Ordinal 1 among equal keys is the second place, which is the last of the three elements.
    ConfigValueWriter::editElement(byKey, "place", 1, false, mark);
    std::vector<std::string> keys;
    for (const Config& c : byKey.children()) {
        keys.push_back(c.key() + ":" + c.value("name"));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"place:", "line:", "place:edited"}));

    // Annotation elements count every kind.
    Config anyKind = conf;
    // With every kind counted, ordinal 1 is the line, and it is edited although the key passed in
    // is "place".
    ConfigValueWriter::editElement(anyKind, "place", 1, true, mark);
    keys.clear();
    for (const Config& c : anyKind.children()) {
        keys.push_back(c.key() + ":" + c.value("name"));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"place:", "line:edited", "place:"}));
}

TEST(ConfigValueWriter, ValuesOfAnotherLevelOrABadOptionAreNotWritten)
{
    Config block("cache_policy");
    // Prefix and key give "image+usage", which is not the edited path, so this block is at another
    // level and must stay untouched.
    ConfigValueWriter::writeValue("image+", "usage", ConfigValueWriter::AsText, {}, block, "image+cache_policy+usage",
                                  "none");
    EXPECT_FALSE(block.hasChild("usage"));
    // The path matches this time, but index 2 lies outside two options, whose valid indexes are 0
    // and 1.
    ConfigValueWriter::writeValue("image+cache_policy+", "usage", ConfigValueWriter::AsOption, {"a", "b"}, block,
                                  "image+cache_policy+usage", 2);
    EXPECT_FALSE(block.hasChild("usage"));
    ConfigValueWriter::writeValue("image+cache_policy+", "usage", ConfigValueWriter::AsOption, {"a", "b"}, block,
                                  "image+cache_policy+usage", 1);
    EXPECT_EQ(block.value("usage"), "b");
    // Each channel takes two hex digits, alpha last: 16 becomes "10" with its leading digit kept,
    // and 128 becomes "80".
    ConfigValueWriter::writeValue("image+cache_policy+", "tint", ConfigValueWriter::AsColour, {}, block,
                                  "image+cache_policy+tint", QColor(255, 0, 16, 128));
    EXPECT_EQ(block.value("tint"), "#ff001080");
}

} // namespace
