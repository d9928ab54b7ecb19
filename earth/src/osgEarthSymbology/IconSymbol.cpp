/*
 * Adds alignment, heading, decluttering and occlusion settings to the shared instance settings and
 * maps them to "icon" keys. Defaults are set from the base class down, and the configuration is
 * merged last. The property table covers inherited and own fields alike, and parseSLD hands
 * declarations to the style's reader.
 */
#include <osgEarthSymbology/IconSymbol>
#include <osgEarthSymbology/Style>

namespace osgEarth {
namespace Symbology {

IconSymbol::IconSymbol(const Config& conf)
    : InstanceSymbol(conf), _alignment(ALIGN_CENTER_BOTTOM), _heading(NumericExpression(0.0)), _declutter(true),
      _occlusionCull(false), _occlusionCullAltitude(200000.0f)
{
    // The base constructor only sets defaults for the shared fields, because their key names are
    // known here, so this merge has to come after both sets of initialisers.
    mergeConfig(conf);
}

IconSymbol::IconSymbol(const IconSymbol& rhs, const osg::CopyOp& op)
    : InstanceSymbol(rhs, op), _alignment(rhs._alignment), _heading(rhs._heading), _declutter(rhs._declutter),
      _occlusionCull(rhs._occlusionCull), _occlusionCullAltitude(rhs._occlusionCullAltitude)
{
}

// The marker symbol uses this list too, so a renamed or removed entry also changes what its
// alignment key accepts.
std::vector<std::pair<const char*, IconSymbol::Alignment>> IconSymbol::alignmentNames()
{
    return {{"left-top", ALIGN_LEFT_TOP},           {"left-center", ALIGN_LEFT_CENTER},
            {"left-bottom", ALIGN_LEFT_BOTTOM},     {"center-top", ALIGN_CENTER_TOP},
            {"center-center", ALIGN_CENTER_CENTER}, {"center-bottom", ALIGN_CENTER_BOTTOM},
            {"right-top", ALIGN_RIGHT_TOP},         {"right-center", ALIGN_RIGHT_CENTER},
            {"right-bottom", ALIGN_RIGHT_BOTTOM}};
}

const SymbolProperties& IconSymbol::properties()
{
    // Inherited fields name InstanceSymbol explicitly because a pointer to an inherited member has
    // the declaring class's type, even when written as IconSymbol::_url.
    static const SymbolProperties props = {
        stringProperty<InstanceSymbol>("icon", &IconSymbol::_url),
        stringProperty<InstanceSymbol>("icon-library", &IconSymbol::_library),
        enumProperty<InstanceSymbol, Placement>("icon-placement", &IconSymbol::_placement, placementNames()),
        valueProperty<InstanceSymbol, float>("icon-density", &IconSymbol::_density),
        valueProperty<InstanceSymbol, unsigned>("icon-random-seed", &IconSymbol::_randomSeed),
        numericProperty<InstanceSymbol>("icon-scale", &IconSymbol::_scale),
        enumProperty<IconSymbol, Alignment>("icon-align", &IconSymbol::_alignment, alignmentNames()),
        numericProperty("icon-heading", &IconSymbol::_heading),
        valueProperty("icon-declutter", &IconSymbol::_declutter),
        valueProperty("icon-occlusion-cull", &IconSymbol::_occlusionCull),
        valueProperty("icon-occlusion-cull-altitude", &IconSymbol::_occlusionCullAltitude),
        scriptProperty<IconSymbol>("icon-script"),
    };
    return props;
}

bool IconSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<IconSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
