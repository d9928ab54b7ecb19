/*
 * Adds scaling, heading, naming and size limits to the shared instance settings and maps them to
 * "model" keys. Construction applies defaults and then the configuration. Nearly all keys tie to
 * one field through generic helpers; "model-scale" is the exception, as its text selects between
 * automatic scaling and a scale expression. The table is built once and serves both reading and
 * writing.
 */
#include <osgEarthSymbology/ModelSymbol>
#include <osgEarthSymbology/Style>

#include <cfloat>

namespace osgEarth {
namespace Symbology {

// FLT_MAX as an upper limit means no practical cap until one is configured.
ModelSymbol::ModelSymbol(const Config& conf)
    : InstanceSymbol(conf), _autoScale(false), _minAutoScale(0.0f), _maxAutoScale(FLT_MAX),
      _heading(NumericExpression(0.0)), _maxSizeX(FLT_MAX), _maxSizeY(FLT_MAX)
{
    mergeConfig(conf);
}

ModelSymbol::ModelSymbol(const ModelSymbol& rhs, const osg::CopyOp& op)
    : InstanceSymbol(rhs, op), _autoScale(rhs._autoScale), _minAutoScale(rhs._minAutoScale),
      _maxAutoScale(rhs._maxAutoScale), _scaleX(rhs._scaleX), _scaleY(rhs._scaleY), _scaleZ(rhs._scaleZ),
      _heading(rhs._heading), _name(rhs._name), _maxSizeX(rhs._maxSizeX), _maxSizeY(rhs._maxSizeY)
{
}

const SymbolProperties& ModelSymbol::properties()
{
    static const SymbolProperties props = [] {
        SymbolProperties p;
        p.push_back(stringProperty<InstanceSymbol>("model", &ModelSymbol::_url));
        p.push_back(stringProperty<InstanceSymbol>("model-library", &ModelSymbol::_library));
        p.push_back(
            enumProperty<InstanceSymbol, Placement>("model-placement", &ModelSymbol::_placement, placementNames()));
        p.push_back(valueProperty<InstanceSymbol, float>("model-density", &ModelSymbol::_density));
        p.push_back(valueProperty<InstanceSymbol, unsigned>("model-random-seed", &ModelSymbol::_randomSeed));
        // "auto" turns on automatic scaling; anything else is the scale.
        SymbolProperty scale;
        scale.key = "model-scale";
        scale.read = [](Symbol& sym, const std::string& v, const URIContext&) {
            ModelSymbol& s = static_cast<ModelSymbol&>(sym);
            // Trimmed and compared without case, so " Auto " also matches. It must be tested
            // before the expression branch, which would otherwise take the word as an expression.
            // The scale field itself is left as it was.
            if (ciEquals(trim(v), "auto")) {
                s.autoScale() = true;
                return true;
            }
            // Blank text is refused, so an empty value does not replace the scale with an empty
            // expression.
            if (trim(v).empty())
                return false;
            s.scale() = NumericExpression(v);
            return true;
        };
        scale.write = [](const Symbol& sym, Config& out) {
            const ModelSymbol& s = static_cast<const ModelSymbol&>(sym);
            // Both fields share this one key, so a single value is written and automatic scaling
            // takes precedence. Testing for true, not merely for set, lets a symbol with scaling
            // explicitly off still write its expression.
            if (s.autoScale().isSetTo(true))
                out.add("model-scale", "auto");
            else if (s.scale().isSet())
                out.add("model-scale", s.scale()->expr());
        };
        p.push_back(scale);
        p.push_back(valueProperty("model-min-auto-scale", &ModelSymbol::_minAutoScale));
        p.push_back(valueProperty("model-max-auto-scale", &ModelSymbol::_maxAutoScale));
        // Each axis has its own field and key, separate from the overall scale, and these three
        // have no default expression set in the constructor.
        p.push_back(numericProperty("model-scale-x", &ModelSymbol::_scaleX));
        p.push_back(numericProperty("model-scale-y", &ModelSymbol::_scaleY));
        p.push_back(numericProperty("model-scale-z", &ModelSymbol::_scaleZ));
        p.push_back(numericProperty("model-heading", &ModelSymbol::_heading));
        p.push_back(scriptProperty<ModelSymbol>("model-script"));
        p.push_back(stringProperty("model-name", &ModelSymbol::_name));
        p.push_back(valueProperty("model-max-size-x", &ModelSymbol::_maxSizeX));
        p.push_back(valueProperty("model-max-size-y", &ModelSymbol::_maxSizeY));
        return p;
    }();
    return props;
}

bool ModelSymbol::parseSLD(const Config& c, Style& style)
{
    return style.readDeclarationInto<ModelSymbol>(c);
}

} // namespace Symbology
} // namespace osgEarth
