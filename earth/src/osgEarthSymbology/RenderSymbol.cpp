/*
 * Ties the render declaration keys to a render symbol's fields. Most keys map straight to a field,
 * while the depth offset keys reach one level deeper, into a nested options block that has its own
 * set or unset state. A single property table serves both reading and writing, so a key added
 * there works in both directions.
 */
#include "SymbolHelpers.h"

#include <osgEarthSymbology/RenderSymbol>
#include <osgEarthSymbology/Style>

#include <cfloat>

namespace osgEarth {
namespace Symbology {

using namespace symbol_helpers;

RenderSymbol::RenderSymbol(const Config& conf)
    : Symbol(conf), _depthTest(true), _lighting(false), _backfaceCulling(true), _clipPlane(0u), _minAlpha(0.0f),
      _transparent(false), _decal(false), _maxCreaseAngle(0.0f), _maxAltitude(FLT_MAX)
{
    // Must run after the initialisers above, so that declared values replace the starting values
    // and not the reverse.
    mergeConfig(conf);
}

RenderSymbol::RenderSymbol(const RenderSymbol& rhs, const osg::CopyOp& op)
    : Symbol(rhs, op), _depthTest(rhs._depthTest), _lighting(rhs._lighting), _depthOffset(rhs._depthOffset),
      _backfaceCulling(rhs._backfaceCulling), _order(rhs._order), _clipPlane(rhs._clipPlane), _minAlpha(rhs._minAlpha),
      _renderBin(rhs._renderBin), _transparent(rhs._transparent), _decal(rhs._decal),
      _maxCreaseAngle(rhs._maxCreaseAngle), _maxAltitude(rhs._maxAltitude)
{
}

namespace {

// A setting of the depth offset: reading sets the depth offset block.
template <typename T>
SymbolProperty depthOffsetValue(const char* key, optional<T>& (DepthOffsetOptions::*acc)(),
                                const optional<T>& (DepthOffsetOptions::*cacc)() const)
{
    // The two accessors are pointers to member functions: acc reaches the setting for change, cacc
    // reads it from a const symbol. One template can so serve settings that differ only in type
    // and accessor.
    SymbolProperty p;
    p.key = key;
    p.read = [acc](Symbol& sym, const std::string& v, const URIContext&) {
        T t;
        // Parsing into a local first means an unreadable value neither changes the setting nor
        // marks the depth offset block as set.
        if (!readValue(v, t))
            return false;
        // The cast is unchecked, so properties made here belong only in RenderSymbol's own table.
        RenderSymbol& s = static_cast<RenderSymbol&>(sym);
        (s.depthOffset().mutable_value().*acc)() = t;
        return true;
    };
    // The writer outlives this call, so it captures its own copy of the key text.
    const std::string k = key;
    p.write = [cacc, k](const Symbol& sym, Config& out) {
        const RenderSymbol& s = static_cast<const RenderSymbol&>(sym);
        // Both the block and the single setting must be set. If only the minimum bias was
        // declared, only that key is written, not the other five.
        if (s.depthOffset().isSet() && (s.depthOffset().get().*cacc)().isSet())
            out.add(k, valueText((s.depthOffset().get().*cacc)().get()));
    };
    return p;
}

} // namespace

const SymbolProperties& RenderSymbol::properties()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // returned reference.
    static const SymbolProperties props = [] {
        SymbolProperties p;
        p.push_back(valueProperty("render-depth-test", &RenderSymbol::_depthTest));
        p.push_back(valueProperty("render-lighting", &RenderSymbol::_lighting));
        // The same name is passed twice on purpose: the parameter types pick the non-const
        // overload for the first and the const overload for the second.
        p.push_back(
            depthOffsetValue<bool>("render-depth-offset", &DepthOffsetOptions::enabled, &DepthOffsetOptions::enabled));
        p.push_back(depthOffsetValue<float>("render-depth-offset-min-bias", &DepthOffsetOptions::minBias,
                                            &DepthOffsetOptions::minBias));
        p.push_back(depthOffsetValue<float>("render-depth-offset-max-bias", &DepthOffsetOptions::maxBias,
                                            &DepthOffsetOptions::maxBias));
        p.push_back(depthOffsetValue<float>("render-depth-offset-min-range", &DepthOffsetOptions::minRange,
                                            &DepthOffsetOptions::minRange));
        p.push_back(depthOffsetValue<float>("render-depth-offset-max-range", &DepthOffsetOptions::maxRange,
                                            &DepthOffsetOptions::maxRange));
        p.push_back(depthOffsetValue<bool>("render-depth-offset-auto", &DepthOffsetOptions::automatic,
                                           &DepthOffsetOptions::automatic));
        p.push_back(valueProperty("render-backface-culling", &RenderSymbol::_backfaceCulling));
        p.push_back(numericProperty("render-order", &RenderSymbol::_order));
        p.push_back(valueProperty("render-clip-plane", &RenderSymbol::_clipPlane));
        p.push_back(valueProperty("render-min-alpha", &RenderSymbol::_minAlpha));
        p.push_back(valueProperty("render-bin", &RenderSymbol::_renderBin));
        p.push_back(valueProperty("render-transparent", &RenderSymbol::_transparent));
        p.push_back(valueProperty("render-decal", &RenderSymbol::_decal));
        p.push_back(valueProperty("render-max-crease-angle", &RenderSymbol::_maxCreaseAngle));
        p.push_back(valueProperty("render-max-altitude", &RenderSymbol::_maxAltitude));
        return p;
    }();
    return props;
}

bool RenderSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<RenderSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
