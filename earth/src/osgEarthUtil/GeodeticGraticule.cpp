/*
 * Draws a longitude and latitude grid whose spacing adapts to the zoom. The configured resolutions
 * are parsed into one sorted list, which feeds both the shader that picks a line spacing per
 * fragment and the code that places degree labels. Both pick the finest resolution that still
 * meets the target spacing in pixels, so changes to one choice belong in the other too.
 */
#include <osgEarthUtil/GeodeticGraticule>

#include "GraticuleStyles.h"

#include <osgEarth/Color>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace osgEarth {
namespace Util {

GeodeticGraticuleOptions::GeodeticGraticuleOptions(const ConfigOptions& options)
    : VisibleLayerOptions(options), _lineWidth(2.0f), _labelSize(16.0f), _gridLines(10)
{
    setDefaultKey("geodetic_graticule");
    fromConfig(_conf);
}

const OptionsKeyTable<GeodeticGraticuleOptions>& GeodeticGraticuleOptions::keys()
{
    // Shared by reading and writing, so an option listed here goes both ways under the same key.
    static const OptionsKeyTable<GeodeticGraticuleOptions> table =
        OptionsKeyTable<GeodeticGraticuleOptions>()
            .value("line_width", &GeodeticGraticuleOptions::_lineWidth)
            .value("color", &GeodeticGraticuleOptions::_color)
            .value("label_color", &GeodeticGraticuleOptions::_labelColor)
            .value("label_size", &GeodeticGraticuleOptions::_labelSize)
            .value("grid_lines", &GeodeticGraticuleOptions::_gridLines)
            .value("resolutions", &GeodeticGraticuleOptions::_resolutions);
    return table;
}

void GeodeticGraticuleOptions::fromConfig(const Config& conf)
{
    keys().read(conf, *this);
}

void GeodeticGraticuleOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void GeodeticGraticuleOptions::writeConfig(Config& conf) const
{
    VisibleLayerOptions::writeConfig(conf);
    keys().write(conf, *this);
}

GeodeticGraticule::GeodeticGraticule(const GeodeticGraticuleOptions& options)
    : GraticuleLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

namespace {

// Fixes the length of the uniform array in the shader as well as in addUniforms; the two must
// agree.
const unsigned s_maxResolutions = 16;

// The "resolutions" text as degrees, coarsest first.
std::vector<float> resolutionsOf(const GeodeticGraticuleOptions& o)
{
    // The result is sorted from coarse to fine, without duplicates, and has 1 to 16 entries;
    // callers use front() and back() without checking.
    std::vector<float> out;
    std::istringstream in(o.resolutions().isSet() ? o.resolutions().get()
                                                  : std::string("10 5 2.5 1.0 0.5 0.25 0.125 0.0625 0.03125"));
    // Keeps the point as decimal separator whatever the global locale is, so "2.5" is not cut
    // short at the point.
    in.imbue(std::locale::classic());
    float r;
    // Reading stops at the first word that is not a number: "10 5 x 1" yields 10 and 5.
    while (in >> r) {
        if (r > 0.0f && std::isfinite(r))
            out.push_back(r);
    }
    if (out.empty())
        out = {10.0f, 5.0f, 1.0f};
    // The order matters: both users walk the list and keep the last match as the finest. unique
    // also needs equal values side by side.
    std::sort(out.begin(), out.end(), std::greater<float>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    // As the list is sorted, the entries cut off are the finest ones.
    if (out.size() > s_maxResolutions)
        out.resize(s_maxResolutions);
    return out;
}

} // namespace

std::string GeodeticGraticule::shaderPrefix() const
{
    return "oe_graticule_geodetic";
}

std::string GeodeticGraticule::coverageSource(const std::string& p) const
{
    std::ostringstream src;
    // Example: with a target of 72 and 20 pixels per degree, spacings 10, 5 and 2.5 cover 200, 100
    // and 50 pixels, so 5 is drawn. The first entry is the fallback when none is wide enough, and
    // the fade then thins it out.
    src << "uniform float " << p << "_res[" << s_maxResolutions << "];\n"
        << "uniform int " << p << "_nres;\n"
        << "float " << p << "_coverage(vec2 ll, float hw)\n{\n"
        << "    float pxPerDeg = 1.0 / max(fwidth(ll.y), 1e-9);\n"
        << "    float r = " << p << "_res[0];\n"
        << "    for (int i = 1; i < " << s_maxResolutions << "; ++i) {\n"
        << "        if (i >= " << p << "_nres) break;\n"
        << "        if (" << p << "_res[i] * pxPerDeg >= " << p << "_target) r = " << p << "_res[i];\n"
        << "    }\n"
        << "    float c = max(" << p << "_lines(ll.x, r, 0.0, hw), " << p << "_lines(ll.y, r, 0.0, hw));\n"
        << "    return c * " << p << "_fade(r * pxPerDeg);\n"
        << "}\n";
    return src.str();
}

void GeodeticGraticule::addUniforms(const std::string& p, std::vector<osg::ref_ptr<osg::Uniform>>& out) const
{
    const std::vector<float> res = resolutionsOf(options());
    osg::ref_ptr<osg::Uniform> u = new osg::Uniform(osg::Uniform::FLOAT, p + "_res", s_maxResolutions);
    // Unused elements repeat the finest resolution, so the whole array is defined; the shader
    // stops at the count sent below.
    for (unsigned i = 0; i < s_maxResolutions; ++i)
        u->setElement(i, i < res.size() ? res[i] : res.back());
    out.push_back(u);
    out.push_back(new osg::Uniform((p + "_nres").c_str(), static_cast<int>(res.size())));
}

GraticuleLayer::Look GeodeticGraticule::getLook() const
{
    const GeodeticGraticuleOptions& o = options();
    Look look;
    look.lineColor = o.color().isSet() ? osg::Vec4f(Color(o.color().get())) : osg::Vec4f(1, 1, 0, 1);
    look.lineWidth = o.lineWidth().get();
    look.labelColor = o.labelColor().isSet() ? osg::Vec4f(Color(o.labelColor().get())) : osg::Vec4f(1, 1, 1, 1);
    look.labelSize = o.labelSize().get();
    // Ten grid lines give 720 / 10 = 72 pixels between lines; max keeps a setting of 0 or less
    // from dividing by zero or turning the target negative.
    look.targetSpacing = 720.0f / static_cast<float>(std::max(1, o.gridLines().get()));
    return look;
}

std::vector<GraticuleLayer::Label> GeodeticGraticule::createLabels(double lon, double lat, double range) const
{
    // About a 720-pixel view over the ground seen from the range (30 degrees).
    const double extentDeg = std::max(1e-6, 2.0 * range * std::tan(osg::DegreesToRadians(15.0)) / 111000.0);
    const double pxPerDeg = 720.0 / extentDeg;
    const std::vector<float> res = resolutionsOf(options());
    // Example: a range of 100000 covers about 0.48 degrees, or 1491 pixels per degree. With a
    // target of 72, 0.0625 degrees (93 pixels) is taken and 0.03125 (47 pixels) is not.
    double r = res.front();
    for (float candidate : res) {
        if (candidate * pxPerDeg >= getLook().targetSpacing)
            r = candidate;
    }
    std::vector<Label> out;
    const int n = std::max(1, options().gridLines().get()) / 2 + 1;
    // Rounds the eye to the nearest grid crossing, so labels fall on drawn lines: longitude 12.3
    // at a spacing of 5 gives 10.
    const double lon0 = std::round(lon / r) * r, lat0 = std::round(lat / r) * r;
    // Longitudes along the parallel half a step north of the eye, latitudes
    // along the meridian half a step east, so labels sit between lines.
    const double labelLat = std::clamp(lat0 + r / 2.0, -89.0, 89.0);
    const double labelLon = lon0 + r / 2.0;
    for (int k = -n; k <= n; ++k) {
        double x = lon0 + k * r;
        // The tolerance keeps meridians at -180 and 180 that rounding has pushed slightly outside.
        if (x > -180.0 - 1e-9 && x <= 180.0 + 1e-9)
            out.push_back({x, labelLat, graticule::degreesText(x, true)});
        const double y = lat0 + k * r;
        // The row at k = 0 is left out here because it is added once after the loop.
        if (y >= -90.0 && y <= 90.0 && k != 0)
            out.push_back({labelLon, y, graticule::degreesText(y, false)});
    }
    // The parallel of the eye's line of latitude too.
    if (lat0 >= -90.0 && lat0 <= 90.0)
        out.push_back({labelLon, lat0, graticule::degreesText(lat0, false)});
    return out;
}

} // namespace Util
} // namespace osgEarth
