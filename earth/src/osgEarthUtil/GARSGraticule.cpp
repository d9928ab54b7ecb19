/*
 * Supplies the GARS grid to the graticule layer: a shader function that draws cell lines at three
 * spacings, and text labels that name the half-degree cells around the eye.
 */
#include <osgEarthUtil/GARSGraticule>

#include "GraticuleStyles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace osgEarth {
namespace Util {

namespace {

// The letters of the latitude bands (no I, no O).
const char* const s_letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";

} // namespace

// Example: longitude -77, latitude 38.9 gives x = 206 and y = 257, so the name is 207 followed by
// letters 257 / 24 = 10 (L) and 257 % 24 = 17 (T): "207LT".
std::string GARSGraticule::cellName(double lon, double lat)
{
    // The clamp puts longitude 180 and latitude 90 into the last cell and keeps the letter indexes
    // within the table.
    const int x = std::clamp(static_cast<int>(std::floor((lon + 180.0) * 2.0)), 0, 719);
    const int y = std::clamp(static_cast<int>(std::floor((lat + 90.0) * 2.0)), 0, 359);
    char buf[8];
    std::snprintf(buf, sizeof(buf), "%03d%c%c", x + 1, s_letters[y / 24], s_letters[y % 24]);
    return buf;
}

// Cells of 30 minutes, quadrants of 15 and keypads of 5.
std::string GARSGraticule::coverageSource(const std::string& p) const
{
    std::ostringstream src;
    // The tests run from coarse to fine and the last that passes wins. With a target of 80 pixels,
    // 320 pixels per degree selects 15 minutes and 960 selects 5.
    src << "float " << p << "_coverage(vec2 ll, float hw)\n{\n"
        << "    float pxPerDeg = 1.0 / max(fwidth(ll.y), 1e-9);\n"
        << "    float r = 0.5;\n"
        << "    if (0.25 * pxPerDeg >= " << p << "_target) r = 0.25;\n"
        << "    if ((1.0 / 12.0) * pxPerDeg >= " << p << "_target) r = 1.0 / 12.0;\n"
        << "    return max(" << p << "_lines(ll.x, r, 0.0, hw), " << p << "_lines(ll.y, r, 0.0, hw)) * " << p
        << "_fade(r * pxPerDeg);\n"
        << "}\n";
    return src.str();
}

GraticuleLayer::Look GARSGraticule::getLook() const
{
    return graticule::lookOf(options().style(),
                             {osg::Vec4f(1.0f, 0.6f, 0.2f, 1.0f), 1.5f, osg::Vec4f(1, 1, 1, 1), 14.0f, 80.0f});
}

std::vector<GraticuleLayer::Label> GARSGraticule::createLabels(double lon, double lat, double range) const
{
    std::vector<Label> out;
    if (range > 150000.0)
        return out;
    // Three cells to each side of the eye's own cell, so at most 7 by 7 labels.
    const int n = 3;
    const double x0 = std::floor(lon * 2.0) / 2.0, y0 = std::floor(lat * 2.0) / 2.0;
    for (int j = -n; j <= n; ++j) {
        const double y = y0 + 0.5 * j;
        if (y < -90.0 || y >= 90.0)
            continue;
        for (int i = -n; i <= n; ++i) {
            double x = x0 + 0.5 * i;
            // Wraps across the antimeridian: 180 becomes -180, the cell numbered 001.
            if (x >= 180.0)
                x -= 360.0;
            if (x < -180.0)
                x += 360.0;
            // Naming the cell from its centre keeps rounding at an edge from picking its
            // neighbour.
            out.push_back({x + 0.25, y + 0.25, cellName(x + 0.25, y + 0.25)});
        }
    }
    return out;
}

} // namespace Util
} // namespace osgEarth
