/*
 * Describes a billboard by an image and a size, with three style keys bound to members through the
 * shared property table that reading and writing use.
 */
#include <osgEarthSymbology/BillboardSymbol>
#include <osgEarthSymbology/Style>

namespace osgEarth {
namespace Symbology {

BillboardSymbol::BillboardSymbol(const Config& conf) : Symbol(conf), _width(10.0f), _height(10.0f)
{
    // Runs after the members have their 10 by 10 defaults, so that values from conf replace them
    // and not the reverse.
    mergeConfig(conf);
}

BillboardSymbol::BillboardSymbol(const BillboardSymbol& rhs, const osg::CopyOp& op)
    : Symbol(rhs, op), _url(rhs._url), _width(rhs._width), _height(rhs._height)
{
}

const SymbolProperties& BillboardSymbol::properties()
{
    // Built once on first use; a new member needs an entry here as well as a line in the copy
    // constructor.
    static const SymbolProperties props = {
        stringProperty("billboard-image", &BillboardSymbol::_url),
        valueProperty("billboard-width", &BillboardSymbol::_width),
        valueProperty("billboard-height", &BillboardSymbol::_height),
    };
    return props;
}

bool BillboardSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<BillboardSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
