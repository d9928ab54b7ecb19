/*
 * Checks how CssUtils::readConfig turns CSS text into a set of Config rules, one per block, with
 * one child per declaration. The tests fill a fresh ConfigSet each time and flatten a rule through
 * declarationsOf, so keys, values and order are compared together. Named blocks, a bare
 * declaration list, rejected text and empty text are covered.
 */
#include <osgEarthSymbology/CssUtils>

#include <gtest/gtest.h>

using osgEarth::Config;
using osgEarth::ConfigSet;
using osgEarth::Symbology::CssUtils;

namespace {

std::vector<std::string> declarationsOf(const Config& rule)
{
    // A declaration without a value still gives an entry that ends in "=", such as
    // "render-lighting=".
    std::vector<std::string> out;
    for (const Config& c : rule.children())
        out.push_back(c.key() + "=" + c.value());
    return out;
}

} // namespace

TEST(CssUtilsTest, RulesAndDeclarationsInOrder)
{
    ConfigSet rules;
    ASSERT_TRUE(CssUtils::readConfig("default { fill: #ff0000; stroke:#00ff00 }\n"
                                     "/* roads */ roads{stroke-width: 3px;}",
                                     "/data/a.earth", rules));
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules.front().key(), "default");
    EXPECT_EQ(declarationsOf(rules.front()), (std::vector<std::string>{"fill=#ff0000", "stroke=#00ff00"}));
    EXPECT_EQ(rules.back().key(), "roads");
    EXPECT_EQ(declarationsOf(rules.back()), (std::vector<std::string>{"stroke-width=3px"}));
    // The referrer passed to readConfig is handed on to the rules it makes.
    EXPECT_EQ(rules.back().referrer(), "/data/a.earth");
}

TEST(CssUtilsTest, FlatListIsOneDefaultRule)
{
    ConfigSet rules;
    // Quotes shield the ":" and ";" in 'C:/a;b.png' and are stripped from the value. ":orphan" has
    // no key and is dropped.
    ASSERT_TRUE(CssUtils::readConfig("model:\"/model/trees1.osgb.45.scale\";model-scale: auto;icon:'C:/a;b.png';"
                                     "render-lighting;:orphan;",
                                     "", rules));
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules.front().key(), "default");
    EXPECT_EQ(declarationsOf(rules.front()),
              (std::vector<std::string>{"model=/model/trees1.osgb.45.scale", "model-scale=auto", "icon=C:/a;b.png",
                                        "render-lighting="}));
}

TEST(CssUtilsTest, MalformedTextGivesNoRules)
{
    for (const char* bad : {"a{b:c;", "a{b{c:d}}", "}", "a{b:\"c}", "/* open", "{fill:red}"}) {
        ConfigSet rules;
        EXPECT_FALSE(CssUtils::readConfig(bad, "", rules)) << bad;
        EXPECT_TRUE(rules.empty()) << bad;
    }
    ConfigSet empty;
    // Blank text succeeds with no rules, so only the return value tells it from malformed text.
    EXPECT_TRUE(CssUtils::readConfig("  ", "", empty));
    EXPECT_TRUE(empty.empty());
    ConfigSet emptyRule;
    EXPECT_TRUE(CssUtils::readConfig("default{}", "", emptyRule));
    ASSERT_EQ(emptyRule.size(), 1u);
    EXPECT_TRUE(emptyRule.front().children().empty());
}
