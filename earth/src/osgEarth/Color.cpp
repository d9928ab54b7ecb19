/*
 * Converts colors between float channels, packed 32-bit integers and hex text. Text is parsed into
 * a packed integer and then unpacked into floats, while output takes the reverse path through
 * as(). The Format argument decides whether red or alpha sits in the top byte, so both directions
 * must use the same one.
 */
#include <osgEarth/Color>
#include <osgEarth/StringUtils>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace osgEarth {

namespace {
float channel(unsigned v)
{
    // The mask drops higher bytes, so callers just shift the wanted channel down to the low byte.
    return static_cast<float>(v & 0xFFu) / 255.0f;
}

unsigned byteOf(float f)
{
    // Clamping comes first so that a channel cannot spill into its neighbour once packed. Rounding
    // is to nearest: 0.5 gives 127.5 and so 128, and 1.0 gives 255.
    const float c = std::min(1.0f, std::max(0.0f, f));
    return static_cast<unsigned>(std::lround(c * 255.0f));
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

Color::Color(unsigned v, Format format)
{
    if (format == RGBA)
        set(channel(v >> 24), channel(v >> 16), channel(v >> 8), channel(v));
    else
        set(channel(v), channel(v >> 8), channel(v >> 16), channel(v >> 24));
}

Color::Color(const std::string& text, Format format) : Color()
{
    // The result is ignored: text that does not parse leaves the default-constructed color,
    // because parse() writes its output only on success.
    parse(text, *this, format);
}

bool Color::parse(const std::string& input, Color& out, Format format)
{
    std::string t = trim(input);
    if (!t.empty() && t[0] == '#')
        t = t.substr(1);
    else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        t = t.substr(2);
    if (t.size() != 6 && t.size() != 8)
        return false;
    if (!std::all_of(t.begin(), t.end(), isHex))
        return false;
    unsigned long long v = 0;
    if (!parseUnsigned("0x" + t, v))
        return false;
    unsigned packed = static_cast<unsigned>(v);
    // Alpha is the low byte in RGBA, so the digits move up first: FF8000 becomes 0xFF8000FF. In
    // ABGR it is the top byte, which six digits leave empty, giving 0xFFFF8000.
    if (t.size() == 6) {
        // No alpha given: opaque.
        if (format == RGBA)
            packed = (packed << 8) | 0xFFu;
        else
            packed = packed | 0xFF000000u;
    }
    out = Color(packed, format);
    return true;
}

unsigned Color::as(Format format) const
{
    const unsigned r = byteOf(this->r()), g = byteOf(this->g()), b = byteOf(this->b()), a = byteOf(this->a());
    if (format == RGBA)
        return (r << 24) | (g << 16) | (b << 8) | a;
    return (a << 24) | (b << 16) | (g << 8) | r;
}

std::string Color::toHTML(Format format) const
{
    const unsigned v = as(format);
    char buf[16];
    // Opaque colors drop the alpha digits, which parse() puts back: RGBA 0xFF8000FF is written as
    // #ff8000.
    if (format == RGBA && (v & 0xFFu) == 0xFFu)
        std::snprintf(buf, sizeof(buf), "#%06x", v >> 8);
    else if (format == ABGR && (v >> 24) == 0xFFu)
        std::snprintf(buf, sizeof(buf), "#%06x", v & 0xFFFFFFu);
    else
        std::snprintf(buf, sizeof(buf), "#%08x", v);
    return buf;
}

Color Color::brightness(float factor) const
{
    auto scale = [factor](float c) { return std::min(1.0f, std::max(0.0f, c * factor)); };
    return Color(scale(r()), scale(g()), scale(b()), a());
}

const Color Color::White(0xFFFFFFFFu);
const Color Color::Silver(0xC0C0C0FFu);
const Color Color::Gray(0x808080FFu);
const Color Color::DarkGray(0x404040FFu);
const Color Color::LightGray(0xD3D3D3FFu);
const Color Color::Black(0x000000FFu);
const Color Color::Red(0xFF0000FFu);
const Color Color::Maroon(0x800000FFu);
const Color Color::Yellow(0xFFFF00FFu);
const Color Color::Olive(0x808000FFu);
const Color Color::Lime(0x00FF00FFu);
const Color Color::Green(0x008000FFu);
const Color Color::Aqua(0x00FFFFFFu);
const Color Color::Cyan(0x00FFFFFFu);
const Color Color::Teal(0x008080FFu);
const Color Color::Blue(0x0000FFFFu);
const Color Color::Navy(0x000080FFu);
const Color Color::Fuchsia(0xFF00FFFFu);
const Color Color::Magenta(0xFF00FFFFu);
const Color Color::Purple(0x800080FFu);
const Color Color::Orange(0xFFA500FFu);
const Color Color::Brown(0xA52A2AFFu);
const Color Color::Transparent(0x00000000u);

} // namespace osgEarth
