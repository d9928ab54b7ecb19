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

// The colour of a symbol's fill (S has fill() giving optional<Fill>), written
// as "#rrggbb[aa]".
template <class S>
SymbolProperty fillColorProperty(const char* key)
{
    SymbolProperty prop;
    prop.key = key;
    prop.read = [](Symbol& sym, const std::string& v, const URIContext&) {
        Color c;
        if (!readColor(v, c))
            return false;
        static_cast<S&>(sym).fill()->color() = c;
        return true;
    };
    const std::string name = key;
    prop.write = [name](const Symbol& sym, Config& out) {
        const S& s = static_cast<const S&>(sym);
        if (s.fill().isSet())
            out.add(name, s.fill()->color().toHTML());
    };
    return prop;
}

// The opacity of a symbol's fill, read into the colour's alpha and written
// with the colour.
template <class S>
SymbolProperty fillOpacityProperty(const char* key)
{
    SymbolProperty prop;
    prop.key = key;
    prop.read = [](Symbol& sym, const std::string& v, const URIContext&) {
        S& s = static_cast<S&>(sym);
        Color c = s.fill().get().color();
        if (!readOpacity(v, c))
            return false;
        s.fill()->color() = c;
        return true;
    };
    prop.write = [](const Symbol&, Config&) {};
    return prop;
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
