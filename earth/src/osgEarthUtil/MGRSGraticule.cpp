/*
 * Draws the MGRS grid in two halves that must agree. The shader text from coverageSource()
 * projects each fragment to UTM and draws zone, band and square lines, while createLabels()
 * projects the viewed point on the CPU and names the 100 km squares around it through
 * squareName(). Both divide longitude into the same 6-degree zones and stop at latitudes -80 and
 * 84.
 */
#include <osgEarthUtil/MGRSGraticule>

#include "GraticuleStyles.h"

#include <osgEarth/SpatialReference>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace osgEarth {
namespace Util {

// Easting and northing of the fragment in its UTM zone (transverse Mercator
// on WGS84), and the lines of the finest square size far enough apart.
std::string MGRSGraticule::coverageSource(const std::string& p) const
{
    std::ostringstream src;
    // The usual false easting of 500000 m and the southern false northing of 10000000 m are left
    // out: both are multiples of all four square sizes, so the lines fall in the same places.
    // Sizes are tried from coarse to fine and the last that fits wins. At 0.01 pixels per metre
    // and a target of 80, 10 km squares span 100 pixels and fit, 1 km squares span 10 and do not.
    // Band lines end below latitude 76 because the last band runs on from 72 to 84.
    src << "float " << p << "_coverage(vec2 ll, float hw)\n{\n"
        << "    float lon = ll.x, lat = ll.y;\n"
        << "    if (lat < -80.0 || lat > 84.0) return 0.0;\n"
        << "    float zone = min(floor((lon + 180.0) / 6.0), 59.0);\n"
        << "    float phi = radians(lat);\n"
        << "    float lam = radians(lon - (-177.0 + 6.0 * zone));\n"
        << "    float a = 6378137.0, e2 = 0.00669438, ep2 = 0.0067395, k0 = 0.9996;\n"
        << "    float s = sin(phi), c = cos(phi), t = s / max(c, 1e-6);\n"
        << "    float N = a / sqrt(1.0 - e2 * s * s);\n"
        << "    float T = t * t, C = ep2 * c * c, A = c * lam;\n"
        << "    float A2 = A * A, A3 = A2 * A, A4 = A2 * A2, A5 = A4 * A, A6 = A4 * A2;\n"
        << "    float M = a * ((1.0 - e2 / 4.0 - 3.0 * e2 * e2 / 64.0) * phi - (3.0 * e2 / 8.0 + 3.0 * e2 * e2 / 32.0) "
           "* sin(2.0 * phi) + (15.0 * e2 * e2 / 256.0) * sin(4.0 * phi));\n"
        << "    float E = k0 * N * (A + (1.0 - T + C) * A3 / 6.0 + (5.0 - 18.0 * T + T * T + 72.0 * C - 58.0 * ep2) * "
           "A5 / 120.0);\n"
        << "    float Nn = k0 * (M + N * t * (A2 / 2.0 + (5.0 - T + 9.0 * C + 4.0 * C * C) * A4 / 24.0 + (61.0 - 58.0 "
           "* T + T * T + 600.0 * C - 330.0 * ep2) * A6 / 720.0));\n"
        << "    float pxPerM = 1.0 / max(fwidth(Nn), 1e-6);\n"
        << "    float size = 100000.0;\n"
        << "    if (10000.0 * pxPerM >= " << p << "_target) size = 10000.0;\n"
        << "    if (1000.0 * pxPerM >= " << p << "_target) size = 1000.0;\n"
        << "    if (100.0 * pxPerM >= " << p << "_target) size = 100.0;\n"
        << "    float squares = max(" << p << "_lines(E, size, 0.0, hw), " << p << "_lines(Nn, size, 0.0, hw)) * " << p
        << "_fade(size * pxPerM);\n"
        << "    float zones = max(" << p << "_lines(lon, 6.0, -180.0, hw), lat < 76.0 ? " << p
        << "_lines(lat, 8.0, -80.0, hw) : 0.0);\n"
        << "    return max(squares, zones);\n"
        << "}\n";
    return src.str();
}

GraticuleLayer::Look MGRSGraticule::getLook() const
{
    return graticule::lookOfSheet(options().styles(),
                                  {osg::Vec4f(0.6f, 1.0f, 0.6f, 1.0f), 1.5f, osg::Vec4f(1, 1, 1, 1), 14.0f, 80.0f});
}

std::string MGRSGraticule::squareName(int zone, double easting, double northing)
{
    static const char* const columns[3] = {"ABCDEFGH", "JKLMNPQR", "STUVWXYZ"};
    static const char* const rows = "ABCDEFGHJKLMNPQRSTUV";
    const int column = static_cast<int>(std::floor(easting / 100000.0));
    // Only columns 1 to 8 have letters, so eastings below 100000 m or from 900000 m give an empty
    // name. The check also keeps the table index in range.
    if (zone < 1 || zone > 60 || column < 1 || column > 8)
        return std::string();
    int row = static_cast<int>(std::floor(northing / 100000.0)) % 20;
    // The remainder of a negative number is negative in C++. Squares just south of the equator
    // reach this from a northern zone: northing -50000 gives row -1, which becomes 19.
    if (row < 0)
        row += 20;
    if (zone % 2 == 0)
        row = (row + 5) % 20;
    // Column letters repeat every three zones, and row letters start five further on in even
    // zones. Easting 448000 and northing 5411000 give column 4 and row 54 % 20 = 14: "DQ" in zone
    // 31, but "MV" in zone 32, where the row becomes 19.
    return std::string(1, columns[(zone - 1) % 3][column - 1]) + rows[row];
}

std::vector<GraticuleLayer::Label> MGRSGraticule::createLabels(double lon, double lat, double range) const
{
    std::vector<Label> out;
    if (range > 500000.0 || lat < -80.0 || lat > 84.0)
        return out;
    static const char* const bands = "CDEFGHJKLMNPQRSTUVWX";
    // Longitude 180 would give zone 61, so it is held at 60, matching the shader's limit of 59 on
    // its zero-based count.
    const int zone = std::min(60, static_cast<int>(std::floor((lon + 180.0) / 6.0)) + 1);
    std::ostringstream init;
    init << "+proj=utm +zone=" << zone << (lat < 0.0 ? " +south" : "") << " +datum=WGS84 +units=m +no_defs";
    const SpatialReference* utm = SpatialReference::create(init.str());
    const SpatialReference* wgs84 = SpatialReference::create("wgs84");
    osg::Vec3d en;
    if (!utm || !wgs84->transform(osg::Vec3d(lon, lat, 0.0), utm, en))
        return out;
    const double west = -180.0 + 6.0 * (zone - 1), east = west + 6.0;
    // The squares around the point, labelled at their centres within the zone.
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            // Rounds down to the square's corner and adds half a square: for easting 448000 and i
            // = 0 the centre is 450000.
            const double e = (std::floor(en.x() / 100000.0) + i + 0.5) * 100000.0;
            const double n = (std::floor(en.y() / 100000.0) + j + 0.5) * 100000.0;
            const std::string square = squareName(zone, e, n);
            osg::Vec3d ll;
            if (square.empty() || !utm->transform(osg::Vec3d(e, n, 0.0), wgs84, ll))
                continue;
            // UTM squares are cut off at the zone's edge, so one whose centre falls outside this
            // zone gets no label from it.
            if (ll.x() < west || ll.x() >= east || ll.y() < -80.0 || ll.y() > 84.0)
                continue;
            // Bands are 8 degrees high, counted from -80: latitude 48.8 gives 128.8 / 8, so index
            // 16, "U". The last band is 12 degrees high, so latitude 82 gives 20 and is held at
            // 19, "X".
            const int band = std::min(19, static_cast<int>(std::floor((ll.y() + 80.0) / 8.0)));
            out.push_back({ll.x(), ll.y(), std::to_string(zone) + bands[band] + " " + square});
        }
    }
    return out;
}

} // namespace Util
} // namespace osgEarth
