#pragma once
// Helpers shared by the plotting geometry tests.
#include "ZRPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using Points = std::vector<ZRPoint>;

inline std::ostream& operator<<(std::ostream& os, const ZRPoint& p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}

inline bool finitePoints(const Points& points)
{
    for (const ZRPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            return false;
        }
    }
    return true;
}

// The trailing pair of actual lies within tol of expected.
inline ::testing::AssertionResult near(const ZRPoint& actual, const ZRPoint& expected, double tol)
{
    if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not within " << tol << " of " << expected;
}

// Same length and every point within tol.
inline ::testing::AssertionResult nearAll(const Points& actual, const Points& expected, double tol)
{
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << actual.size() << " points, expected " << expected.size();
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        ::testing::AssertionResult r = near(actual[i], expected[i], tol);
        if (!r) {
            return r << " at index " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

// A point of a list, counted from the end when index is negative.
inline ZRPoint pointAt(const Points& points, int index)
{
    return index >= 0 ? points.at(static_cast<size_t>(index)) : points.at(points.size() + index);
}

// Mirror image in the vertical line x = axis.
inline ZRPoint mirrored(const ZRPoint& p, double axis)
{
    return ZRPoint(2 * axis - p.x, p.y);
}

inline Points mirrored(const Points& points, double axis)
{
    Points out;
    for (const ZRPoint& p : points) {
        out.push_back(mirrored(p, axis));
    }
    return out;
}

inline Points reversed(const Points& points)
{
    return Points(points.rbegin(), points.rend());
}

// Drops every point within tol of the point kept before it.
inline Points withoutRepeats(const Points& points, double tol)
{
    Points out;
    for (const ZRPoint& p : points) {
        if (out.empty() || !near(p, out.back(), tol)) {
            out.push_back(p);
        }
    }
    return out;
}
