/*
 * Maps "marker" keys onto the shared instance settings plus an alignment that borrows the icon
 * symbol's type and names. Construction adjusts an inherited default before merging the
 * configuration.
 */
#include <osgEarthSymbology/MarkerSymbol>
#include <osgEarthSymbology/Style>

namespace osgEarth {
namespace Symbology {

MarkerSymbol::MarkerSymbol(const Config& conf) : InstanceSymbol(conf), _alignment(IconSymbol::ALIGN_CENTER_CENTER)
{
    // The base class defaults to centroid placement; markers scatter at random unless told
    // otherwise. This must come before the merge, or it would overwrite a configured
    // "marker-placement".
    _placement.init(PLACEMENT_RANDOM);
    mergeConfig(conf);
}

MarkerSymbol::MarkerSymbol(const MarkerSymbol& rhs, const osg::CopyOp& op)
    : InstanceSymbol(rhs, op), _alignment(rhs._alignment)
{
}

const SymbolProperties& MarkerSymbol::properties()
{
    // The explicit InstanceSymbol arguments match the class that declares those fields; alignment
    // is declared here and so names MarkerSymbol.
    static const SymbolProperties props = {
        stringProperty<InstanceSymbol>("marker", &MarkerSymbol::_url),
        stringProperty<InstanceSymbol>("marker-library", &MarkerSymbol::_library),
        enumProperty<InstanceSymbol, Placement>("marker-placement", &MarkerSymbol::_placement, placementNames()),
        valueProperty<InstanceSymbol, float>("marker-density", &MarkerSymbol::_density),
        valueProperty<InstanceSymbol, unsigned>("marker-random-seed", &MarkerSymbol::_randomSeed),
        numericProperty<InstanceSymbol>("marker-scale", &MarkerSymbol::_scale),
        enumProperty<MarkerSymbol, IconSymbol::Alignment>("marker-icon-align", &MarkerSymbol::_alignment,
                                                          IconSymbol::alignmentNames()),
    };
    return props;
}

bool MarkerSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<MarkerSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
