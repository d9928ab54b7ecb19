// The feature filter "change_attribute", alone and from a layer's "filters"
// block as feature layers build their chains.
#include "ChangeAttributeFilter.h"

#include <gtest/gtest.h>
#include <osgEarthFeatures/Feature>
#include <osgEarthFeatures/Filter>
#include <osgEarthSymbology/Geometry>

using osgEarth::Config;
using namespace osgEarth::Features;

namespace {

// Builds a filter element from key and value pairs in the given order. The element's own key can
// be replaced, which one case uses to hand the filter a foreign element.
Config element(std::initializer_list<std::pair<const char*, const char*>> keys, const char* key = "change_attribute")
{
    Config out(key);
    for (const auto& k : keys) {
        out.add(k.first, k.second);
    }
    return out;
}

// The features start with "type" set to "old", so a filter that does nothing can be told from one
// that sets an empty text.
FeatureList features(int n)
{
    FeatureList out;
    for (int i = 0; i < n; ++i) {
        out.push_back(new Feature(new osgEarth::Symbology::PointSet, nullptr));
        out.back()->set("type", "old");
    }
    return out;
}

TEST(ChangeAttributeFilter, SetsTheAttributeOnlyWithKeyAndValue)
{
    // The last field is the number of keys getConfig() writes back, which shows what the filter
    // took in when it was built.
    struct Case
    {
        const char* name;
        Config element;
        const char* expected;
        int children;
    };
    // An empty value counts as not set: {"type", ""} writes back one key and leaves "old"
    // standing. A foreign element is ignored as a whole, so its two valid keys give zero children.
    const std::vector<Case> cases{
        {"both", element({{"key", "type"}, {"value", "road"}}), "road", 2},
        {"no value", element({{"key", "type"}}), "old", 1},
        {"empty value", element({{"key", "type"}, {"value", ""}}), "old", 1},
        {"no key", element({{"value", "road"}}), "old", 1},
        {"another element", element({{"key", "type"}, {"value", "road"}}, "resample"), "old", 0},
    };
    for (const Case& c : cases) {
        osg::ref_ptr<ChangeAttributeFilter> filter = new ChangeAttributeFilter(c.element);
        FeatureList list = features(2);
        FilterContext context;
        // The filter changes the features in place and must not drop any from the list.
        filter->push(list, context);
        ASSERT_EQ(list.size(), 2u) << c.name;
        for (const auto& f : list) {
            EXPECT_EQ(f->getString("type"), c.expected) << c.name;
        }
        const Config written = filter->getConfig();
        // The written key does not depend on the one read: the "resample" case also comes back as
        // "change_attribute".
        EXPECT_EQ(written.key(), "change_attribute") << c.name;
        EXPECT_EQ(int(written.children().size()), c.children) << c.name;
    }
}

TEST(ChangeAttributeFilter, IsRegisteredAndRunsFromALayersFiltersBlock)
{
    osg::ref_ptr<FeatureFilter> made =
        FeatureFilterRegistry::instance()->create(element({{"key", "kind"}, {"value", "x"}}));
    // The cast gives null both for a filter of another class and for no filter at all, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<ChangeAttributeFilter*>(made.get()), nullptr);

    Config filters("filters");
    filters.add(element({{"key", "kind"}, {"value", "bridge"}}));
    std::vector<std::string> unknown;
    osg::ref_ptr<FeatureFilterChain> chain = FeatureFilterChain::create(filters, nullptr, &unknown);
    ASSERT_TRUE(chain.valid());
    EXPECT_TRUE(unknown.empty());
    ASSERT_EQ(chain->size(), 1u);
    FeatureList list = features(3);
    FilterContext context;
    chain->push(list, context);
    // The features have no "kind" before the chain runs, so this shows that the filter adds a
    // missing attribute as well as overwriting an existing one.
    for (const auto& f : list) {
        EXPECT_EQ(f->getString("kind"), "bridge");
    }
}

} // namespace
