/*
 * Collects the styles, selectors, scripts and libraries of a sheet and writes them back as config.
 * Styles are stored by name in _styles, while _styleOrder remembers the order in which names first
 * appeared; addStyle and removeStyle keep the two in step. Config goes in through mergeConfig,
 * which splits CSS text into one style per rule.
 */
#include <osgEarthSymbology/CssUtils>
#include <osgEarthSymbology/StyleSheet>

#include <osgEarth/StringUtils>

#include <algorithm>

namespace osgEarth {
namespace Symbology {

StyleSheet::ScriptDef::ScriptDef(const Config& conf) : code(conf.value())
{
    conf.get("name", name);
    conf.get("language", language);
    conf.get("profile", profile);
    conf.get("url", url);
}

Config StyleSheet::ScriptDef::getConfig() const
{
    Config conf("script", code);
    conf.set("name", name);
    conf.set("language", language);
    conf.set("profile", profile);
    conf.set("url", url);
    return conf;
}

StyleSheet::StyleSheet(const Config& conf)
{
    mergeConfig(conf);
}

void StyleSheet::addStyle(const Style& style)
{
    const std::string& name = style.getName();
    // Only a new name joins the order. Adding "roads" again replaces its content but keeps its
    // place.
    if (_styles.find(name) == _styles.end())
        _styleOrder.push_back(name);
    _styles[name] = style;
}

void StyleSheet::removeStyle(const std::string& name)
{
    _styles.erase(name);
    _styleOrder.erase(std::remove(_styleOrder.begin(), _styleOrder.end(), name), _styleOrder.end());
}

// Can return null only when the fallback is off, since getDefaultStyle has a result even for a
// sheet without styles.
Style* StyleSheet::getStyle(const std::string& name, bool fallBackOnDefault)
{
    auto i = _styles.find(name);
    if (i != _styles.end())
        return &i->second;
    return fallBackOnDefault ? getDefaultStyle() : nullptr;
}

const Style* StyleSheet::getStyle(const std::string& name, bool fallBackOnDefault) const
{
    // Casting away const is sound because the lookup changes nothing; it spares a second copy of
    // the search.
    return const_cast<StyleSheet*>(this)->getStyle(name, fallBackOnDefault);
}

Style* StyleSheet::getDefaultStyle()
{
    auto i = _styles.find("default");
    if (i != _styles.end())
        return &i->second;
    // With no style called "default", the first one in the container's order is used, which need
    // not be the first one added.
    if (!_styles.empty())
        return &_styles.begin()->second;
    // Changes made through this pointer stay in the sheet's placeholder style, which getConfig
    // does not write.
    return &_emptyStyle;
}

const Style* StyleSheet::getDefaultStyle() const
{
    return const_cast<StyleSheet*>(this)->getDefaultStyle();
}

// With duplicate names the earliest selector is returned.
const StyleSelector* StyleSheet::getSelector(const std::string& name) const
{
    for (const StyleSelector& s : _selectors) {
        if (s.name().isSetTo(name))
            return &s;
    }
    return nullptr;
}

void StyleSheet::mergeConfig(const Config& conf)
{
    if (!conf.referrer().empty())
        _referrer = conf.referrer();
    for (const Config& c : conf.children()) {
        if (c.key() == "selector") {
            _selectors.push_back(StyleSelector(c));
        } else if (c.key() == "script") {
            _scripts.push_back(ScriptDef(c));
        } else if (c.key() == "library") {
            _libraries.push_back(c);
        } else if (c.key() == "style") {
            const std::string type = c.value("type");
            if (!trim(c.value()).empty() && (type.empty() || ciEquals(type, "text/css"))) {
                // One style per rule.
                ConfigSet rules;
                if (CssUtils::readConfig(trim(c.value()), c.referrer(), rules)) {
                    for (const Config& rule : rules) {
                        // An empty rule passes the referrer to the style before fromSLD reads the
                        // declarations, because new symbols take their context from the style at
                        // that moment.
                        Config block("style", rule.key() + "{}");
                        block.setReferrer(c.referrer());
                        block.add("type", "text/css");
                        Style style(block);
                        // Set explicitly because Style leaves its name empty for a "default" rule,
                        // whereas getDefaultStyle looks for that name.
                        style.setName(rule.key());
                        style.fromSLD(rule);
                        addStyle(style);
                    }
                } else {
                    _other.add(c); // unreadable text is kept as it stands
                }
            } else {
                Style style(c);
                addStyle(style);
            }
        } else {
            _other.add(c);
        }
    }
}

Config StyleSheet::getConfig() const
{
    Config conf("styles");
    for (const StyleSelector& s : _selectors)
        conf.add(s.getConfig());
    for (const ScriptDef& s : _scripts)
        conf.add(s.getConfig());
    for (const Config& l : _libraries)
        conf.add(l);
    for (const std::string& name : _styleOrder) {
        auto i = _styles.find(name);
        if (i == _styles.end())
            continue;
        const Style& style = i->second;
        // Styles are written as CSS rules even if they came from symbol blocks, so the name
        // travels in the rule and not as a child.
        Config block("style", style.getCSS(true));
        block.add("type", "text/css");
        conf.add(block);
    }
    for (const Config& c : _other.children())
        conf.add(c);
    return conf;
}

} // namespace Symbology
} // namespace osgEarth
