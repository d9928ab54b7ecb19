/*
 * Implements a tree of keyed text values, with lookup, editing, referrer inheritance and
 * conversion to and from JSON. Edits go through add() and remove(), and add() passes the parent's
 * referrer down to the stored copy. Comments and the original spelling of a value live in a
 * separate form that copies of a Config may share, so it is cloned before each change. For JSON, a
 * Config is turned into a JValue tree and then into text; reading takes the same two steps
 * backwards.
 */
#include <osgEarth/Config>
#include <osgEarth/JsonUtils>

#include <cctype>
#include <cstdio>
#include <map>
#include <vector>

namespace osgEarth {

// Overwrites this node's referrer but only fills gaps below it. An empty value is ignored, so this
// cannot be used to clear a referrer.
void Config::setReferrer(const std::string& value)
{
    if (value.empty())
        return;
    _referrer = value;
    for (Config& c : _children)
        c.inheritReferrer(value);
}

void Config::inheritReferrer(const std::string& value)
{
    if (value.empty())
        return;
    if (_referrer.empty())
        _referrer = value;
    // Passes on this node's own referrer, not the argument. If the parent has A and this node
    // already has B, children without one receive B.
    for (Config& c : _children)
        c.inheritReferrer(_referrer);
}

// Returns copies, so changing them does not affect this Config; use mutable_child() to edit in
// place.
ConfigSet Config::children(const std::string& key) const
{
    ConfigSet out;
    for (const Config& c : _children) {
        if (c.key() == key)
            out.push_back(c);
    }
    return out;
}

bool Config::hasChild(const std::string& key) const
{
    return child_ptr(key) != nullptr;
}

const Config& Config::child(const std::string& key) const
{
    // Shared stand-by for a missing key, so the returned reference is valid even when nothing
    // matches. Use hasChild() or child_ptr() to tell a missing child from an empty one.
    static const Config s_empty;
    const Config* c = child_ptr(key);
    return c ? *c : s_empty;
}

const Config* Config::child_ptr(const std::string& key) const
{
    for (const Config& c : _children) {
        if (c.key() == key)
            return &c;
    }
    return nullptr;
}

Config* Config::mutable_child(const std::string& key)
{
    for (Config& c : _children) {
        if (c.key() == key)
            return &c;
    }
    return nullptr;
}

// Searches depth first: everything below the first child is visited before the second child. A
// deep match can therefore win over a direct child that comes later.
const Config* Config::find(const std::string& key, bool checkThis) const
{
    if (checkThis && _key == key)
        return this;
    for (const Config& c : _children) {
        if (const Config* r = c.find(key, true))
            return r;
    }
    return nullptr;
}

Config* Config::find(const std::string& key, bool checkThis)
{
    return const_cast<Config*>(static_cast<const Config*>(this)->find(key, checkThis));
}

void Config::remove(const std::string& key)
{
    // Drops all direct children with this key, not just the first; deeper levels are not searched.
    _children.remove_if([&](const Config& c) { return c.key() == key; });
}

void Config::clear()
{
    _key.clear();
    _defaultValue.clear();
    _children.clear();
}

void Config::add(const Config& conf)
{
    _children.push_back(conf);
    // Applied to the stored copy, so the caller's object stays unchanged and a referrer already
    // set on it is kept.
    _children.back().inheritReferrer(_referrer);
}

void Config::add(const std::string& key, const Config& conf)
{
    Config copy(conf);
    copy.setKey(key);
    add(copy);
}

void Config::add(const ConfigSet& set)
{
    for (const Config& c : set)
        add(c);
}

void Config::update(const Config& conf)
{
    // Copy first: conf may be one of our own children.
    Config copy(conf);
    // All children with the key give way to a single one, which goes to the end of the list rather
    // than into the old position.
    remove(copy.key());
    add(copy);
}

void Config::set(const std::string& key, const Config& conf)
{
    Config copy(conf);
    copy.setKey(key);
    update(copy);
}

void Config::merge(const Config& rhs)
{
    // A copy is walked because rhs may be this Config or one of its children, whose entries the
    // removal would destroy.
    Config copy(rhs);
    // Removal finishes before anything is added. In a single loop, two "layer" children in rhs
    // would lose the first one when the second was handled.
    for (const Config& c : copy._children)
        remove(c.key());
    for (const Config& c : copy._children)
        add(c);
}

std::string Config::value(const std::string& key) const
{
    const Config* c = child_ptr(key);
    return c ? c->value() : std::string();
}

namespace {
// Returned by reference when a Config has no form, so the getters never refer to a temporary.
const std::vector<std::string> s_noComments;
const std::string s_noText;
} // namespace

Config::DocumentForm& Config::form()
{
    // Copies of a Config can point to the same form, so a write goes to a fresh clone and the
    // others keep theirs. References obtained earlier from the getters may not outlive this call.
    auto own = _form ? std::make_shared<DocumentForm>(*_form) : std::make_shared<DocumentForm>();
    _form = own;
    return *own;
}

const std::vector<std::string>& Config::commentsBefore() const
{
    return _form ? _form->before : s_noComments;
}

const std::vector<std::string>& Config::commentsInside() const
{
    return _form ? _form->inside : s_noComments;
}

const std::vector<std::string>& Config::commentsAfter() const
{
    return _form ? _form->after : s_noComments;
}

void Config::setCommentsBefore(const std::vector<std::string>& comments)
{
    // With no form yet, an empty list needs no allocation. With one, the empty list must still be
    // stored in order to erase the old comments. The other setters follow the same rule.
    if (_form || !comments.empty())
        form().before = comments;
}

void Config::setCommentsInside(const std::vector<std::string>& comments)
{
    if (_form || !comments.empty())
        form().inside = comments;
}

void Config::setCommentsAfter(const std::vector<std::string>& comments)
{
    if (_form || !comments.empty())
        form().after = comments;
}

const std::string& Config::valueAsWritten() const
{
    return _form ? _form->text : s_noText;
}

void Config::setValueAsWritten(const std::string& text)
{
    if (_form || !text.empty())
        form().text = text;
}

void Config::takeDocumentForm(const Config& other)
{
    _form = other._form;
}

// Prefers the original spelling only while it still means the current value. Text " 5 " is used
// with value "5", but once the value is "6" the trimmed text no longer matches and the value
// itself is returned.
const std::string& Config::valueToWrite() const
{
    const std::string& text = valueAsWritten();
    return !text.empty() && text != _defaultValue && trim(text) == _defaultValue ? text : _defaultValue;
}

bool Config::hasDocumentForm() const
{
    return _form && (!_form->before.empty() || !_form->inside.empty() || !_form->after.empty() ||
                     &valueToWrite() != &_defaultValue);
}

bool Config::operator==(const Config& rhs) const
{
    // Comments, written text and referrer do not count towards equality, but the order of the
    // children does.
    return _key == rhs._key && _defaultValue == rhs._defaultValue && _children == rhs._children;
}

// ---------------------------------------------------------------------------
// JSON

namespace {

// A minimal JSON value: enough to write a Config and read it back.
struct JValue
{
    enum Type
    {
        NUL,
        STRING,
        OBJECT,
        ARRAY
    } type = NUL;
    std::string str;
    std::map<std::string, JValue> object; // sorted keys: deterministic text
    std::vector<JValue> array;
};

void writeValue(std::string& out, const JValue& v, bool pretty, int depth)
{
    // Members are indented three spaces per level, one level deeper than the closing bracket: at
    // depth 1 that is six spaces for members and three for the bracket.
    const std::string indent = pretty ? std::string(3 * (depth + 1), ' ') : std::string();
    const std::string closeIndent = pretty ? std::string(3 * depth, ' ') : std::string();
    switch (v.type) {
    case JValue::NUL:
        out += "null";
        break;
    case JValue::STRING:
        appendJsonString(out, v.str);
        break;
    case JValue::OBJECT: {
        if (v.object.empty()) {
            out += "{}";
            break;
        }
        out += '{';
        bool first = true;
        for (const auto& kv : v.object) {
            if (!first)
                out += ',';
            first = false;
            if (pretty)
                out += '\n' + indent;
            appendJsonString(out, kv.first);
            out += pretty ? " : " : ":";
            writeValue(out, kv.second, pretty, depth + 1);
        }
        if (pretty)
            out += '\n' + closeIndent;
        out += '}';
        break;
    }
    case JValue::ARRAY: {
        if (v.array.empty()) {
            out += "[]";
            break;
        }
        out += '[';
        for (std::size_t i = 0; i < v.array.size(); ++i) {
            if (i > 0)
                out += ',';
            if (pretty)
                out += '\n' + indent;
            writeValue(out, v.array[i], pretty, depth + 1);
        }
        if (pretty)
            out += '\n' + closeIndent;
        out += ']';
        break;
    }
    }
}

JValue stringValue(const std::string& s)
{
    JValue v;
    v.type = JValue::STRING;
    v.str = s;
    return v;
}

// A simple Config becomes one member, key to value. Others use "$key" and "$value" for their own
// data beside the members for their children. Only the relative order of children with equal keys
// survives, since object members are sorted.
JValue conf2json(const Config& conf)
{
    JValue value;
    value.type = JValue::OBJECT;
    if (conf.isSimple()) {
        value.object[conf.key()] = stringValue(conf.value());
        return value;
    }
    if (!conf.key().empty())
        value.object["$key"] = stringValue(conf.key());
    if (!conf.value().empty())
        value.object["$value"] = stringValue(conf.value());

    // Children binned by key, keeping document order within a key.
    std::map<std::string, std::vector<const Config*>> sets;
    std::vector<std::string> order;
    for (const Config& c : conf.children()) {
        auto& bin = sets[c.key()];
        if (bin.empty())
            order.push_back(c.key());
        bin.push_back(&c);
    }
    for (const std::string& key : order) {
        const auto& bin = sets[key];
        if (bin.size() == 1) {
            const Config& c = *bin.front();
            if (c.isSimple())
                value.object[key] = stringValue(c.value());
            else
                value.object[key] = conf2json(c);
        } else {
            // An object cannot repeat a member name, so children sharing a key go into one array.
            // Two simple "layer" children a and b become
            // "layer_$set":[{"layer":"a"},{"layer":"b"}].
            JValue arr;
            arr.type = JValue::ARRAY;
            for (const Config* c : bin)
                arr.array.push_back(conf2json(*c));
            value.object[key + "_$set"] = arr;
        }
    }
    return value;
}

// Recursive descent over the text with _p as the cursor. Each method moves _p past what it
// accepts, and a false result ends the whole parse. The text is held by reference and must outlive
// the reader.
class JsonReader
{
public:
    explicit JsonReader(const std::string& text) : _s(text) {}

    bool parse(JValue& out)
    {
        if (!value(out, 0))
            return false;
        // Trailing white space is allowed, but other text after the root value fails the parse.
        ws();
        return _p == _s.size();
    }

private:
    void ws()
    {
        while (_p < _s.size() && (_s[_p] == ' ' || _s[_p] == '\t' || _s[_p] == '\n' || _s[_p] == '\r'))
            ++_p;
    }

    bool literal(const char* word)
    {
        std::string w(word);
        // compare() stops at the end of the text, so a cut-off word simply does not match. _p must
        // not lie beyond the end, or compare() throws.
        if (_s.compare(_p, w.size(), w) != 0)
            return false;
        _p += w.size();
        return true;
    }

    bool hex4(unsigned& cp)
    {
        // Checked once up front, so the loop can read four characters without further tests.
        if (_p + 4 > _s.size())
            return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            char c = _s[_p++];
            cp <<= 4;
            if (c >= '0' && c <= '9')
                cp |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                cp |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                cp |= static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    bool string(std::string& out)
    {
        if (_p >= _s.size() || _s[_p] != '"')
            return false;
        ++_p;
        while (_p < _s.size()) {
            char c = _s[_p++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (_p >= _s.size())
                return false;
            char e = _s[_p++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                unsigned cp;
                if (!hex4(cp))
                    return false;
                // Characters above 0xFFFF are written as two escapes, a high half followed by a
                // low half. D83D and DE00 combine as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
                // length test covers the six characters of the second escape.
                if (cp >= 0xD800 && cp < 0xDC00 && _p + 6 <= _s.size() && _s[_p] == '\\' && _s[_p + 1] == 'u') {
                    _p += 2;
                    unsigned lo;
                    if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    bool value(JValue& out, int depth)
    {
        // Limits the recursion, so deeply nested input fails instead of exhausting the stack.
        if (depth > 512)
            return false;
        ws();
        if (_p >= _s.size())
            return false;
        char c = _s[_p];
        if (c == '"') {
            out.type = JValue::STRING;
            return string(out.str);
        }
        if (c == '{') {
            ++_p;
            out.type = JValue::OBJECT;
            ws();
            if (_p < _s.size() && _s[_p] == '}') {
                ++_p;
                return true;
            }
            while (true) {
                ws();
                std::string key;
                if (!string(key))
                    return false;
                ws();
                if (_p >= _s.size() || _s[_p] != ':')
                    return false;
                ++_p;
                JValue v;
                if (!value(v, depth + 1))
                    return false;
                // A repeated member name overwrites the earlier one, so the last wins.
                out.object[key] = v;
                ws();
                if (_p < _s.size() && _s[_p] == ',') {
                    ++_p;
                    // Another member must follow a comma: in {"a":1,} the next string() call meets
                    // the brace and fails.
                    continue;
                }
                if (_p < _s.size() && _s[_p] == '}') {
                    ++_p;
                    return true;
                }
                return false;
            }
        }
        if (c == '[') {
            ++_p;
            out.type = JValue::ARRAY;
            ws();
            if (_p < _s.size() && _s[_p] == ']') {
                ++_p;
                return true;
            }
            while (true) {
                JValue v;
                if (!value(v, depth + 1))
                    return false;
                out.array.push_back(v);
                ws();
                if (_p < _s.size() && _s[_p] == ',') {
                    ++_p;
                    continue;
                }
                if (_p < _s.size() && _s[_p] == ']') {
                    ++_p;
                    return true;
                }
                return false;
            }
        }
        if (literal("null")) {
            out.type = JValue::NUL;
            return true;
        }
        if (literal("true")) {
            out.type = JValue::STRING;
            out.str = "true";
            return true;
        }
        if (literal("false")) {
            out.type = JValue::STRING;
            out.str = "false";
            return true;
        }
        // A number: kept as its text.
        std::size_t start = _p;
        while (_p < _s.size() && (std::isdigit(static_cast<unsigned char>(_s[_p])) || _s[_p] == '-' || _s[_p] == '+' ||
                                  _s[_p] == '.' || _s[_p] == 'e' || _s[_p] == 'E'))
            ++_p;
        // Nothing was consumed, so this is no known kind of value. It also rejects the closing
        // bracket after a trailing comma in an array.
        if (_p == start)
            return false;
        double d;
        out.type = JValue::STRING;
        out.str = _s.substr(start, _p - start);
        // The loop above gathers number characters in whatever order they come, so parseDouble()
        // has the final say. Its result is dropped, which keeps a spelling such as 1.50 intact.
        return parseDouble(out.str, d);
    }

    const std::string& _s;
    std::size_t _p = 0;
};

void json2conf(const JValue& j, Config& conf)
{
    if (j.type != JValue::OBJECT)
        return;
    // "$key" and "$value" are read before the members, because the test for a simple Config below
    // depends on whether a key is already set.
    auto k = j.object.find("$key");
    if (k != j.object.end() && k->second.type == JValue::STRING)
        conf.setKey(k->second.str);
    auto v = j.object.find("$value");
    if (v != j.object.end() && v->second.type == JValue::STRING)
        conf.setValue(v->second.str);

    // A one-member object whose member is a string is a simple Config.
    if (conf.key().empty() && j.object.size() == 1 && j.object.begin()->second.type == JValue::STRING &&
        j.object.begin()->first != "$value") {
        // {"name":"x"} becomes key "name" with value "x" instead of a nameless parent with a
        // child. A lone "$value" is excluded, since it is the node's own value.
        conf.setKey(j.object.begin()->first);
        conf.setValue(j.object.begin()->second.str);
        return;
    }

    for (const auto& kv : j.object) {
        const std::string& key = kv.first;
        if (key == "$key" || key == "$value")
            continue;
        const JValue& m = kv.second;
        const std::string setSuffix = "_$set";
        if (m.type == JValue::ARRAY && endsWith(key, setSuffix)) {
            // "layer_$set" yields "layer". It serves only elements that bring no key of their own.
            const std::string childKey = key.substr(0, key.size() - setSuffix.size());
            for (const JValue& e : m.array) {
                Config c;
                json2conf(e, c);
                if (c.key().empty())
                    c.setKey(childKey);
                conf.add(c);
            }
        } else if (m.type == JValue::OBJECT) {
            Config c;
            json2conf(m, c);
            c.setKey(key);
            conf.add(c);
        } else if (m.type == JValue::ARRAY) {
            for (const JValue& e : m.array) {
                // The key is given beforehand so that json2conf() does not take an element such as
                // {"name":"x"} for a simple Config: "name" becomes a child. It is set again
                // afterwards in case the element carried a "$key".
                Config c(key);
                if (e.type == JValue::STRING)
                    c.setValue(e.str);
                else
                    json2conf(e, c);
                c.setKey(key);
                conf.add(c);
            }
        } else if (m.type == JValue::STRING) {
            conf.add(key, m.str);
        } else {
            conf.add(Config(key));
        }
    }
}

} // namespace

std::string Config::toJSON(bool pretty) const
{
    std::string out;
    writeValue(out, conf2json(*this), pretty, 0);
    return out;
}

bool Config::fromJSON(const std::string& json)
{
    JValue root;
    JsonReader reader(json);
    if (!reader.parse(root) || root.type != JValue::OBJECT)
        return false;
    Config conf;
    json2conf(root, conf);
    // The assignment below replaces the referrer too, so it is saved here and then handed to the
    // new children. Input that fails to parse returns earlier and leaves this Config untouched.
    const std::string referrer = _referrer;
    *this = conf;
    setReferrer(referrer);
    return true;
}

} // namespace osgEarth
