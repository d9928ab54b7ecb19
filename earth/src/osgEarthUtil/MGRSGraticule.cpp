#include <osgEarthUtil/MGRSGraticule>

#include "GraticuleStyles.h"
#include "OptionsWriting.h"

#include <sstream>

namespace osgEarth {
namespace Util {

MGRSGraticuleOptions::MGRSGraticuleOptions(const ConfigOptions& options) : VisibleLayerOptions(options)
{
    setDefaultKey("mgrs_graticule");
    fromConfig(_conf);
}

void MGRSGraticuleOptions::fromConfig(const Config& conf)
{
    conf.get("sqid_data", _sqidData);
    _styles = conf.child("styles");
}

void MGRSGraticuleOptions::mergeConfig(const Config& conf)
{
    VisibleLayerOptions::mergeConfig(conf);
    fromConfig(conf);
}

void MGRSGraticuleOptions::writeConfig(Config& conf) const
{
    VisibleLayerOptions::writeConfig(conf);
    OptionsWriting::writeValue(conf, "sqid_data", _sqidData);
    OptionsWriting::writeChildBlock(conf, "styles", _styles);
}

MGRSGraticule::MGRSGraticule(const MGRSGraticuleOptions& options)
    : GraticuleLayer(&_optionsConcrete), _optionsConcrete(options)
{
}

namespace {

graticule::Look mgrsLook(const MGRSGraticuleOptions& o)
{
    return graticule::lookOfSheet(o.styles(),
                                  {osg::Vec4f(0.6f, 1.0f, 0.6f, 1.0f), 1.5f, osg::Vec4f(1, 1, 1, 1), 14.0f});
}

} // namespace

// Easting and northing of the fragment in its UTM zone (transverse Mercator
// on WGS84), and the lines of the finest square size far enough apart.
std::string MGRSGraticule::coverageSource(const std::string& p) const
{
    std::ostringstream src;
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

void MGRSGraticule::addUniforms(const std::string&, std::vector<osg::ref_ptr<osg::Uniform>>&) const {}

std::string MGRSGraticule::shaderPrefix() const
{
    return "oe_graticule_mgrs";
}

osg::Vec4f MGRSGraticule::lineColor() const
{
    return mgrsLook(options()).lineColor;
}

float MGRSGraticule::lineWidth() const
{
    return mgrsLook(options()).lineWidth;
}

float MGRSGraticule::targetSpacing() const
{
    return 80.0f;
}

osg::Vec4f MGRSGraticule::labelColor() const
{
    return mgrsLook(options()).textColor;
}

float MGRSGraticule::labelSize() const
{
    return mgrsLook(options()).textSize;
}

std::vector<GraticuleLayer::Label> MGRSGraticule::createLabels(double, double, double) const
{
    return {};
}

} // namespace Util
} // namespace osgEarth
