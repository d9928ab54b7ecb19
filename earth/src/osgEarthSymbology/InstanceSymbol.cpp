/*
 * Provides the defaults, copying and placement names shared by the icon, marker and model symbols,
 * which supply their own key names.
 */
#include <osgEarthSymbology/InstanceSymbol>

namespace osgEarth {
namespace Symbology {

// No merge happens in this body; derived constructors do it once their own defaults are in place.
InstanceSymbol::InstanceSymbol(const Config& conf)
    : Symbol(conf), _placement(PLACEMENT_CENTROID), _density(25.0f), _randomSeed(0u), _scale(NumericExpression(1.0))
{
}

InstanceSymbol::InstanceSymbol(const InstanceSymbol& rhs, const osg::CopyOp& op)
    : Symbol(rhs, op), _url(rhs._url), _library(rhs._library), _placement(rhs._placement), _density(rhs._density),
      _randomSeed(rhs._randomSeed), _scale(rhs._scale)
{
}

std::vector<std::pair<const char*, InstanceSymbol::Placement>> InstanceSymbol::placementNames()
{
    return {{"vertex", PLACEMENT_VERTEX},
            {"interval", PLACEMENT_INTERVAL},
            {"random", PLACEMENT_RANDOM},
            {"centroid", PLACEMENT_CENTROID}};
}

} // namespace Symbology
} // namespace osgEarth
