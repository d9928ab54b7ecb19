// Expressions with very many variables are read, set and evaluated without a
// search per name.
#include <osgEarthSymbology/Expression>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace osgEarth::Symbology;

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

TEST(ExpressionTest, FiftyThousandVariablesAreHandledAtOnce)
{
    const int n = 50000;
    std::string sum, text;
    for (int i = 0; i < n; ++i) {
        sum += (i ? "+[v" : "[v") + std::to_string(i) + "]";
        text += "[v" + std::to_string(i) + "]";
    }
    sum += "+[v0]"; // a name used twice is one variable

    const auto t0 = std::chrono::steady_clock::now();
    NumericExpression numeric(sum);
    ASSERT_EQ(numeric.variables().size(), size_t(n));
    for (int i = 0; i < n; ++i)
        numeric.set("v" + std::to_string(i), 1.0);
    EXPECT_DOUBLE_EQ(numeric.eval(), n + 1.0);

    StringExpression string(text);
    ASSERT_EQ(string.variables().size(), size_t(n));
    for (int i = 0; i < n; ++i)
        string.set("v" + std::to_string(i), "x");
    EXPECT_EQ(string.eval(), std::string(n, 'x'));
    EXPECT_LT(secondsSince(t0), 3.0);

    // Names that are not variables change nothing.
    string.set("nothing", "y");
    numeric.set("nothing", 5.0);
    EXPECT_EQ(string.eval().size(), size_t(n));
    EXPECT_DOUBLE_EQ(numeric.eval(), n + 1.0);
}
