// Readers and writers shared by the symbol property tables.
#pragma once

#include <osgEarth/Color>
#include <osgEarth/Units>
#include <osgEarthSymbology/Fill>
#include <osgEarthSymbology/Stroke>
#include <osgEarthSymbology/Symbol>

#include <algorithm>
#include <cstdio>

namespace osgEarth {
namespace Symbology {
namespace symbol_helpers {

inline bool readColor(const std::string& value, Color& out)
{
    return Color::parse(value, out);
}

// An opacity from 0 to 1 into a colour's alpha.
inline bool readOpacity(const std::string& value, Color& out)
{
    double a;
    if (!parseDouble(value, a))
        return false;
    out.a() = static_cast<float>(std::min(1.0, std::max(0.0, a)));
    return true;
}

// "3px", "2.5m", "4" (pixels).
inline bool readWidth(const std::string& value, Stroke& stroke)
{
    double w;
    Units u;
    if (!Units::parse(value, w, u, Units::PIXELS))
        return false;
    stroke.width() = static_cast<float>(w);
    stroke.widthUnits() = u;
    return true;
}

inline std::string widthText(const Stroke& stroke)
{
    std::string s = toString(stroke.width().get());
    if (stroke.widthUnits().isSet())
        s += stroke.widthUnits()->getAbbr();
    return s;
}

// A 16-bit stipple pattern in hexadecimal, with or without "0x".
inline bool readStipple(const std::string& value, unsigned short& out)
{
    std::string t = trim(value);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t = t.substr(2);
    unsigned long long v;
    if (t.empty() || t.size() > 4 || !parseUnsigned("0x" + t, v))
        return false;
    out = static_cast<unsigned short>(v);
    return true;
}

inline std::string stippleText(unsigned short v)
{
    char buf[8];
    std::snprintf(buf, sizeof(buf), "0x%04X", static_cast<unsigned>(v));
    return buf;
}

template <typename T>
bool readValue(const std::string& value, T& out)
{
    return osgEarth::detail::StringConv<T>::from(value, out);
}

template <typename T>
std::string valueText(const T& value)
{
    return osgEarth::detail::StringConv<T>::to(value);
}

} // namespace symbol_helpers
} // namespace Symbology
} // namespace osgEarth
