/*
 * Supplies the grid zone lines and labels of a UTM graticule. The lines are drawn by generated
 * shader code, while the labels are computed on the CPU around the viewed point. Both apply the
 * same Norway and Svalbard exceptions, so a change to a boundary must be made in both.
 */
#include <osgEarthUtil/UTMGraticule>

#include "GraticuleStyles.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace osgEarth {
namespace Util {

namespace {

const char* const s_bands = "CDEFGHJKLMNPQRSTUVWX";

} // namespace

// The zone boundaries with the exceptions of Norway (32V from 3 to 12 E) and
// Svalbard (31X, 33X, 35X, 37X), and the latitude bands.
std::string UTMGraticule::coverageSource(const std::string& p) const
{
    // The prefix p keeps the function names apart in a shared shader; the _line and _lines helpers
    // it calls must be defined under the same prefix. The last band runs from 72 to 84, so above
    // 76 the nearest parallel is 84 and no line appears at 80. The half degree of margin lets the
    // outermost lines show on their outer side too.
    std::ostringstream src;
    src << "float " << p << "_coverage(vec2 ll, float hw)\n{\n"
        << "    float lon = ll.x, lat = ll.y;\n"
        << "    if (lat < -80.0 - 0.5 || lat > 84.0 + 0.5) return 0.0;\n"
        << "    float c = lat < 76.0 ? " << p << "_lines(lat, 8.0, -80.0, hw) : " << p << "_line(lat, 84.0, hw);\n"
        << "    if (lat < -80.0 || lat > 84.0) return c;\n"
        << "    float m;\n"
        << "    if (lat >= 56.0 && lat < 64.0 && lon >= 0.0 && lon < 12.0)\n"
        << "        m = max(" << p << "_line(lon, 0.0, hw), max(" << p << "_line(lon, 3.0, hw), " << p
        << "_line(lon, 12.0, hw)));\n"
        << "    else if (lat >= 72.0 && lon >= 0.0 && lon < 42.0)\n"
        << "        m = max(max(" << p << "_line(lon, 0.0, hw), " << p << "_line(lon, 9.0, hw)), max(" << p
        << "_line(lon, 21.0, hw), max(" << p << "_line(lon, 33.0, hw), " << p << "_line(lon, 42.0, hw))));\n"
        << "    else\n"
        << "        m = " << p << "_lines(lon, 6.0, -180.0, hw);\n"
        << "    return max(c, m);\n"
        << "}\n";
    return src.str();
}

GraticuleLayer::Look UTMGraticule::getLook() const
{
    const UTMGraticuleOptions& o = options();
    Look look = graticule::lookOf(o.gzdStyle(), {osg::Vec4f(1, 1, 1, 1), 2.0f, osg::Vec4f(1, 1, 1, 1), 16.0f, 80.0f});
    // A text scale of zero or below is ignored and counts as 1.
    look.labelSize *= o.textScale().get() > 0.0f ? o.textScale().get() : 1.0f;
    return look;
}

std::vector<GraticuleLayer::Label> UTMGraticule::createLabels(double lon, double lat, double range) const
{
    std::vector<Label> out;
    if (range > 4.0e6)
        return out;
    // The zones and bands around the point: within about the seen extent.
    const double extentDeg = std::max(8.0, 2.0 * range / 111000.0);
    // Bands beyond the extent are skipped. A range of 1110000 gives 2 * 1110000 / 111000 = 20
    // degrees to each side, and the extent is never below 8.
    for (int b = 0; b < 20; ++b) {
        const double south = -80.0 + 8.0 * b;
        const double north = b == 19 ? 84.0 : south + 8.0;
        if (north < lat - extentDeg || south > lat + extentDeg)
            continue;
        // The cells of the band as (zone, west, east).
        struct Cell
        {
            int zone;
            double west, east;
        };
        std::vector<Cell> cells;
        for (int z = 1; z <= 60; ++z)
            cells.push_back({z, -180.0 + 6.0 * (z - 1), -180.0 + 6.0 * z});
        // Zone z sits at index z - 1, so index 30 is zone 31. In band V it shrinks to 3 degrees
        // and zone 32 grows to 9.
        if (s_bands[b] == 'V') {
            cells[30] = {31, 0.0, 3.0};
            cells[31] = {32, 3.0, 12.0};
        } else if (s_bands[b] == 'X') {
            // Seven cells, zones 31 to 37, make way for four wider ones, leaving 57. Indexes no
            // longer match zone numbers after this.
            cells.erase(cells.begin() + 30, cells.begin() + 37);
            const Cell svalbard[] = {{31, 0.0, 9.0}, {33, 9.0, 21.0}, {35, 21.0, 33.0}, {37, 33.0, 42.0}};
            cells.insert(cells.begin() + 30, std::begin(svalbard), std::end(svalbard));
        }
        for (const Cell& c : cells) {
            const double mid = (c.west + c.east) / 2.0;
            double d = std::fabs(mid - lon);
            // Takes the shorter way round the globe: 177 and -177 differ by 354, which becomes 6.
            d = std::min(d, 360.0 - d);
            // Meridians converge towards the poles, so the same distance spans more degrees: twice
            // as many at latitude 60. The floor of 0.2 caps the widening at five times.
            if (d > extentDeg / std::max(0.2, std::cos(osg::DegreesToRadians(std::clamp(lat, -80.0, 80.0)))))
                continue;
            out.push_back({mid, (south + north) / 2.0, std::to_string(c.zone) + s_bands[b]});
        }
    }
    return out;
}

} // namespace Util
} // namespace osgEarth
