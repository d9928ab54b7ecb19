/*
 * Maps the point declaration keys to a point symbol's fields through a single property table. The
 * config constructor hands its block to mergeConfig, which looks up each child key in that table
 * and ignores keys it does not hold.
 */
#include "SymbolHelpers.h"

#include <osgEarthSymbology/PointSymbol>
#include <osgEarthSymbology/Style>

namespace osgEarth {
namespace Symbology {

using namespace symbol_helpers;

PointSymbol::PointSymbol(const Config& conf) : Symbol(conf), _size(1.0f), _smooth(false)
{
    mergeConfig(conf);
}

PointSymbol::PointSymbol(const PointSymbol& rhs, const osg::CopyOp& op)
    : Symbol(rhs, op), _fill(rhs._fill), _size(rhs._size), _smooth(rhs._smooth)
{
}

const SymbolProperties& PointSymbol::properties()
{
    static const SymbolProperties props = [] {
        SymbolProperties p;
        p.push_back(fillColorProperty<PointSymbol>("point-fill"));
        // Writes nothing of its own: the opacity lives in the fill colour's alpha and goes out
        // with point-fill.
        p.push_back(fillOpacityProperty<PointSymbol>("point-fill-opacity"));
        p.push_back(valueProperty("point-size", &PointSymbol::_size));
        p.push_back(scriptProperty<PointSymbol>("point-script"));
        p.push_back(valueProperty("point-smooth", &PointSymbol::_smooth));
        return p;
    }();
    return props;
}

bool PointSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<PointSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
