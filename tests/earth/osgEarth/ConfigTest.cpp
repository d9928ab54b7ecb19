/*
 * Checks the Config tree of keyed text values: order and repetition of children, lookup,
 * replacement, typed reading and writing, merging, JSON and the options classes built on top. Each
 * test builds a small tree of its own, mostly with add(), applies one group of operations and
 * compares the outcome, so the tests share no state and can run in any order. Where the order of
 * children matters, keysOf() flattens a tree to its child keys, so a lost, moved or doubled child
 * shows up in a single comparison.
 */
#include <osgEarth/Config>

#include <gtest/gtest.h>

using osgEarth::Config;
using osgEarth::ConfigOptions;
using osgEarth::ConfigSet;
using osgEarth::optional;

namespace {

// Lists the keys of the direct children only, in stored order and with repeats. Grandchildren and
// values do not show in it, so tests that care about them check those separately.
std::vector<std::string> keysOf(const Config& conf)
{
    std::vector<std::string> keys;
    for (const Config& c : conf.children())
        keys.push_back(c.key());
    return keys;
}

} // namespace

TEST(ConfigTest, ChildrenKeepDocumentOrderAndDuplicates)
{
    Config conf("layer");
    conf.add("name", "roads");
    conf.add("url", "a.shp");
    conf.add("name", "second");
    EXPECT_EQ(keysOf(conf), (std::vector<std::string>{"name", "url", "name"}));
    EXPECT_EQ(conf.children("name").size(), 2u);
    EXPECT_EQ(conf.children("name").back().value(), "second");
    // child() and value() give the first of several.
    EXPECT_EQ(conf.child("name").value(), "roads");
    EXPECT_EQ(conf.value("name"), "roads");
}

TEST(ConfigTest, MissingChildIsEmptyAndValueIsEmptyText)
{
    Config conf("layer");
    conf.add("a", "1");
    EXPECT_FALSE(conf.hasChild("b"));
    // For an absent key child() gives an empty Config, so lookups can be chained without a check.
    // child_ptr() reports the same absence as null and has to be tested before use.
    EXPECT_TRUE(conf.child("b").empty());
    EXPECT_EQ(conf.value("b"), "");
    EXPECT_EQ(conf.child_ptr("b"), nullptr);
    EXPECT_TRUE(conf.children("b").empty());
}

TEST(ConfigTest, UpdateRemovesEveryChildOfTheKeyAndAppends)
{
    Config conf("image");
    conf.add("url", "a");
    conf.add("name", "n");
    conf.add("url", "b");
    conf.add("driver", "gdal");
    // Both url children go and the new one lands at the end, not in the place of the first: url,
    // name, url, driver becomes name, driver, url.
    conf.update("url", "c");
    EXPECT_EQ(keysOf(conf), (std::vector<std::string>{"name", "driver", "url"}));
    EXPECT_EQ(conf.value("url"), "c");

    // set() with text follows the same rule as update(), so name moves from the front to the end.
    conf.set("name", "m");
    EXPECT_EQ(keysOf(conf), (std::vector<std::string>{"driver", "url", "name"}));

    // Updating with one of the Config's own children must not read freed memory.
    Config self("root");
    self.add("x", "1");
    self.add("y", "2");
    // The argument refers into the very list that update() removes from, so its key and value have
    // to outlive the removal. x then ends up behind y with its value 1 intact.
    self.update(self.children().front());
    EXPECT_EQ(keysOf(self), (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(self.value("x"), "1");
}

TEST(ConfigTest, RemoveTakesEveryChildOfTheKey)
{
    Config conf("c");
    conf.add("a", "1");
    conf.add("b", "2");
    conf.add("a", "3");
    conf.remove("a");
    EXPECT_EQ(keysOf(conf), (std::vector<std::string>{"b"}));
    // Removing an absent key changes nothing: b stays the one child.
    conf.remove("nothing");
    EXPECT_EQ(conf.children().size(), 1u);
}

TEST(ConfigTest, EmptyOnlyWhenKeyValueAndChildrenAreEmpty)
{
    // Any one of key, value and children makes a Config non-empty, while isSimple() holds just in
    // the row that has a key and a value but no children.
    struct Case
    {
        Config conf;
        bool empty;
        bool simple;
    };
    Config withChild;
    withChild.add("a", "1");
    const std::vector<Case> cases = {
        {Config(), true, false},
        {Config("flag"), false, false}, // key-only block: not empty
        {Config("", "text"), false, false},
        {withChild, false, false},
        {Config("k", "v"), false, true},
    };
    for (const Case& c : cases) {
        // The message tells the rows apart by key and value. The default Config and withChild have
        // neither, so both print as a bare slash.
        EXPECT_EQ(c.conf.empty(), c.empty) << c.conf.key() << "/" << c.conf.value();
        EXPECT_EQ(c.conf.isSimple(), c.simple) << c.conf.key() << "/" << c.conf.value();
    }
}

TEST(ConfigTest, CodeBlockAndFlagKeepTheirShape)
{
    Config script("script", "function f() { return 1; }");
    // A block's own text and its children exist side by side: adding children must leave the value
    // as it was.
    script.add("name", "s");
    script.add("language", "javascript");
    EXPECT_EQ(script.value(), "function f() { return 1; }");
    EXPECT_EQ(script.children().size(), 2u);

    Config layer("feature_model");
    layer.add(script);
    layer.add(Config("lighting")); // a flag
    Config copy = layer;
    EXPECT_EQ(copy, layer);
    EXPECT_TRUE(copy.hasChild("lighting"));
    EXPECT_EQ(copy.child("lighting").value(), "");
    // The flag has neither value nor children, yet its key alone keeps it non-empty. That is what
    // tells a flag that is present from a child that is missing.
    EXPECT_FALSE(copy.child("lighting").empty());
    EXPECT_EQ(copy.child("script").value(), script.value());
}

TEST(ConfigTest, CopiesAreDeep)
{
    Config a("a");
    a.add("b", "1");
    Config b = a;
    // Writes through the pointer into b's own child. If copies shared their children, a would read
    // 2 as well.
    b.mutable_child("b")->setValue("2");
    EXPECT_EQ(a.value("b"), "1");
    EXPECT_EQ(b.value("b"), "2");
    EXPECT_NE(a, b);
}

TEST(ConfigTest, ReferrerIsInheritedByChildren)
{
    Config root("map");
    Config layer("image");
    layer.add("url", "a.tif");
    root.add(layer);
    // Set after the tree is built, so the referrer has to reach children that already exist, down
    // to the url two levels below.
    root.setReferrer("/data/maps/demo.earth");
    EXPECT_EQ(root.referrer(), "/data/maps/demo.earth");
    EXPECT_EQ(root.child("image").referrer(), "/data/maps/demo.earth");
    EXPECT_EQ(root.child("image").child("url").referrer(), "/data/maps/demo.earth");

    // A child added later takes the parent's referrer unless it has its own.
    Config own("elevation");
    own.setReferrer("/elsewhere/x.earth");
    root.add(own);
    root.add(Config("model"));
    EXPECT_EQ(root.child("elevation").referrer(), "/elsewhere/x.earth");
    EXPECT_EQ(root.child("model").referrer(), "/data/maps/demo.earth");
}

TEST(ConfigTest, FindSearchesDepthFirst)
{
    Config root("map");
    Config opts("options");
    Config terrain("terrain");
    terrain.add("lod", "3");
    opts.add(terrain);
    root.add(opts);
    ASSERT_NE(root.find("terrain"), nullptr);
    EXPECT_EQ(root.find("terrain")->value("lod"), "3");
    // The search starts with the Config itself and returns a pointer into the tree, not to a copy,
    // hence the comparison with the address of root. The false argument below leaves root out, and
    // nothing beneath it is called map.
    EXPECT_EQ(root.find("map"), &root);
    EXPECT_EQ(root.find("map", false), nullptr);
    EXPECT_EQ(root.find("none"), nullptr);
}

TEST(ConfigTest, TypedValuesWithFallback)
{
    Config conf("c");
    conf.add("i", "42");
    conf.add("d", "2.5");
    conf.add("b", "true");
    conf.add("bad", "abc");
    conf.add("hex", "0xFF");
    conf.add("empty", "");
    EXPECT_EQ(conf.value<int>("i", 0), 42);
    EXPECT_DOUBLE_EQ(conf.value<double>("d", 0.0), 2.5);
    EXPECT_TRUE(conf.value<bool>("b", false));
    // Unreadable text, a missing key and an empty value all give the caller's fallback. The
    // fallbacks 7, 9 and 5 differ from zero, so a silent conversion to 0 would be noticed.
    EXPECT_EQ(conf.value<int>("bad", 7), 7);
    EXPECT_EQ(conf.value<int>("missing", 9), 9);
    // The 0x prefix is understood: 0xFF is 15 * 16 + 15 = 255.
    EXPECT_EQ(conf.value<unsigned>("hex", 0u), 255u);
    EXPECT_EQ(conf.value<int>("empty", 5), 5);
    EXPECT_DOUBLE_EQ(conf.value<double>("i", 0.0), 42.0);
}

TEST(ConfigTest, GetIntoOptionalLeavesItAloneWhenUnreadable)
{
    Config conf("c");
    conf.add("n", "12");
    conf.add("bad", "1x");
    // The constructor argument is a default, not a set value: get() returns it while isSet() stays
    // false.
    optional<int> n(3), bad(4), missing(5);
    EXPECT_TRUE(conf.get("n", n));
    EXPECT_TRUE(n.isSet());
    EXPECT_EQ(n.get(), 12);
    // The text 1x begins with a digit, but the whole of it has to be readable, so it is not taken
    // as 1. The optional keeps its default 4 and stays unset.
    EXPECT_FALSE(conf.get("bad", bad));
    EXPECT_FALSE(bad.isSet());
    EXPECT_EQ(bad.get(), 4);
    EXPECT_FALSE(conf.getIfSet("missing", missing));
    EXPECT_FALSE(missing.isSet());

    std::string s;
    EXPECT_TRUE(conf.get("n", s));
    EXPECT_EQ(s, "12");
}

TEST(ConfigTest, EnumerationReadsAndWrites)
{
    enum Mode
    {
        MODE_A,
        MODE_B
    };
    Config conf("c");
    conf.add("mode", "Absolute");
    optional<Mode> mode(MODE_A);
    // This form compares the child's text with one name and assigns the given enumerator only on a
    // match, so reading an enumeration takes one call per name. Absolute is not relative, so mode
    // stays unset here.
    conf.get("mode", "relative", mode, MODE_A);
    EXPECT_FALSE(mode.isSet());
    conf.get("mode", "absolute", mode, MODE_B); // case-insensitive
    EXPECT_TRUE(mode.isSetTo(MODE_B));

    Config out("c");
    // Writing mirrors reading: a name is written only if the optional is set to its enumerator.
    // mode holds MODE_B, so the first call adds nothing and the pair leaves one child.
    out.addIfSet("mode", "relative", mode, MODE_A);
    out.addIfSet("mode", "absolute", mode, MODE_B);
    EXPECT_EQ(out.children().size(), 1u);
    EXPECT_EQ(out.value("mode"), "absolute");
}

TEST(ConfigTest, OptionalWritesOnlyWhenSet)
{
    optional<double> unset(1.0), set(1.0);
    set = 0.1;
    Config conf("c");
    conf.addIfSet("unset", unset);
    conf.addIfSet("set", set);
    EXPECT_FALSE(conf.hasChild("unset"));
    EXPECT_EQ(conf.value("set"), "0.1");

    conf.add("k", "old");
    conf.updateIfSet("k", unset); // unset: leaves the old value
    EXPECT_EQ(conf.value("k"), "old");
    conf.set("k", unset); // set(): an unset optional removes the key
    EXPECT_FALSE(conf.hasChild("k"));
    conf.set("k", set);
    EXPECT_EQ(conf.value("k"), "0.1");
}

TEST(ConfigTest, NumbersAreWrittenInTheirShortestExactForm)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // 123.456789012345 has 15 significant digits and would be cut to 123.457 by the usual six of a
    // stream. Negative zero loses its sign in the text but still compares equal when read back.
    const std::vector<Case> cases = {
        {0.1, "0.1"}, {100000.0, "100000"},   {-2.5, "-2.5"},  {0.0, "0"},
        {-0.0, "0"},  {6378137.0, "6378137"}, {1e-9, "1e-09"}, {123.456789012345, "123.456789012345"}};
    for (const Case& c : cases) {
        Config conf("c");
        conf.set("v", c.value);
        EXPECT_EQ(conf.value("v"), c.text);
        // Compared exactly, since the text has to give back the same double and not just a near
        // one. 99.0 is no value of the table, so a failed read cannot pass.
        EXPECT_EQ(conf.value<double>("v", 99.0), c.value);
    }
    Config conf("c");
    conf.set("b", true);
    conf.set("i", 7);
    EXPECT_EQ(conf.value("b"), "true");
    EXPECT_EQ(conf.value("i"), "7");
}

TEST(ConfigTest, ObjectChildrenThroughGetConfig)
{
    // An object that can be read from a block by its constructor and written to one by
    // getConfig(). It names its own block extent, whatever key the caller stores it under.
    struct Extent
    {
        Extent() = default;
        explicit Extent(const Config& conf) : xmin(conf.value<double>("xmin", 0.0)) {}
        Config getConfig() const
        {
            Config c("extent");
            c.set("xmin", xmin);
            return c;
        }
        double xmin = 0.0;
    };
    optional<Extent> ext;
    Config conf("query");
    conf.addObjIfSet("extent", ext);
    EXPECT_FALSE(conf.hasChild("extent"));
    // mutable_value() also marks the optional as set. Without that the next call would add
    // nothing, as the first one did.
    ext.mutable_value().xmin = -10.5;
    // The caller's key replaces the object's own, so the block is found as box and not as extent.
    conf.addObjIfSet("box", ext);
    EXPECT_EQ(conf.child("box").value("xmin"), "-10.5");

    optional<Extent> back;
    EXPECT_TRUE(conf.getObjIfSet("box", back));
    EXPECT_DOUBLE_EQ(back->xmin, -10.5);

    // The plain typed forms treat such objects as blocks too.
    Config viaSet("query");
    viaSet.set("extent", ext);
    EXPECT_EQ(viaSet.child("extent").value("xmin"), "-10.5");
    optional<Extent> viaGet;
    EXPECT_TRUE(viaSet.get("extent", viaGet));
    EXPECT_DOUBLE_EQ(viaGet->xmin, -10.5);
    // A failed read leaves viaGet as it was; its -10.5 is written again below.
    EXPECT_FALSE(viaSet.get("missing", viaGet));
    Config viaAdd("query");
    viaAdd.add("extent", viaGet.get());
    viaAdd.update("extent", viaGet.get());
    EXPECT_EQ(viaAdd.children().size(), 1u);
    EXPECT_EQ(viaAdd.child("extent").value("xmin"), "-10.5");
}

TEST(ConfigTest, MergeReplacesTheKeysOfTheOther)
{
    Config a("opts");
    a.add("x", "1");
    a.add("y", "2");
    a.add("y", "3");
    Config b("opts");
    b.add("y", "9");
    b.add("z", "8");
    // Both y children of a, 2 and 3, give way to the single y of b. x is unknown to b and stays,
    // and z is appended.
    a.merge(b);
    EXPECT_EQ(keysOf(a), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(a.children("y").size(), 1u);
    EXPECT_EQ(a.value("y"), "9");
}

TEST(ConfigTest, JsonIsDeterministicAndReadsBack)
{
    Config conf("image");
    conf.add("url", "a \"quoted\" \\ path");
    conf.add("name", "x");
    Config cache("cache");
    cache.add("path", "c");
    conf.add(cache);
    conf.add("color", "1");
    conf.add("color", "2");

    const std::string json = conf.toJSON(false);
    // After $key the members come in alphabetical order, not in the order they were added. A key
    // that occurs once becomes a plain member, while the repeated color goes into an array under
    // color_$set, because an object cannot reliably hold the same name twice.
    EXPECT_EQ(json, "{\"$key\":\"image\",\"cache\":{\"$key\":\"cache\",\"path\":\"c\"},\"color_$set\":[{\"color\":"
                    "\"1\"},{\"color\":\"2\"}],\"name\":\"x\",\"url\":\"a \\\"quoted\\\" \\\\ path\"}");
    EXPECT_EQ(json, Config(conf).toJSON(false));
    EXPECT_EQ(conf.toJSON(true).find('\n') != std::string::npos, true);

    Config back;
    // The checks go key by key, since the sorted text no longer holds the order in which the
    // children were added.
    ASSERT_TRUE(back.fromJSON(conf.toJSON(true)));
    EXPECT_EQ(back.key(), "image");
    EXPECT_EQ(back.value("url"), "a \"quoted\" \\ path");
    EXPECT_EQ(back.child("cache").value("path"), "c");
    EXPECT_EQ(back.children("color").size(), 2u);
}

TEST(ConfigTest, MalformedJsonLeavesTheConfigAlone)
{
    // In the case with trailing text a complete object has been read before the error appears, so
    // nothing may be taken over into the Config until the end of the text is checked.
    for (const char* bad : {"", "{", "{\"a\":}", "[1,2]", "{\"a\":\"b\"} trailing", "{\"a\":\"\\q\"}"}) {
        Config conf("keep", "me");
        EXPECT_FALSE(conf.fromJSON(bad)) << bad;
        EXPECT_EQ(conf.key(), "keep");
        EXPECT_EQ(conf.value(), "me");
    }
}

TEST(ConfigOptionsTest, KeepsKeysItDoesNotUnderstand)
{
    Config conf("image");
    conf.add("name", "world");
    conf.add("unknown_key", "kept");
    conf.add("driver", "gdal");
    // Braces are needed: with round brackets this would declare a function with a parameter named
    // conf.
    osgEarth::DriverConfigOptions opts{ConfigOptions(conf)};
    EXPECT_EQ(opts.getDriver(), "gdal");
    EXPECT_EQ(opts.getName(), "world");
    opts.setName("renamed");
    Config out = opts.getConfig();
    // The changed name keeps its place in the document order, whereas Config::update() would have
    // moved it to the end.
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"name", "unknown_key", "driver"}));
    EXPECT_EQ(out.value("name"), "renamed");
    EXPECT_EQ(out.value("unknown_key"), "kept");
    // Options without a driver write no driver key at all, not an empty one.
    EXPECT_FALSE(ConfigOptions().getConfig().hasChild("driver"));
}
