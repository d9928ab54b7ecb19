/*
 * Holds extrusion settings and ties each style key to the field it fills through one property
 * table. The constructor sets defaults and then merges the configuration, while parseSLD passes a
 * declaration to the style's typed reader.
 */
#include <osgEarthSymbology/ExtrusionSymbol>
#include <osgEarthSymbology/Style>

namespace osgEarth {
namespace Symbology {

ExtrusionSymbol::ExtrusionSymbol(const Config& conf)
    : Symbol(conf), _heightExpr(NumericExpression(10.0)), _flatten(true), _wallGradient(0.0f)
{
    // Must follow the initialisers, so that configured values replace defaults such as the height
    // of 10 and not the reverse.
    mergeConfig(conf);
}

ExtrusionSymbol::ExtrusionSymbol(const ExtrusionSymbol& rhs, const osg::CopyOp& op)
    : Symbol(rhs, op), _heightExpr(rhs._heightExpr), _flatten(rhs._flatten), _wallStyleName(rhs._wallStyleName),
      _roofStyleName(rhs._roofStyleName), _wallGradient(rhs._wallGradient)
{
}

const SymbolProperties& ExtrusionSymbol::properties()
{
    // Built once, on the first call; later callers share the same table by reference.
    static const SymbolProperties props = {
        numericProperty("extrusion-height", &ExtrusionSymbol::_heightExpr),
        valueProperty("extrusion-flatten", &ExtrusionSymbol::_flatten),
        valueProperty("extrusion-wall-style", &ExtrusionSymbol::_wallStyleName),
        valueProperty("extrusion-roof-style", &ExtrusionSymbol::_roofStyleName),
        valueProperty("extrusion-wall-gradient", &ExtrusionSymbol::_wallGradient),
        scriptProperty<ExtrusionSymbol>("extrusion-script"),
    };
    return props;
}

bool ExtrusionSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<ExtrusionSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
