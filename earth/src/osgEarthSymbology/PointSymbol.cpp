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
        SymbolProperty fill;
        fill.key = "point-fill";
        fill.read = [](Symbol& sym, const std::string& v, const URIContext&) {
            PointSymbol& s = static_cast<PointSymbol&>(sym);
            Color c;
            if (!readColor(v, c))
                return false;
            s.fill()->color() = c;
            return true;
        };
        fill.write = [](const Symbol& sym, Config& out) {
            const PointSymbol& s = static_cast<const PointSymbol&>(sym);
            if (s.fill().isSet())
                out.add("point-fill", s.fill()->color().toHTML());
        };
        p.push_back(fill);
        SymbolProperty opacity;
        opacity.key = "point-fill-opacity";
        opacity.read = [](Symbol& sym, const std::string& v, const URIContext&) {
            PointSymbol& s = static_cast<PointSymbol&>(sym);
            Color c = s.fill().get().color();
            if (!readOpacity(v, c))
                return false;
            s.fill()->color() = c;
            return true;
        };
        opacity.write = [](const Symbol&, Config&) {}; // written as the colour's alpha
        p.push_back(opacity);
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
