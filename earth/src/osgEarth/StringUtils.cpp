/*
 * Provides text helpers for splitting, trimming, comparing, replacing and converting between
 * numbers and text. The parsers trim their input, demand that all of it is used, and write the
 * output only on success, so a caller can preset a default. Number conversion goes through
 * from_chars and to_chars, which ignore the locale, so the decimal sign is a point everywhere.
 */
#include <osgEarth/StringUtils>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace osgEarth {

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
char lowerChar(char c)
{
    // The cast matters: a char above 127 may be negative, and passing such a value to tolower is
    // undefined.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
char upperChar(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
} // namespace

StringTokenizer::StringTokenizer(const std::string& delims, const std::string& quotes)
    : _allowEmpties(true), _trimTokens(true)
{
    addDelims(delims);
    addQuotes(quotes);
}

StringTokenizer::StringTokenizer(const std::string& input, StringVector& output, const std::string& delims,
                                 const std::string& quotes, bool keepEmpties, bool trimTokens)
    : _allowEmpties(keepEmpties), _trimTokens(trimTokens)
{
    addDelims(delims);
    addQuotes(quotes);
    tokenize(input, output);
}

void StringTokenizer::addDelim(char delim, bool keepAsToken)
{
    _delims[delim] = keepAsToken;
}

void StringTokenizer::addDelims(const std::string& delims, bool keepAsTokens)
{
    for (char c : delims)
        addDelim(c, keepAsTokens);
}

void StringTokenizer::addQuote(char quote, bool keepInToken)
{
    _quotes[quote] = keepInToken;
}

void StringTokenizer::addQuotes(const std::string& quotes, bool keepInTokens)
{
    for (char c : quotes)
        addQuote(c, keepInTokens);
}

// Walks the input once, gathering characters until a delimiter ends the token. With comma as
// delimiter and ' as quote, "a, 'b,c' ,d" gives a then b,c then d, because delimiters inside
// quotes are plain text. An unclosed quote runs to the end of the input.
void StringTokenizer::tokenize(const std::string& input, StringVector& output) const
{
    output.clear();
    std::string token;
    bool inQuote = false;
    char quoteChar = 0;
    bool quoted = false; // the current token held a quoted run

    auto flush = [&]() {
        std::string t = _trimTokens && !quoted ? trim(token) : token;
        if (_trimTokens && quoted)
            t = trim(t);
        if (!t.empty() || _allowEmpties)
            output.push_back(t);
        token.clear();
        quoted = false;
    };

    for (char c : input) {
        if (inQuote) {
            if (c == quoteChar) {
                inQuote = false;
                if (_quotes.at(quoteChar))
                    token += c;
            } else {
                token += c;
            }
            continue;
        }
        // Quotes are looked up before delimiters, so a character registered as both acts as a
        // quote.
        auto q = _quotes.find(c);
        if (q != _quotes.end()) {
            inQuote = true;
            quoted = true;
            quoteChar = c;
            if (q->second)
                token += c;
            continue;
        }
        auto d = _delims.find(c);
        if (d != _delims.end()) {
            // The token before the delimiter goes out first, then the delimiter itself if it is to
            // be kept: "a+b" with a kept plus gives a, + and b.
            flush();
            if (d->second)
                output.push_back(std::string(1, c));
            continue;
        }
        token += c;
    }
    // The last token has no delimiter after it. Empty input therefore still gives one empty token
    // when empties are allowed.
    flush();
}

// Keeps empty parts and trims nothing: n delimiters give n + 1 parts, so "a,,b" yields three and
// empty input yields one.
StringVector split(const std::string& input, char delim)
{
    StringVector out;
    std::string::size_type start = 0;
    while (true) {
        auto pos = input.find(delim, start);
        if (pos == std::string::npos) {
            out.push_back(input.substr(start));
            break;
        }
        out.push_back(input.substr(start, pos - start));
        start = pos + 1;
    }
    return out;
}

std::string joinStrings(const StringVector& input, char delim)
{
    std::string out;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (i > 0)
            out += delim;
        out += input[i];
    }
    return out;
}

std::string trim(const std::string& in)
{
    std::string::size_type b = 0, e = in.size();
    while (b < e && isSpace(in[b]))
        ++b;
    while (e > b && isSpace(in[e - 1]))
        --e;
    return in.substr(b, e - b);
}

void trim2(std::string& str)
{
    str = trim(str);
}

std::string trimAndCompress(const std::string& in)
{
    std::string out;
    bool pendingSpace = false;
    for (char c : trim(in)) {
        // A run of blanks is only noted here and written as one space before the next character,
        // so "a \t b" becomes "a b".
        if (isSpace(c)) {
            pendingSpace = true;
        } else {
            if (pendingSpace)
                out += ' ';
            pendingSpace = false;
            out += c;
        }
    }
    return out;
}

std::string toLower(const std::string& input)
{
    std::string out(input);
    std::transform(out.begin(), out.end(), out.begin(), lowerChar);
    return out;
}

std::string toUpper(const std::string& input)
{
    std::string out(input);
    std::transform(out.begin(), out.end(), out.begin(), upperChar);
    return out;
}

bool startsWith(const std::string& ref, const std::string& pattern, bool caseSensitive)
{
    if (pattern.size() > ref.size())
        return false;
    if (caseSensitive)
        return ref.compare(0, pattern.size(), pattern) == 0;
    // The size test above guarantees that the cut piece is as long as the pattern. An empty
    // pattern matches any text.
    return ciEquals(ref.substr(0, pattern.size()), pattern);
}

bool endsWith(const std::string& ref, const std::string& pattern, bool caseSensitive)
{
    if (pattern.size() > ref.size())
        return false;
    std::string tail = ref.substr(ref.size() - pattern.size());
    return caseSensitive ? tail == pattern : ciEquals(tail, pattern);
}

bool ciEquals(const std::string& lhs, const std::string& rhs)
{
    if (lhs.size() != rhs.size())
        return false;
    for (std::size_t i = 0; i < lhs.size(); ++i) {
        if (lowerChar(lhs[i]) != lowerChar(rhs[i]))
            return false;
    }
    return true;
}

std::string& replaceIn(std::string& s, const std::string& sub, const std::string& other)
{
    // An empty search text would be found at every position, so the loop would never end.
    if (sub.empty())
        return s;
    std::string::size_type pos = 0;
    while ((pos = s.find(sub, pos)) != std::string::npos) {
        s.replace(pos, sub.size(), other);
        // Skips the inserted text, so replacing "a" with "aa" ends and does not match its own
        // output.
        pos += other.size();
    }
    return s;
}

std::string& ciReplaceIn(std::string& s, const std::string& sub, const std::string& other)
{
    if (sub.empty())
        return s;
    const std::string lsub = toLower(sub);
    std::string::size_type pos = 0;
    while (true) {
        // Lower-casing works byte for byte, so a position in the copy is valid in s. The copy is
        // made anew each round because s has changed.
        std::string lower = toLower(s);
        pos = lower.find(lsub, pos);
        if (pos == std::string::npos)
            break;
        s.replace(pos, sub.size(), other);
        pos += other.size();
    }
    return s;
}

namespace {

// Plain notation for ordinary magnitudes, the shortest exact form otherwise.
template <typename T>
std::string shortestText(T value, T small, T large)
{
    char buf[512];
    const T mag = std::fabs(value);
    std::to_chars_result r;
    // Without a precision, to_chars writes the fewest digits that read back to the same value. For
    // doubles, 0.5 gives "0.5", while 1e16 lies outside the plain range and gives "1e+16".
    if (mag == T(0) || (mag >= small && mag < large))
        r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed);
    else
        r = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::general);
    if (r.ec != std::errc())
        return "0";
    std::string s(buf, r.ptr);
    // Negative zero is written as plain zero.
    if (s == "-0")
        s = "0";
    return s;
}

} // namespace

std::string toString(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    return shortestText(value, 1e-6, 1e16);
}

std::string toString(float value)
{
    if (std::isnan(value) || std::isinf(value))
        return toString(static_cast<double>(value));
    // Stays in float: 0.1f gives "0.1", whereas widening it to double first would print the extra
    // digits of the nearest float.
    return shortestText(value, 1e-6f, 1e16f);
}

// The lead byte tells the length of the sequence, and each further byte carries six bits. For
// 0x20AC the three-byte branch gives 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, that is E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool parseDouble(const std::string& text, double& out)
{
    std::string t = trim(text);
    if (t.empty())
        return false;
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars does not accept a leading plus, so it is skipped here.
    if (*b == '+')
        ++b;
    if (b == e)
        return false;
    std::string lower = toLower(std::string(b, e));
    bool neg = !t.empty() && t[0] == '-';
    if (lower == "inf" || lower == "-inf" || lower == "infinity" || lower == "-infinity") {
        out = (neg ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
        return true;
    }
    if (lower == "nan" || lower == "-nan") {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    double v = 0.0;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    // Text left over, as in "12px", is a failure, and so is a number outside the range of double.
    if (r.ec != std::errc() || r.ptr != e)
        return false;
    out = v;
    return true;
}

namespace {

// The digits between b and e, decimal or after "0x" / "0X" hexadecimal, with
// no sign of their own; false for anything else or a value beyond the type.
bool parseMagnitude(const char* b, const char* e, unsigned long long& out)
{
    int base = 10;
    // At least one digit must follow the prefix: "0x1F" gives 31, while a bare "0x" is read as
    // decimal and fails at the x.
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
        base = 16;
        b += 2;
    }
    if (b == e || *b == '+' || *b == '-')
        return false;
    auto r = std::from_chars(b, e, out, base);
    return r.ec == std::errc() && r.ptr == e;
}

} // namespace

bool parseInteger(const std::string& text, long long& out)
{
    std::string t = trim(text);
    if (t.empty())
        return false;
    const char* b = t.data();
    const char* e = b + t.size();
    bool neg = false;
    if (*b == '+' || *b == '-') {
        neg = *b == '-';
        ++b;
    }
    // Parsed into a local, because parseMagnitude may store a value and still return false when
    // text is left over.
    unsigned long long v = 0;
    if (!parseMagnitude(b, e, v))
        return false;
    // The negative side reaches one further: 9223372036854775808 is allowed after a minus sign but
    // too large without it.
    const unsigned long long limit = neg ? static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1ULL
                                         : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (v > limit)
        return false;
    // Negating while still unsigned avoids the signed overflow that the smallest long long would
    // cause.
    out = neg ? static_cast<long long>(0ULL - v) : static_cast<long long>(v);
    return true;
}

// Takes an optional plus but no minus: parseMagnitude turns "-1" away.
bool parseUnsigned(const std::string& text, unsigned long long& out)
{
    std::string t = trim(text);
    if (t.empty())
        return false;
    const char* b = t.data();
    if (*b == '+')
        ++b;
    unsigned long long v = 0;
    if (!parseMagnitude(b, t.data() + t.size(), v))
        return false;
    out = v;
    return true;
}

// The return value tells whether the text was understood, and out holds the meaning: "No" returns
// true with out set to false.
bool parseBool(const std::string& text, bool& out)
{
    std::string t = toLower(trim(text));
    if (t == "true" || t == "yes" || t == "on" || t == "1") {
        out = true;
        return true;
    }
    if (t == "false" || t == "no" || t == "off" || t == "0") {
        out = false;
        return true;
    }
    return false;
}

} // namespace osgEarth
