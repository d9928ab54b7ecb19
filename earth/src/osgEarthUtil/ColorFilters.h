/*
 * Converts colours between RGB and HSL, as GLSL text for shaders and as matching CPU functions,
 * with all three HSL parts on a 0 to 1 scale for RGB input in that range. A change to one form has
 * to be made in the other too.
 */
#pragma once
// GLSL helpers shared by the colour filters, and their CPU forms.

#include <osg/Vec3f>

#include <algorithm>
#include <cmath>

namespace osgEarth {
namespace Util {
namespace ColorFilterGlsl {

// rgb <-> hsl, each a function prefixed with the filter's own name so that
// filters of several layers can stand in one shader.
inline const char* hslFunctions()
{
    // NAME is a placeholder that must be replaced throughout before the text is compiled.
    return "vec3 NAME_rgb2hsl(vec3 c)\n"
           "{\n"
           "    float mx = max(c.r, max(c.g, c.b));\n"
           "    float mn = min(c.r, min(c.g, c.b));\n"
           "    float l = (mx + mn) * 0.5;\n"
           "    float h = 0.0, s = 0.0;\n"
           "    float d = mx - mn;\n"
           "    if (d > 0.00001) {\n"
           "        s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);\n"
           "        if (mx == c.r) h = (c.g - c.b) / d + (c.g < c.b ? 6.0 : 0.0);\n"
           "        else if (mx == c.g) h = (c.b - c.r) / d + 2.0;\n"
           "        else h = (c.r - c.g) / d + 4.0;\n"
           "        h /= 6.0;\n"
           "    }\n"
           "    return vec3(h, s, l);\n"
           "}\n"
           "float NAME_hue(float p, float q, float t)\n"
           "{\n"
           "    t = fract(t);\n"
           "    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;\n"
           "    if (t < 0.5) return q;\n"
           "    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;\n"
           "    return p;\n"
           "}\n"
           "vec3 NAME_hsl2rgb(vec3 c)\n"
           "{\n"
           "    if (c.y <= 0.0) return vec3(c.z);\n"
           "    float q = c.z < 0.5 ? c.z * (1.0 + c.y) : c.z + c.y - c.z * c.y;\n"
           "    float p = 2.0 * c.z - q;\n"
           "    return vec3(NAME_hue(p, q, c.x + 1.0 / 3.0), NAME_hue(p, q, c.x), NAME_hue(p, q, c.x - 1.0 / 3.0));\n"
           "}\n";
}

// The same conversions on the CPU, step for step as the GLSL above.
inline osg::Vec3f rgbToHsl(const osg::Vec3f& c)
{
    const float mx = std::max(c.x(), std::max(c.y(), c.z()));
    const float mn = std::min(c.x(), std::min(c.y(), c.z()));
    const float l = (mx + mn) * 0.5f;
    float h = 0.0f, s = 0.0f;
    const float d = mx - mn;
    // Greys have no usable hue, and dividing by a tiny d would magnify noise, so hue and
    // saturation stay 0.
    if (d > 0.00001f) {
        s = l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
        // Exact comparison works because mx is a copy of one component. For (1, 0.5, 0), h is 0.5
        // / 6, about 0.083; adding 6 when green is below blue keeps hue from going negative.
        if (mx == c.x())
            h = (c.y() - c.z()) / d + (c.y() < c.z() ? 6.0f : 0.0f);
        else if (mx == c.y())
            h = (c.z() - c.x()) / d + 2.0f;
        else
            h = (c.x() - c.y()) / d + 4.0f;
        h /= 6.0f;
    }
    return osg::Vec3f(h, s, l);
}

inline float hue(float p, float q, float t)
{
    // Wraps like GLSL fract, also below zero: -0.25 becomes 0.75.
    t -= std::floor(t);
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

inline osg::Vec3f hslToRgb(const osg::Vec3f& c)
{
    if (c.y() <= 0.0f)
        return osg::Vec3f(c.z(), c.z(), c.z());
    // q and p are the highest and lowest channel levels. Hue 0.083, saturation 1 and lightness 0.5
    // give q = 1 and p = 0, and so (1, 0.5, 0) again.
    const float q = c.z() < 0.5f ? c.z() * (1.0f + c.y()) : c.z() + c.y() - c.z() * c.y();
    const float p = 2.0f * c.z() - q;
    return osg::Vec3f(hue(p, q, c.x() + 1.0f / 3.0f), hue(p, q, c.x()), hue(p, q, c.x() - 1.0f / 3.0f));
}

} // namespace ColorFilterGlsl
} // namespace Util
} // namespace osgEarth
