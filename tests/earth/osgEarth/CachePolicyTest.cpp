// The cache policy of terrain layers: read from and written back to the
// layer's "cache_policy" block, and the layer options made from a name and a
// driver's options.
#include <osgEarth/CachePolicy>
#include <osgEarth/ElevationLayer>
#include <osgEarth/ImageLayer>
#include <osgEarthDrivers/gdal/GDALOptions>
#include <osgEarthDrivers/tms/TMSOptions>

#include <gtest/gtest.h>

using namespace osgEarth;

// Each text must give its usage, and the policy must survive being written to a Config and read
// again. The upper-case row shows that the case of the word does not matter.
TEST(CachePolicy, UsageTextsRoundTrip)
{
    const struct
    {
        const char* text;
        CachePolicy::Usage usage;
        bool disabled;
    } cases[] = {
        {"read_write", CachePolicy::USAGE_READ_WRITE, false}, {"read_only", CachePolicy::USAGE_READ_ONLY, false},
        {"cache_only", CachePolicy::USAGE_CACHE_ONLY, false}, {"no_cache", CachePolicy::USAGE_NO_CACHE, true},
        {"NO_CACHE", CachePolicy::USAGE_NO_CACHE, true},
    };
    for (const auto& c : cases) {
        Config conf("cache_policy");
        conf.add("usage", c.text);
        const CachePolicy policy(conf);
        EXPECT_TRUE(policy.usage().isSetTo(c.usage)) << c.text;
        EXPECT_EQ(policy.isCacheDisabled(), c.disabled) << c.text;
        EXPECT_EQ(CachePolicy(policy.getConfig()), policy) << c.text;
    }
    Config unknown("cache_policy");
    // An unknown word leaves the usage unset instead of choosing one, so callers can still tell
    // that nothing valid was given.
    unknown.add("usage", "sometimes");
    EXPECT_FALSE(CachePolicy(unknown).usage().isSet());
    EXPECT_TRUE(CachePolicy::NO_CACHE.isCacheDisabled());
    EXPECT_TRUE(CachePolicy::DEFAULT.isCacheEnabled());
    // A default policy has nothing set and so writes no children.
    EXPECT_TRUE(CachePolicy::DEFAULT.getConfig().children().empty());
}

TEST(CachePolicy, AgeAndTimeAreKept)
{
    Config conf("cache_policy");
    conf.add("usage", "read_only");
    // The largest signed 32-bit value has to come back exactly, both as a number and as text.
    conf.add("max_age", "2147483647");
    conf.add("min_time", "0");
    const CachePolicy policy(conf);
    EXPECT_EQ(policy.maxAge().get(), 2147483647LL);
    // isSetTo also requires the option to be set, which tells an explicit 0 from a missing
    // min_time.
    EXPECT_TRUE(policy.minTime().isSetTo(0));
    EXPECT_EQ(policy.getConfig().value("max_age"), "2147483647");

    // Works on a copy, as NO_CACHE is a shared constant. Values set in the argument win: no_cache
    // gives way to read_only, and max_age is taken over.
    CachePolicy merged = CachePolicy::NO_CACHE;
    merged.mergeAndOverride(policy);
    EXPECT_TRUE(merged.usage().isSetTo(CachePolicy::USAGE_READ_ONLY));
    EXPECT_EQ(merged.maxAge().get(), 2147483647LL);
}

TEST(CachePolicy, TerrainLayerOptionsReadAndWriteTheBlock)
{
    Config layer("image");
    layer.add("name", "base");
    layer.add("driver", "gdal");
    Config block("cache_policy");
    block.add("usage", "read_only");
    // A key that CachePolicy does not know, used to see whether the block passes through whole or
    // is rebuilt from the parsed policy.
    block.add("my_key", "kept");
    layer.add(block);
    layer.add("url", "world.tif");

    // The braces matter: with parentheses this line would declare a function.
    ImageLayerOptions options{ConfigOptions(layer)};
    ASSERT_TRUE(options.cachePolicy().isSet());
    EXPECT_TRUE(options.cachePolicy()->usage().isSetTo(CachePolicy::USAGE_READ_ONLY));
    // Untouched, the block keeps its own keys.
    EXPECT_EQ(options.getConfig().child("cache_policy").value("my_key"), "kept");

    // Assigning a policy replaces what was read. The written block must then hold the new usage
    // and still occur once, not be appended beside the old one, and keys outside it such as url
    // stay.
    options.cachePolicy() = CachePolicy::NO_CACHE;
    const Config written = options.getConfig();
    EXPECT_EQ(written.child("cache_policy").value("usage"), "no_cache");
    EXPECT_EQ(written.children("cache_policy").size(), 1u);
    EXPECT_EQ(written.value("url"), "world.tif");
    EXPECT_TRUE(ImageLayerOptions{ConfigOptions(written)}.cachePolicy()->isCacheDisabled());
}

// The name, the driver and the driver's own url end up side by side in a single Config, whose key
// comes from the layer type: "image" or "elevation".
TEST(CachePolicy, LayerOptionsFromANameAndDriverOptions)
{
    Drivers::TMSOptions tms;
    tms.url() = URI("/data/tiles/base/tms.xml");
    ImageLayerOptions image("base", tms);
    // Set after construction, so the block has to be added to what the driver options already
    // supplied.
    image.cachePolicy() = CachePolicy::NO_CACHE;
    const Config ic = image.getConfig();
    EXPECT_EQ(ic.key(), "image");
    EXPECT_EQ(ic.value("name"), "base");
    EXPECT_EQ(ic.value("driver"), "tms");
    EXPECT_EQ(ic.value("url"), "/data/tiles/base/tms.xml");
    EXPECT_EQ(ic.child("cache_policy").value("usage"), "no_cache");
    EXPECT_EQ(image.driver().getDriver(), "tms");

    // The same path for elevation with another driver, here without a cache policy.
    Drivers::GDALOptions gdal;
    gdal.url() = URI("dem.tif");
    ElevationLayerOptions elevation("heights", gdal);
    const Config ec = elevation.getConfig();
    EXPECT_EQ(ec.key(), "elevation");
    EXPECT_EQ(ec.value("name"), "heights");
    EXPECT_EQ(ec.value("driver"), "gdal");
    EXPECT_EQ(ec.value("url"), "dem.tif");
}
