/*
 * Ties the skin declaration keys to a skin symbol's fields. The table in properties() drives both
 * directions: a declaration read in finds its field by key, and writing walks the table from top
 * to bottom.
 */
#include <osgEarthSymbology/SkinSymbol>
#include <osgEarthSymbology/Style>

#include <cfloat>

namespace osgEarth {
namespace Symbology {

// The maximum object height starts at the largest finite float, so no finite height lies above it
// until a declaration lowers it.
SkinSymbol::SkinSymbol(const Config& conf)
    : Symbol(conf), _tiled(false), _objHeight(0.0f), _minObjHeight(0.0f), _maxObjHeight(FLT_MAX), _randomSeed(0u),
      _ownMode(false)
{
    mergeConfig(conf);
}

// Styles clone their symbols when copied deeply, so a new field must be listed here as well as in
// the table, or its value is lost in the copy.
SkinSymbol::SkinSymbol(const SkinSymbol& rhs, const osg::CopyOp& op)
    : Symbol(rhs, op), _library(rhs._library), _tags(rhs._tags), _tiled(rhs._tiled), _objHeight(rhs._objHeight),
      _minObjHeight(rhs._minObjHeight), _maxObjHeight(rhs._maxObjHeight), _randomSeed(rhs._randomSeed),
      _name(rhs._name), _ownMode(rhs._ownMode), _vImage(rhs._vImage), _vWidth(rhs._vWidth), _vHeight(rhs._vHeight),
      _hImage(rhs._hImage), _hWidth(rhs._hWidth), _hHeight(rhs._hHeight)
{
}

const SymbolProperties& SkinSymbol::properties()
{
    // The order of the entries is the order in which the declarations are written.
    static const SymbolProperties props = {
        stringProperty("skin-library", &SkinSymbol::_library),
        valueProperty("skin-tags", &SkinSymbol::_tags),
        valueProperty("skin-tiled", &SkinSymbol::_tiled),
        valueProperty("skin-object-height", &SkinSymbol::_objHeight),
        valueProperty("skin-min-object-height", &SkinSymbol::_minObjHeight),
        valueProperty("skin-max-object-height", &SkinSymbol::_maxObjHeight),
        valueProperty("skin-random-seed", &SkinSymbol::_randomSeed),
        stringProperty("skin-name", &SkinSymbol::_name),
        valueProperty("skin-own-mode", &SkinSymbol::_ownMode),
        stringProperty("skin-vertical-img", &SkinSymbol::_vImage),
        numericProperty("skin-vertical-width", &SkinSymbol::_vWidth),
        numericProperty("skin-vertical-height", &SkinSymbol::_vHeight),
        stringProperty("skin-horizontal-img", &SkinSymbol::_hImage),
        numericProperty("skin-horizontal-width", &SkinSymbol::_hWidth),
        numericProperty("skin-horizontal-height", &SkinSymbol::_hHeight),
    };
    return props;
}

bool SkinSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<SkinSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
