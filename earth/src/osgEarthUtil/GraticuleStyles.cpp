/*
 * Reads line and text looks out of graticule style configs and formats the coordinates for labels.
 * Both readers start from the caller's fallback and end in one helper that replaces only what the
 * style sets, so an empty or partial block still yields a complete Look. Nothing is kept between
 * calls.
 */
#include "GraticuleStyles.h"

#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/Style>
#include <osgEarthSymbology/StyleSheet>
#include <osgEarthSymbology/TextSymbol>

#include <cmath>
#include <cstdio>

namespace osgEarth {
namespace Util {
namespace graticule {

using namespace Symbology;

namespace {

Look lookOfStyle(const Style& style, const Look& fallback)
{
    Look look = fallback;
    if (const LineSymbol* line = style.get<LineSymbol>()) {
        if (line->stroke().isSet()) {
            look.lineColor = line->stroke()->color();
            // A stroke without a width of its own keeps the fallback's width.
            if (line->stroke()->width().isSet())
                look.lineWidth = line->stroke()->width().get();
        }
    }
    if (const TextSymbol* text = style.get<TextSymbol>()) {
        if (text->fill().isSet())
            look.textColor = text->fill()->color();
        if (text->size().isSet())
            look.textSize = static_cast<float>(text->size()->eval());
    }
    return look;
}

} // namespace

Look lookOf(const Config& styleBlock, const Look& fallback)
{
    if (styleBlock.empty())
        return fallback;
    return lookOfStyle(Style(styleBlock), fallback);
}

Look lookOfSheet(const Config& stylesBlock, const Look& fallback)
{
    if (stylesBlock.empty())
        return fallback;
    osg::ref_ptr<StyleSheet> sheet = new StyleSheet(stylesBlock);
    if (sheet->styles().empty())
        return fallback;
    // Only the first entry counts. The test for no styles above is what makes begin() valid to
    // dereference here.
    return lookOfStyle(sheet->styles().begin()->second, fallback);
}

std::string degreesText(double value, bool longitude)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.6f", std::fabs(value));
    std::string text = buf;
    // The loop stops at the decimal point, so 120 goes from "120.000000" to "120." and then "120",
    // keeping its own zero.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    text += "\xC2\xB0"; // the degree sign in UTF-8
    // The number was printed without its sign, so the letter carries it: latitude -73.25 ends in
    // S.
    if (std::fabs(value) > 1e-9)
        text += longitude ? (value > 0 ? "E" : "W") : (value > 0 ? "N" : "S");
    return text;
}

} // namespace graticule
} // namespace Util
} // namespace osgEarth
