/*
 * Holds a single numeric expression for a coverage value, bound to the style key "coverage-value"
 * through a one-entry property table.
 */
#include <osgEarthSymbology/CoverageSymbol>
#include <osgEarthSymbology/Style>

namespace osgEarth {
namespace Symbology {

CoverageSymbol::CoverageSymbol(const Config& conf) : Symbol(conf)
{
    // Called here and not left to the base constructor, which runs before _valueExpr exists.
    mergeConfig(conf);
}

CoverageSymbol::CoverageSymbol(const CoverageSymbol& rhs, const osg::CopyOp& op)
    : Symbol(rhs, op), _valueExpr(rhs._valueExpr)
{
}

const SymbolProperties& CoverageSymbol::properties()
{
    // As a numeric expression the value may contain bracketed variables, not just a constant.
    static const SymbolProperties props = {numericProperty("coverage-value", &CoverageSymbol::_valueExpr)};
    return props;
}

bool CoverageSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<CoverageSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
