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
        SymbolProperty fill;
        fill.key = "fill";
        fill.read = [](Symbol& sym, const std::string& v, const URIContext&) {
            PolygonSymbol& s = static_cast<PolygonSymbol&>(sym);
            Color c;
            if (!readColor(v, c))
                return false;
            s.fill()->color() = c;
            return true;
        };
        fill.write = [](const Symbol& sym, Config& out) {
            const PolygonSymbol& s = static_cast<const PolygonSymbol&>(sym);
            if (s.fill().isSet())
                out.add("fill", s.fill()->color().toHTML());
        };
        p.push_back(fill);
        SymbolProperty opacity;
        opacity.key = "fill-opacity";
        opacity.read = [](Symbol& sym, const std::string& v, const URIContext&) {
            PolygonSymbol& s = static_cast<PolygonSymbol&>(sym);
            Color c = s.fill().get().color();
            if (!readOpacity(v, c))
                return false;
            s.fill()->color() = c;
            return true;
        };
        opacity.write = [](const Symbol&, Config&) {}; // written as the colour's alpha
        p.push_back(opacity);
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
