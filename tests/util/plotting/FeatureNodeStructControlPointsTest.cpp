// Heights of a long outline taken from many control points: the matching is
// done by sorting, not by comparing every pair, and keeps its results.
#include "FeatureNodeStruct.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

TEST(FeatureNodeStructControlPoints, AHundredThousandPointsMatchAtOnce)
{
    const int n = 100000;
    std::vector<ZRPoint> outline;
    std::vector<osg::Vec3d> control;
    for (int i = 0; i < n; ++i) {
        outline.emplace_back(100.0 + i * 1e-4, 30.0 + (i % 7) * 1e-3);
        // Every third outline point is a control point, listed backwards;
        // the rest lie on one vertical line that matches nothing.
        if (i % 3 == 0)
            control.emplace_back(outline.back().x, outline.back().y, i);
        control.emplace_back(50.0, i * 1e-3, -1.0);
    }
    std::reverse(control.begin(), control.end());
    control.emplace_back(std::numeric_limits<double>::quiet_NaN(), 30.0, 5.0);

    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<osg::Vec3d> result = FeatureNodeStruct::getVec3dVector(outline, control);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
    ASSERT_EQ(result.size(), outline.size());
    // Anchors keep their height; the points between are interpolated by index.
    for (int i = 0; i + 3 < n; ++i)
        EXPECT_NEAR(result[i].z(), double(i), 1e-6) << i;

    // Of equal control points the first listed counts; -0 is 0.
    const std::vector<osg::Vec3d> first =
        FeatureNodeStruct::getVec3dVector({{0, 0}, {2, 2}}, {{2, 2, 5}, {-0.0, 0, 1}, {0, 0, 3}, {2, 2, 7}});
    EXPECT_EQ(first[0].z(), 1.0);
    EXPECT_EQ(first[1].z(), 5.0);

    // A hundred thousand distinct tiny coordinates near 0, 0 match as fast.
    std::vector<ZRPoint> tiny;
    std::vector<osg::Vec3d> tinyControl;
    for (int i = 0; i < n; ++i) {
        tiny.emplace_back(i * 1e-300, (n - i) * 1e-300);
        tinyControl.emplace_back(i * 1e-300 + 5e-301, (n - i) * 1e-300, 1.0);
    }
    const auto t1 = std::chrono::steady_clock::now();
    FeatureNodeStruct::getVec3dVector(tiny, tinyControl);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count(), 2.0);
}
