#pragma once
// Line and label settings of the graticules read from their style blocks,
// and the text of coordinates on their labels.

#include <osgEarth/Config>
#include <osgEarthUtil/GraticuleLayer>

#include <string>

namespace osgEarth {
namespace Util {
namespace graticule {

typedef GraticuleLayer::Look Look;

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
