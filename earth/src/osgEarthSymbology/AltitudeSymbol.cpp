/*
 * Describes how features are placed vertically, as a symbol whose style keys are driven by a
 * table. Each entry of properties() ties one "altitude-..." key to a member and knows how to read
 * and write it. Most entries come from shared helpers; clamping has its own reader and writer
 * because one word may set two members.
 */
#include "SymbolHelpers.h"

#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/Style>

namespace osgEarth {
namespace Symbology {

AltitudeSymbol::AltitudeSymbol(const Config& conf)
    : Symbol(conf), _clamping(CLAMP_NONE), _technique(TECHNIQUE_MAP), _binding(BINDING_VERTEX), _resolution(0.0f),
      _verticalOffset(NumericExpression(0.0)), _verticalScale(NumericExpression(1.0))
{
    // Merging has to happen in this constructor's body: while the base constructor runs, the
    // members above do not exist yet, and their defaults must be in place before conf overrides
    // them.
    mergeConfig(conf);
}

AltitudeSymbol::AltitudeSymbol(const AltitudeSymbol& rhs, const osg::CopyOp& op)
    : Symbol(rhs, op), _clamping(rhs._clamping), _technique(rhs._technique), _binding(rhs._binding),
      _resolution(rhs._resolution), _verticalOffset(rhs._verticalOffset), _verticalScale(rhs._verticalScale)
{
}

// The table is built by the lambda on the first call and then shared by all instances. Since C++11
// that initialisation is safe against concurrent first calls.
const SymbolProperties& AltitudeSymbol::properties()
{
    static const SymbolProperties props = [] {
        SymbolProperties p;
        SymbolProperty clamping;
        clamping.key = "altitude-clamping";
        // Compound words set the technique as well: "terrain-drape" gives CLAMP_TO_TERRAIN and
        // TECHNIQUE_DRAPE, while plain "terrain" leaves the technique as it stands. An unknown
        // word returns false and changes nothing.
        clamping.read = [](Symbol& sym, const std::string& v, const URIContext&) {
            AltitudeSymbol& s = static_cast<AltitudeSymbol&>(sym);
            struct Word
            {
                const char* name;
                Clamping clamping;
                int technique; // -1: unchanged
            };
            static const Word words[] = {
                {"none", CLAMP_NONE, -1},
                {"terrain", CLAMP_TO_TERRAIN, -1},
                {"absolute", CLAMP_ABSOLUTE, -1},
                {"relative", CLAMP_RELATIVE_TO_TERRAIN, -1},
                {"relative-gpu", CLAMP_RELATIVE_TO_TERRAIN, TECHNIQUE_GPU},
                {"terrain-drape", CLAMP_TO_TERRAIN, TECHNIQUE_DRAPE},
                {"terrain-gpu", CLAMP_TO_TERRAIN, TECHNIQUE_GPU},
                {"terrain-scene", CLAMP_TO_TERRAIN, TECHNIQUE_SCENE},
                {"relative-scene", CLAMP_RELATIVE_TO_TERRAIN, TECHNIQUE_SCENE},
            };
            for (const Word& w : words) {
                if (detail::enumNameMatches(v, w.name)) {
                    s.clamping() = w.clamping;
                    // The -1 marker must stay outside the range of Technique, whose values are
                    // taken to be zero or more.
                    if (w.technique >= 0)
                        s.technique() = static_cast<Technique>(w.technique);
                    return true;
                }
            }
            return false;
        };
        clamping.write = [](const Symbol& sym, Config& out) {
            const AltitudeSymbol& s = static_cast<const AltitudeSymbol&>(sym);
            // An unset value is left out, so the output holds only what was chosen.
            if (!s.clamping().isSet())
                return;
            // Indexed by the value of Clamping, so the names must follow that enumeration's order.
            // The mask keeps the index within the four entries.
            static const char* names[] = {"none", "terrain", "relative", "absolute"};
            // Only the plain word is written, even if a compound one was read; the technique has
            // its own key, "altitude-technique", so "relative-gpu" comes back as two declarations.
            out.add("altitude-clamping", names[static_cast<int>(s.clamping().get()) & 3]);
        };
        p.push_back(clamping);
        p.push_back(enumProperty<AltitudeSymbol, Technique>(
            "altitude-technique", &AltitudeSymbol::_technique,
            {{"map", TECHNIQUE_MAP}, {"scene", TECHNIQUE_SCENE}, {"gpu", TECHNIQUE_GPU}, {"drape", TECHNIQUE_DRAPE}}));
        p.push_back(
            enumProperty<AltitudeSymbol, Binding>("altitude-binding", &AltitudeSymbol::_binding,
                                                  {{"vertex", BINDING_VERTEX}, {"centroid", BINDING_CENTROID}}));
        p.push_back(valueProperty("altitude-resolution", &AltitudeSymbol::_resolution));
        p.push_back(numericProperty("altitude-offset", &AltitudeSymbol::_verticalOffset));
        p.push_back(numericProperty("altitude-scale", &AltitudeSymbol::_verticalScale));
        p.push_back(scriptProperty<AltitudeSymbol>("altitude-script"));
        return p;
    }();
    return props;
}

bool AltitudeSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<AltitudeSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
