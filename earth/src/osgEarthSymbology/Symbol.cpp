/*
 * Carries out reading and writing for symbols by walking the property table that getProperties
 * supplies. Keys match regardless of case, and the table's order sets the writing order.
 */
#include <osgEarthSymbology/Symbol>

namespace osgEarth {
namespace Symbology {

namespace detail {
// Ignores case, outer blanks and the choice of underscore or hyphen, so " Per_Vertex " matches
// "per-vertex".
bool enumNameMatches(const std::string& value, const char* name)
{
    std::string v = toLower(trim(value));
    std::string n = toLower(name);
    replaceIn(v, "_", "-");
    replaceIn(n, "_", "-");
    return v == n;
}
} // namespace detail

Symbol::Symbol(const Config& conf)
{
    // Only the context is taken here, as the derived fields do not exist yet; derived constructors
    // call mergeConfig once they do.
    _uriContext = URIContext(conf.referrer());
}

Symbol::Symbol(const Symbol& rhs, const osg::CopyOp& op)
    : osg::Object(rhs, op), _script(rhs._script), _uriContext(rhs._uriContext)
{
}

bool Symbol::hasProperty(const std::string& key) const
{
    for (const SymbolProperty& p : getProperties()) {
        if (ciEquals(p.key, key))
            return true;
    }
    return false;
}

bool Symbol::readDeclaration(const std::string& key, const std::string& value)
{
    for (const SymbolProperty& p : getProperties()) {
        if (ciEquals(p.key, key))
            return p.read(*this, value, _uriContext);
    }
    return false;
}

void Symbol::writeDeclarations(Config& out) const
{
    for (const SymbolProperty& p : getProperties())
        p.write(*this, out);
}

Config Symbol::getConfig() const
{
    Config conf(symbolKind());
    writeDeclarations(conf);
    return conf;
}

void Symbol::mergeConfig(const Config& conf)
{
    if (!conf.referrer().empty())
        _uriContext = URIContext(conf.referrer());
    // The result is ignored, so one unknown or unreadable entry does not stop the rest.
    for (const Config& c : conf.children())
        readDeclaration(c.key(), c.value());
}

} // namespace Symbology
} // namespace osgEarth
