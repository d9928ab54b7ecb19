/*
 * Evaluates style expressions whose bracketed names stand for values supplied at run time. Both
 * expression classes keep the source text and, in init(), give each distinct name an index into a
 * list of values; set() fills that list and eval() reads it. NumericExpression parses its text
 * with the Evaluator on each evaluation, whereas StringExpression splits its text once into pieces
 * and then only joins them. Replacing the source runs init() again, which discards the values set
 * before.
 */
#include <osgEarth/StringUtils>
#include <osgEarthSymbology/Expression>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace osgEarth {
namespace Symbology {

namespace {

// Recursive-descent evaluation of the numeric grammar:
//   expr := term (('+'|'-') term)*
//   term := unary (('*'|'/'|'%') unary)*
//   unary := ('-'|'+') unary | primary
//   primary := number | '[' name ']' | '(' expr ')' | ('min'|'max') '(' expr ',' expr ')'
class Evaluator
{
public:
    // Stores references only, so the text and the lookup function must outlive the evaluator.
    Evaluator(const std::string& s, const std::function<double(const std::string&)>& lookup) : _s(s), _lookup(lookup) {}

    bool run(double& out)
    {
        if (!expr(out, 0))
            return false;
        ws();
        // Text left over after a complete expression is an error, so "2 3" fails rather than
        // giving 2.
        return _p == _s.size();
    }

private:
    void ws()
    {
        while (_p < _s.size() && std::isspace(static_cast<unsigned char>(_s[_p])))
            ++_p;
    }

    bool expr(double& out, int depth)
    {
        // The depth grows with each parenthesis, min or max argument and sign, and the limit keeps
        // deeply nested input from exhausting the stack. Long flat sums do not add to it.
        if (depth > 200 || !term(out, depth))
            return false;
        while (true) {
            ws();
            if (_p < _s.size() && (_s[_p] == '+' || _s[_p] == '-')) {
                const char op = _s[_p++];
                double rhs;
                if (!term(rhs, depth))
                    return false;
                // Folding into out as it goes makes the operators left-associative: "10 - 4 - 3"
                // is 6 and then 3. Products are finished inside term(), so "2 + 3 * 4" gives 14.
                out = op == '+' ? out + rhs : out - rhs;
            } else
                return true;
        }
    }

    bool term(double& out, int depth)
    {
        if (!unary(out, depth))
            return false;
        while (true) {
            ws();
            if (_p < _s.size() && (_s[_p] == '*' || _s[_p] == '/' || _s[_p] == '%')) {
                const char op = _s[_p++];
                double rhs;
                if (!unary(rhs, depth))
                    return false;
                if (op == '*')
                    out *= rhs;
                else if (op == '/')
                    out /= rhs;
                else
                    out = std::fmod(out, rhs);
            } else
                return true;
        }
    }

    // Signs are handled below the level of "*", which allows "2 * -3", and the recursion accepts
    // runs such as "--3".
    bool unary(double& out, int depth)
    {
        ws();
        if (_p < _s.size() && (_s[_p] == '-' || _s[_p] == '+')) {
            const char op = _s[_p++];
            if (depth > 200 || !unary(out, depth + 1))
                return false;
            if (op == '-')
                out = -out;
            return true;
        }
        return primary(out, depth);
    }

    bool primary(double& out, int depth)
    {
        ws();
        if (_p >= _s.size())
            return false;
        const char c = _s[_p];
        if (c == '(') {
            ++_p;
            if (!expr(out, depth + 1))
                return false;
            ws();
            if (_p >= _s.size() || _s[_p] != ')')
                return false;
            ++_p;
            return true;
        }
        if (c == '[') {
            const std::size_t end = _s.find(']', _p + 1);
            if (end == std::string::npos)
                return false;
            // The name is taken exactly as written between the brackets, spaces included, as
            // variableNames does; the two must agree for the lookup to find its index.
            out = _lookup(_s.substr(_p + 1, end - _p - 1));
            _p = end + 1;
            return true;
        }
        if (_s.compare(_p, 3, "min") == 0 || _s.compare(_p, 3, "max") == 0) {
            // The second letter tells the two functions apart.
            const bool isMin = _s[_p + 1] == 'i';
            _p += 3;
            ws();
            if (_p >= _s.size() || _s[_p] != '(')
                return false;
            ++_p;
            double a, b;
            if (!expr(a, depth + 1))
                return false;
            ws();
            if (_p >= _s.size() || _s[_p] != ',')
                return false;
            ++_p;
            if (!expr(b, depth + 1))
                return false;
            ws();
            if (_p >= _s.size() || _s[_p] != ')')
                return false;
            ++_p;
            out = isMin ? std::min(a, b) : std::max(a, b);
            return true;
        }
        const std::size_t start = _p;
        // A sign belongs to the number only directly after an exponent letter: "1e-3" is read
        // whole, while "1-3" stops after the 1 and leaves the minus to expr().
        while (_p < _s.size() &&
               (std::isdigit(static_cast<unsigned char>(_s[_p])) || _s[_p] == '.' || _s[_p] == 'e' || _s[_p] == 'E' ||
                ((_s[_p] == '-' || _s[_p] == '+') && _p > start && (_s[_p - 1] == 'e' || _s[_p - 1] == 'E'))))
            ++_p;
        // The scan is loose and would take "1.2.3"; parseDouble has the final say on whether the
        // run is a number.
        return _p > start && parseDouble(_s.substr(start, _p - start), out);
    }

    const std::string& _s;
    const std::function<double(const std::string&)>& _lookup;
    std::size_t _p = 0;
};

// Names of the bracketed variables of a text, in order of first use.
std::vector<std::string> variableNames(const std::string& s)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::size_t p = 0;
    while ((p = s.find('[', p)) != std::string::npos) {
        const std::size_t end = s.find(']', p + 1);
        // An unclosed bracket ends the search here, and the Evaluator later rejects the text.
        if (end == std::string::npos)
            break;
        const std::string name = s.substr(p + 1, end - p - 1);
        if (seen.insert(name).second)
            names.push_back(name);
        p = end + 1;
    }
    return names;
}

} // namespace

// --- NumericExpression ------------------------------------------------------

NumericExpression::NumericExpression(const std::string& expr) : _src(trim(expr))
{
    init();
}

NumericExpression::NumericExpression(double staticValue)
{
    setLiteral(staticValue);
}

NumericExpression::NumericExpression(const Config& conf)
{
    mergeConfig(conf);
}

void NumericExpression::init()
{
    _vars.clear();
    _index.clear();
    _values.clear();
    unsigned i = 0;
    for (const std::string& name : variableNames(_src)) {
        // For "[a] * [b] + [a]" this gives a index 0 and b index 1. _vars, _index and _values must
        // keep to the same numbering.
        _index[name] = i;
        _vars.emplace_back(name, i++);
    }
    // Variables start at 0, so evaluating before they are set uses zeros.
    _values.assign(_vars.size(), 0.0);
}

// Only the index of the pair is used, which avoids a search by name; the pair should come from
// this expression since its last init(). An index out of range is ignored.
void NumericExpression::set(const Variable& var, double value)
{
    if (var.second < _values.size())
        _values[var.second] = value;
}

// A name the expression does not use is ignored, so a caller may offer values without checking
// first.
void NumericExpression::set(const std::string& name, double value)
{
    auto i = _index.find(name);
    if (i != _index.end())
        _values[i->second] = value;
}

// Empty or malformed text gives NaN, which callers can test for; division by zero is not a parse
// error and follows floating-point rules.
double NumericExpression::eval() const
{
    if (_src.empty())
        return std::numeric_limits<double>::quiet_NaN();
    // A named std::function is needed because the Evaluator keeps a reference to it; a temporary
    // made from the lambda would be gone before run().
    std::function<double(const std::string&)> lookup = [this](const std::string& name) {
        auto i = _index.find(name);
        return i != _index.end() ? _values[i->second] : 0.0;
    };
    double out = 0.0;
    Evaluator e(_src, lookup);
    if (!e.run(out))
        return std::numeric_limits<double>::quiet_NaN();
    return out;
}

void NumericExpression::setLiteral(double staticValue)
{
    // The number goes through text so that literals and parsed expressions share one path; a
    // negative value is read back through the unary minus.
    _src = toString(staticValue);
    init();
}

Config NumericExpression::getConfig() const
{
    return Config("numeric_expression", _src);
}

void NumericExpression::mergeConfig(const Config& conf)
{
    _src = trim(conf.value());
    init();
}

// --- StringExpression -------------------------------------------------------

StringExpression::StringExpression(const std::string& expr) : _src(expr)
{
    init();
}

StringExpression::StringExpression(const std::string& expr, const URIContext& uriContext)
    : _src(expr), _uriContext(uriContext)
{
    init();
}

StringExpression::StringExpression(const Config& conf)
{
    mergeConfig(conf);
}

// Splits the source into literal and variable pieces. "[name] 'km'" becomes the variable name
// followed by the literal " km": the space outside the quotes is kept and the quotes are dropped.
void StringExpression::init()
{
    _pieces.clear();
    _vars.clear();
    _index.clear();
    std::string literal;
    std::size_t i = 0;
    auto flushLiteral = [&]() {
        if (!literal.empty())
            _pieces.push_back(Piece{false, literal, 0});
        literal.clear();
    };
    while (i < _src.size()) {
        const char c = _src[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = _src.find(c, i + 1);
            if (end == std::string::npos) {
                literal += _src.substr(i); // an unclosed quote is literal text
                break;
            }
            // Quoted text is copied without looking for brackets, so '[x]' in quotes stays
            // literal.
            literal += _src.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == '[') {
            const std::size_t end = _src.find(']', i + 1);
            if (end == std::string::npos) {
                // Like an unclosed quote, an unclosed bracket turns the rest of the source into
                // literal text instead of an error.
                literal += _src.substr(i);
                break;
            }
            // Pending literal text must go in before the variable, or the pieces would be out of
            // order.
            flushLiteral();
            const std::string name = _src.substr(i + 1, end - i - 1);
            // emplace leaves an existing entry alone, so a repeated name reuses its first index:
            // "[a]-[a]" has three pieces but one variable, and one set() fills both places.
            const auto known = _index.emplace(name, static_cast<unsigned>(_vars.size()));
            const unsigned index = known.first->second;
            if (known.second)
                _vars.emplace_back(name, index);
            _pieces.push_back(Piece{true, name, index});
            i = end + 1;
            continue;
        }
        literal += c;
        ++i;
    }
    flushLiteral();
    _values.assign(_vars.size(), std::string());
}

void StringExpression::set(const Variable& var, const std::string& value)
{
    if (var.second < _values.size())
        _values[var.second] = value;
}

void StringExpression::set(const std::string& name, const std::string& value)
{
    auto i = _index.find(name);
    if (i != _index.end())
        _values[i->second] = value;
}

const std::string& StringExpression::eval() const
{
    // The result is built in a member and returned by reference, so the next eval() on this object
    // overwrites it; copy it to keep it. Unset variables contribute empty text.
    _result.clear();
    for (const Piece& p : _pieces)
        _result += p.variable ? _values[p.index] : p.text;
    return _result;
}

void StringExpression::setLiteral(const std::string& value)
{
    // Quoting keeps brackets in the value from being read as variables. Single quotes are chosen
    // when the value contains a double one, as in 12" pipe.
    const char quote = value.find('"') == std::string::npos ? '"' : '\'';
    _src = std::string(1, quote) + value + std::string(1, quote);
    init();
}

Config StringExpression::getConfig() const
{
    Config conf("string_expression", _src);
    // The referrer travels with the text, and mergeConfig rebuilds the URI context from it.
    conf.setReferrer(_uriContext.referrer());
    return conf;
}

void StringExpression::mergeConfig(const Config& conf)
{
    _src = conf.value();
    _uriContext = URIContext(conf.referrer());
    init();
}

} // namespace Symbology
} // namespace osgEarth
