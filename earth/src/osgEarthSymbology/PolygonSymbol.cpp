/*
 * Maps the fill declaration keys to a polygon symbol's fill and script through one property table,
 * used for reading and writing alike.
 */
#include "SymbolHelpers.h"

#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/Style>

namespace osgEarth {
namespace Symbology {

using namespace symbol_helpers;

PolygonSymbol::PolygonSymbol(const Config& conf) : Symbol(conf)
{
    mergeConfig(conf);
}

PolygonSymbol::PolygonSymbol(const PolygonSymbol& rhs, const osg::CopyOp& op) : Symbol(rhs, op), _fill(rhs._fill) {}

const SymbolProperties& PolygonSymbol::properties()
{
    static const SymbolProperties props = [] {
        SymbolProperties p;
        p.push_back(fillColorProperty<PolygonSymbol>("fill"));
        // Changes only the alpha of the current fill colour, so a "fill" read afterwards replaces
        // the whole colour, alpha included.
        p.push_back(fillOpacityProperty<PolygonSymbol>("fill-opacity"));
        p.push_back(scriptProperty<PolygonSymbol>("fill-script"));
        return p;
    }();
    return props;
}

bool PolygonSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<PolygonSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
