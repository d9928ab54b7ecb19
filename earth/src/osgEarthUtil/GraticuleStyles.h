#pragma once
// Line and label settings of the graticules read from their style blocks,
// and the text of coordinates on their labels.

#include <osgEarth/Config>

#include <osg/Vec4f>

#include <string>

namespace osgEarth {
namespace Util {
namespace graticule {

struct Look
{
    osg::Vec4f lineColor;
    float lineWidth;
    osg::Vec4f textColor;
    float textSize;
};

// The stroke and text of a style block ("style" text/css or "symbols"),
// over the fallback.
Look lookOf(const Config& styleBlock, const Look& fallback);

// The first style of a "styles" block (a style sheet), over the fallback.
Look lookOfSheet(const Config& stylesBlock, const Look& fallback);

// "12.5°E", "45°N", "0°": degrees with at most six decimals.
std::string degreesText(double value, bool longitude);

} // namespace graticule
} // namespace Util
} // namespace osgEarth
