/*
 * Reads and writes a rule that chooses a style by name, by expression or through a query. Unknown
 * children are kept in _other and written back.
 */
#include <osgEarthSymbology/StyleSelector>

namespace osgEarth {
namespace Symbology {

StyleSelector::StyleSelector(const Config& conf)
{
    mergeConfig(conf);
}

std::string StyleSelector::getSelectedStyleName() const
{
    // Without an explicit style, the selector's own name serves: a selector named "roads" selects
    // the style "roads".
    return _styleName.isSet() ? _styleName.get() : _name.get();
}

// The class keys are accepted as synonyms but written back as style and style_expr. If a key is
// repeated, the last one wins.
void StyleSelector::mergeConfig(const Config& conf)
{
    for (const Config& c : conf.children()) {
        if (c.key() == "name")
            _name = c.value();
        else if (c.key() == "style" || c.key() == "class")
            _styleName = c.value();
        else if (c.key() == "style_expr" || c.key() == "class_expr")
            _styleExpression = StringExpression(c.value(), URIContext(c.referrer()));
        else if (c.key() == "query")
            _query = Query(c);
        else
            _other.add(c);
    }
}

Config StyleSelector::getConfig() const
{
    Config conf("selector");
    conf.set("name", _name);
    conf.set("style", _styleName);
    if (_styleExpression.isSet())
        conf.set("style_expr", _styleExpression->expr());
    if (_query.isSet())
        conf.add(_query->getConfig());
    for (const Config& c : _other.children())
        conf.add(c);
    return conf;
}

} // namespace Symbology
} // namespace osgEarth
