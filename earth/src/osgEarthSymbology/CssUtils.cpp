/*
 * Parses a CSS-like style sheet into one Config per rule, with the selector as key and the
 * declarations as children. readConfig scans the text once, tracking quotes, comments and braces,
 * and passes each block of declarations to readDeclarations, which splits it and unquotes the
 * values. Declarations outside braces are gathered into a single rule named "default". Results are
 * collected in a local list and reach the output only after the whole text has parsed, so a
 * failure leaves the output unchanged.
 */
#include <osgEarth/StringUtils>
#include <osgEarthSymbology/CssUtils>

namespace osgEarth {
namespace Symbology {

namespace {

// Removes the quotes that delimit quoted runs of a value.
std::string unquote(const std::string& value)
{
    // Only the quote character that opened a run closes it, so "it's" in double quotes keeps its
    // apostrophe.
    std::string out;
    char quote = 0;
    for (char c : value) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return trim(out);
}

// Splits a declaration list at ";" outside quotes into (key, value) children.
void readDeclarations(const std::string& text, Config& rule)
{
    std::string current;
    char quote = 0;
    // Turns the text gathered so far into one child. Blank pieces, as left by a trailing ";", are
    // dropped, and a declaration without a colon becomes a key with an empty value.
    auto flush = [&]() {
        const std::string decl = trim(current);
        current.clear();
        if (decl.empty())
            return;
        // The key ends at the first ":" outside quotes.
        std::string::size_type colon = std::string::npos;
        char q = 0;
        for (std::string::size_type i = 0; i < decl.size(); ++i) {
            const char c = decl[i];
            if (q) {
                if (c == q)
                    q = 0;
            } else if (c == '"' || c == '\'') {
                q = c;
            } else if (c == ':') {
                // Stopping at the first colon leaves later ones in the value: "time: 10:30" gives
                // key "time" and value "10:30".
                colon = i;
                break;
            }
        }
        const std::string key = trim(colon == std::string::npos ? decl : decl.substr(0, colon));
        if (key.empty())
            return;
        const std::string value = colon == std::string::npos ? std::string() : unquote(decl.substr(colon + 1));
        rule.add(key, value);
    };
    for (char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
            // The quotes stay in the text because flush needs them to tell a quoted colon from a
            // real one; unquote removes them from the value afterwards.
            current += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            current += c;
        } else if (c == ';') {
            flush();
        } else {
            current += c;
        }
    }
    // The last declaration needs no closing ";".
    flush();
}

} // namespace

bool CssUtils::readConfig(const std::string& css, const std::string& referrer, ConfigSet& output)
{
    ConfigSet rules;
    Config loose("default");
    bool haveLoose = false;
    // Marks where the loose rule belongs in the order of rules. The iterator stays valid while
    // more rules are added because list insertions do not move elements.
    std::list<Config>::iterator loosePos = rules.end();

    std::string outside; // text outside rules: a selector, or loose declarations
    std::string inside;
    bool inRule = false;
    char quote = 0;
    const std::size_t n = css.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = css[i];
        // Inside quotes, braces and comment openers are ordinary text, so this test must come
        // before the others.
        if (quote) {
            (inRule ? inside : outside) += c;
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '/' && i + 1 < n && css[i + 1] == '*') {
            const std::size_t end = css.find("*/", i + 2);
            if (end == std::string::npos)
                return false;
            // This lands on the final "/", and the loop's increment steps past it.
            i = end + 1;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            (inRule ? inside : outside) += c;
            continue;
        }
        if (c == '{') {
            if (inRule)
                return false; // nested rule
            // Declarations before the selector belong to the loose list.
            std::string selector = outside;
            // In "a: 1; road {" the text up to the last ";" is loose and "road" is the selector.
            const std::string::size_type semi = selector.rfind(';');
            if (semi != std::string::npos) {
                const std::string looseText = selector.substr(0, semi + 1);
                readDeclarations(looseText, loose);
                if (!haveLoose) {
                    // An empty placeholder holds the position of the first loose text; later loose
                    // declarations join the same rule, which is filled in after the scan.
                    rules.push_back(Config());
                    loosePos = std::prev(rules.end());
                    haveLoose = true;
                }
                selector = selector.substr(semi + 1);
            }
            selector = trim(selector);
            if (selector.empty())
                return false;
            rules.push_back(Config(selector));
            outside.clear();
            inside.clear();
            inRule = true;
            continue;
        }
        if (c == '}') {
            if (!inRule)
                return false;
            readDeclarations(inside, rules.back());
            inside.clear();
            inRule = false;
            continue;
        }
        (inRule ? inside : outside) += c;
    }
    // An open quote or a missing "}" makes the whole sheet invalid.
    if (quote || inRule)
        return false;
    // A text without braces ends up here entirely, so a bare list of declarations is accepted too.
    if (!trim(outside).empty()) {
        readDeclarations(outside, loose);
        if (!haveLoose) {
            rules.push_back(Config());
            loosePos = std::prev(rules.end());
            haveLoose = true;
        }
    }
    if (haveLoose) {
        // Loose text such as a lone ";" yields no declarations, and its placeholder is removed.
        if (loose.children().empty())
            rules.erase(loosePos);
        else
            *loosePos = loose;
    }
    for (Config& r : rules) {
        r.setReferrer(referrer);
        output.push_back(r);
    }
    return true;
}

} // namespace Symbology
} // namespace osgEarth
