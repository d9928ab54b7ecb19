/*
 * Turns style declarations into typed symbols and symbols back into declarations. Each declaration
 * goes to the first symbol type whose property table holds its key, and the matching symbol is
 * created on demand. The declarations are also recorded as written, in order, in _declared. When a
 * style is written, getDeclarations compares that record with the symbols' present state, so
 * untouched declarations keep their wording while changed ones carry current values. getCSS and
 * getConfig both build on that result.
 */
#include <osgEarthSymbology/AltitudeSymbol>
#include <osgEarthSymbology/BillboardSymbol>
#include <osgEarthSymbology/CoverageSymbol>
#include <osgEarthSymbology/CssUtils>
#include <osgEarthSymbology/ExtrusionSymbol>
#include <osgEarthSymbology/IconSymbol>
#include <osgEarthSymbology/LineSymbol>
#include <osgEarthSymbology/MarkerSymbol>
#include <osgEarthSymbology/ModelSymbol>
#include <osgEarthSymbology/PointSymbol>
#include <osgEarthSymbology/PolygonSymbol>
#include <osgEarthSymbology/RenderSymbol>
#include <osgEarthSymbology/SkinSymbol>
#include <osgEarthSymbology/Style>
#include <osgEarthSymbology/TextSymbol>

#include <functional>
#include <set>

namespace osgEarth {
namespace Symbology {

namespace {

// The symbol classes a declaration can belong to.
struct SymbolType
{
    // A plain function pointer, so a type's keys can be searched without creating a symbol.
    const SymbolProperties& (*properties)();
    std::function<Symbol*()> create;
};

template <class T>
SymbolType typeOf()
{
    return SymbolType{&T::properties, [] { return new T(); }};
}

const std::vector<SymbolType>& symbolTypes()
{
    // A symbol class takes part in reading only if it is listed here. If two tables held the same
    // key, the earlier type would receive it.
    static const std::vector<SymbolType> types = {
        typeOf<AltitudeSymbol>(), typeOf<BillboardSymbol>(), typeOf<CoverageSymbol>(), typeOf<ExtrusionSymbol>(),
        typeOf<IconSymbol>(),     typeOf<LineSymbol>(),      typeOf<MarkerSymbol>(),   typeOf<ModelSymbol>(),
        typeOf<PointSymbol>(),    typeOf<PolygonSymbol>(),   typeOf<RenderSymbol>(),   typeOf<SkinSymbol>(),
        typeOf<TextSymbol>(),
    };
    return types;
}

bool ownsKey(const SymbolProperties& props, const std::string& key)
{
    for (const SymbolProperty& p : props) {
        if (ciEquals(p.key, key))
            return true;
    }
    return false;
}

// Keys whose values are file paths; written in quotes.
bool isPathKey(const std::string& key)
{
    // Entries must be in lower case, because the lookup lowers the key first.
    static const std::set<std::string> keys = {"icon",
                                               "model",
                                               "marker",
                                               "billboard-image",
                                               "stroke-image",
                                               "text-font",
                                               "skin-vertical-img",
                                               "skin-horizontal-img"};
    return keys.count(toLower(key)) > 0;
}

std::string cssValue(const std::string& key, const std::string& value)
{
    // A semicolon or brace inside a value would be taken for the end of the declaration or rule,
    // and outer blanks would be trimmed away on reading. Such values need quotes, whatever their
    // key.
    const bool special = value.find_first_of(";{}") != std::string::npos || value != trim(value);
    if (!isPathKey(key) && !special)
        return value;
    // Double quotes are preferred; a value that contains one gets single quotes, so that the quote
    // inside does not end the text early.
    if (value.find('"') == std::string::npos)
        return "\"" + value + "\"";
    if (value.find('\'') == std::string::npos)
        return "'" + value + "'";
    return value;
}

} // namespace

Style::Style(const std::string& name) : _name(name) {}

Style::Style(const Style& rhs, const osg::CopyOp& op)
    : _name(rhs._name), _origType(rhs._origType), _cssRule(rhs._cssRule), _declared(rhs._declared),
      _uriContext(rhs._uriContext)
{
    for (const auto& s : rhs._symbols) {
        // A shallow copy shares the symbols with rhs, so a change through one style shows in the
        // other. With other copy flags each symbol is cloned.
        if (s.valid())
            _symbols.push_back(op.getCopyFlags() == osg::CopyOp::SHALLOW_COPY
                                   ? s.get()
                                   : static_cast<Symbol*>(s->clone(osg::CopyOp::DEEP_COPY_ALL)));
    }
}

Style::Style(const Config& conf)
{
    mergeConfig(conf);
}

Style& Style::operator=(const Style& rhs)
{
    if (this != &rhs) {
        // The full copy is made before any member changes, so an exception while copying leaves
        // this style as it was.
        Style copy(rhs);
        _name = copy._name;
        _symbols.swap(copy._symbols);
        _origType = copy._origType;
        _cssRule = copy._cssRule;
        _declared = copy._declared;
        _uriContext = copy._uriContext;
    }
    return *this;
}

void Style::addSymbol(Symbol* symbol)
{
    if (!symbol)
        return;
    // Holds a reference for the whole call, so the incoming symbol stays alive whatever the
    // replaced slot releases.
    osg::ref_ptr<Symbol> keep = symbol;
    for (auto& s : _symbols) {
        // A style built through this method holds one symbol per kind. A newcomer takes over the
        // slot of its kind, which also keeps its place in the writing order.
        if (s.valid() && std::string(s->symbolKind()) == symbol->symbolKind()) {
            s = symbol;
            return;
        }
    }
    _symbols.push_back(symbol);
}

bool Style::removeSymbol(Symbol* symbol)
{
    for (auto i = _symbols.begin(); i != _symbols.end(); ++i) {
        if (i->get() == symbol) {
            _symbols.erase(i);
            return true;
        }
    }
    return false;
}

// Clones, so the two styles do not share symbols. A symbol of a kind already present is replaced
// whole, not merged field by field: if this style's point symbol has a fill and rhs's has only a
// size, the fill is gone.
void Style::copySymbols(const Style& rhs)
{
    for (const auto& s : rhs._symbols) {
        if (s.valid())
            addSymbol(static_cast<Symbol*>(s->clone(osg::CopyOp::DEEP_COPY_ALL)));
    }
}

Style Style::combineWith(const Style& rhs) const
{
    Style out(*this);
    out.copySymbols(rhs);
    if (!rhs._name.empty())
        out._name = rhs._name;
    // Appended after this style's own declarations, so the record may now hold a key twice;
    // getDeclarations settles that against the symbols.
    for (const Config& d : rhs._declared.children())
        out._declared.add(d);
    return out;
}

// Returns false both when no type owns the key and when the value cannot be read. Unlike
// readDeclaration it leaves _declared alone, which getDeclarations relies on for its trial styles.
bool Style::applyDeclaration(const std::string& key, const std::string& value)
{
    for (const SymbolType& type : symbolTypes()) {
        if (!ownsKey(type.properties(), key))
            continue;
        // Created first because the kind is only known from an instance. If the style already has
        // that kind, this one is simply released.
        osg::ref_ptr<Symbol> fresh = type.create();
        for (auto& s : _symbols) {
            if (s.valid() && std::string(s->symbolKind()) == fresh->symbolKind())
                return s->readDeclaration(key, value);
        }
        // Must come before the read, which passes the context on to the property's reader.
        fresh->setURIContext(_uriContext);
        // Returning before the push keeps an unreadable value from leaving an empty symbol in the
        // style.
        if (!fresh->readDeclaration(key, value))
            return false;
        _symbols.push_back(fresh);
        return true;
    }
    return false;
}

bool Style::readDeclaration(const std::string& key, const std::string& value)
{
    // Recorded before it is tried and whatever the outcome, so declarations that no symbol
    // understands are still written out later.
    _declared.add(key, value);
    return applyDeclaration(key, value);
}

void Style::fromSLD(const Config& declarations)
{
    for (const Config& c : declarations.children())
        readDeclaration(c.key(), c.value());
}

Config Style::symbolDeclarations() const
{
    Config out;
    for (const auto& s : _symbols) {
        if (s.valid())
            s->writeDeclarations(out);
    }
    return out;
}

// Rebuilds the declaration list in its original order. For example, point-size:3 followed by
// point-size:5 leaves the symbol at 5: the first entry differs from the current value and is
// written as 5, and the second is dropped because point-size is already covered. Likewise
// point-fill followed by point-fill-opacity becomes one point-fill that carries the alpha.
Config Style::getDeclarations() const
{
    const Config current = symbolDeclarations();
    std::set<std::string> covered;
    Config out;
    for (const Config& d : _declared.children()) {
        // What this declaration alone means to the symbols.
        Style alone;
        alone.applyDeclaration(d.key(), d.value());
        const Config meaning = alone.symbolDeclarations();
        if (meaning.children().empty()) {
            // No symbol reads it: kept as written.
            out.add(d.key(), d.value());
            continue;
        }
        bool unchanged = true;
        for (const Config& m : meaning.children()) {
            const Config* cur = current.child_ptr(m.key());
            // Fails if the symbol no longer has the key, if its value differs, or if an earlier
            // entry already accounted for it.
            if (!cur || cur->value() != m.value() || covered.count(m.key()))
                unchanged = false;
        }
        if (unchanged) {
            out.add(d.key(), d.value());
            for (const Config& m : meaning.children())
                covered.insert(m.key());
            continue;
        }
        // Changed: in its place, the current values of what changed, plus
        // whatever it implied that those alone would not.
        std::set<std::string> changed;
        for (const Config& m : meaning.children()) {
            const Config* cur = current.child_ptr(m.key());
            if (cur && !covered.count(m.key()) && cur->value() != m.value())
                changed.insert(m.key());
        }
        // Replays just the changed values on an empty style, to learn what else they bring along.
        Style probe;
        for (const Config& m : meaning.children()) {
            if (changed.count(m.key()))
                probe.applyDeclaration(m.key(), current.value(m.key()));
        }
        const Config implied = probe.symbolDeclarations();
        for (const Config& m : meaning.children()) {
            const Config* cur = current.child_ptr(m.key());
            if (!cur || covered.count(m.key()))
                continue;
            const Config* imp = implied.child_ptr(m.key());
            // Suppose a declaration stood for A and B, and only A changed. A is written; B follows
            // only if reading A alone would not already give B its current value.
            if (changed.count(m.key()) || !imp || imp->value() != cur->value())
                out.add(m.key(), cur->value());
        }
        // Covers the keys that were not written too, so later entries and the closing loop do not
        // bring them back.
        for (const Config& m : meaning.children())
            covered.insert(m.key());
    }
    // Values set directly on symbols, with no declaration behind them, come last.
    for (const Config& c : current.children()) {
        if (!covered.count(c.key())) {
            out.add(c);
            covered.insert(c.key());
        }
    }
    return out;
}

std::string Style::getCSS(bool asRule) const
{
    std::string text;
    const Config declarations = getDeclarations();
    for (const Config& d : declarations.children())
        text += d.key() + ":" + cssValue(d.key(), d.value()) + ";";
    // Gives text such as roads{point-size:5;}, with "default" standing in for an empty name.
    if (asRule)
        text = (_name.empty() ? std::string("default") : _name) + "{" + text + "}";
    return text;
}

Config Style::getConfig(bool keepOrigType) const
{
    Config conf("style");
    // Left out when the CSS rule written below already carries the name.
    if (!_name.empty() && !(keepOrigType && _cssRule))
        conf.add("name", _name);
    if (keepOrigType && ciEquals(_origType, "text/css")) {
        conf.setValue(getCSS(_cssRule));
        conf.add("type", "text/css");
        return conf;
    }
    Config symbols("symbols");
    for (const auto& s : _symbols) {
        if (s.valid())
            symbols.add(s->getConfig());
    }
    // Declarations no symbol reads travel in the symbols block as well.
    Config unread("unread");
    // They are grouped under one extra child because mergeConfig reads the grandchildren of the
    // symbols block and ignores the name of the block between.
    const Config declarations = getDeclarations();
    for (const Config& d : declarations.children()) {
        bool owned = false;
        for (const SymbolType& type : symbolTypes())
            owned = owned || ownsKey(type.properties(), d.key());
        if (!owned)
            unread.add(d);
    }
    if (!unread.children().empty())
        symbols.add(unread);
    if (!symbols.children().empty())
        conf.add(symbols);
    return conf;
}

void Style::mergeConfig(const Config& conf)
{
    if (!conf.referrer().empty())
        _uriContext = URIContext(conf.referrer());
    // Read before the CSS, so that an explicit name wins over the name of a rule.
    if (conf.hasValue("name"))
        _name = conf.value("name");

    const std::string type = conf.value("type");
    if (!trim(conf.value()).empty() && (type.empty() || ciEquals(type, "text/css"))) {
        const std::string css = trim(conf.value());
        ConfigSet rules;
        if (CssUtils::readConfig(css, conf.referrer(), rules)) {
            _origType = "text/css";
            // A brace marks the text as named rules; without one it is a bare list of
            // declarations. getConfig uses this to write the same form back.
            _cssRule = css.find('{') != std::string::npos;
            for (const Config& rule : rules) {
                // A rule called "default" leaves the name empty, the counterpart of what getCSS
                // writes for an unnamed style.
                if (_cssRule && _name.empty() && rule.key() != "default")
                    _name = rule.key();
                // All rules end up in this one style, so where two set the same property the later
                // one wins.
                fromSLD(rule);
            }
        }
        // Once text has been taken as CSS, the child blocks are not looked at, even if the text
        // could not be read.
        return;
    }

    for (const Config& c : conf.children()) {
        if (c.key() == "symbols") {
            for (const Config& symbolConf : c.children()) {
                for (const Config& d : symbolConf.children())
                    readDeclaration(d.key(), d.value());
            }
        } else if (c.key() != "name" && c.key() != "type" && c.key() != "url") {
            // A declaration written directly under the style block.
            if (c.children().empty())
                readDeclaration(c.key(), c.value());
        }
    }
}

} // namespace Symbology
} // namespace osgEarth
