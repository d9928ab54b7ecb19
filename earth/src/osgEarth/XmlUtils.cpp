/*
 * Reads XML text into a tree of elements, text and comments, converts that tree to and from
 * Config, and writes it out again. Loading runs the parser with an unnamed XmlDocument at the
 * bottom of its stack, so top-level elements and comments become its children. getConfig() folds
 * attributes, child elements, text and comments into a Config that carries the source location;
 * the XmlElement constructor taking a Config does the reverse, and store() writes the result. A
 * document built from a Config with a key is itself the root element, while a parsed one only
 * holds it, and store() branches on that.
 */
#include <osgEarth/Progress>
#include <osgEarth/StringUtils>
#include <osgEarth/XmlUtils>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <sstream>

namespace osgEarth {

namespace {

// getAttr() returns a reference, so its "not found" answer has to be an object that outlives the
// call.
const std::string s_emptyString;

// Deeper documents are refused rather than risking the stack.
const std::size_t MAX_DEPTH = 512;

// Bytes from 0x80 up are parts of UTF-8 sequences and are all accepted, so names in other scripts
// pass without being decoded. The argument is unsigned because std::isalpha() is undefined for
// negative values other than EOF.
bool isNameStart(unsigned char c)
{
    return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || std::isdigit(c) || c == '-' || c == '.';
}

bool isValidName(const std::string& s)
{
    if (s.empty() || !isNameStart(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s) {
        if (!isNameChar(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Decodes entities and character references; anything else after "&" is kept.
std::string decodeEntities(const std::string& in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '&') {
            out += in[i];
            continue;
        }
        // Entities are short: look for the ";" only that far ahead.
        const std::size_t window = std::min<std::size_t>(12, in.size() - i - 1);
        const std::size_t semi = in.substr(i + 1, window).find(';');
        if (semi == std::string::npos) {
            out += '&';
            continue;
        }
        const std::string ent = in.substr(i + 1, semi);
        bool known = true;
        if (ent == "amp")
            out += '&';
        else if (ent == "lt")
            out += '<';
        else if (ent == "gt")
            out += '>';
        else if (ent == "quot")
            out += '"';
        else if (ent == "apos")
            out += '\'';
        else if (ent.size() > 1 && ent[0] == '#') {
            // Hexadecimal digits are handed on with "0x" in front, so "&#x41;" and "&#65;" both
            // give "A". The decimal form must also begin with a digit, whatever else the number
            // parser might take.
            unsigned long long cp = 0;
            bool ok = false;
            if (ent[1] == 'x' || ent[1] == 'X')
                ok = ent.size() > 2 && parseUnsigned("0x" + ent.substr(2), cp);
            else
                ok = parseUnsigned(ent.substr(1), cp) && std::isdigit(static_cast<unsigned char>(ent[1]));
            // Zero and values past 0x10FFFF, the last Unicode code point, are refused, so such a
            // reference stays in the text as written.
            if (ok && cp > 0 && cp <= 0x10FFFF)
                appendUtf8(out, static_cast<std::uint32_t>(cp));
            else
                known = false;
        } else
            known = false;
        // With the loop's own step this passes the ";": after "&lt;" at i the loop goes on at i +
        // 4. For an unknown entity just the "&" is put out, and the next rounds copy the rest.
        if (known)
            i += semi + 1;
        else
            out += '&';
    }
    return out;
}

// Line feeds and tabs become references inside attributes, because XML readers turn them into
// spaces there; in element text they stay as they are. A carriage return is a reference in both
// places, since readers normalise line ends and would lose it. Quotes matter only in attributes,
// which writeElement() puts in double quotes.
std::string escapeText(const std::string& in, bool attribute)
{
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A strict-enough, non-recursive reader of the XML that map documents,
// templates and tile-map resources use.
class Parser
{
public:
    // Keeps a reference to the text, not a copy, so the string must outlive the parser. One parser
    // reads one text, as parse() does not start over.
    Parser(const std::string& text, bool namesToLower, ProgressCallback* progress = nullptr)
        : _s(text), _lower(namesToLower), _progress(progress)
    {
    }

    // Walks the text once and appends each node to the innermost open element. The result is false
    // at the first malformed construct, on cancellation and when elements are left open; doc then
    // holds whatever was read so far, so the caller has to discard it.
    bool parse(XmlElement* doc)
    {
        // Byte-order mark.
        if (_s.compare(0, 3, "\xEF\xBB\xBF") == 0)
            _p = 3;
        // Plain pointers are enough: each element is kept alive by the child list of the one below
        // it, and doc by the caller. A size of 1 means that no element is open.
        std::vector<XmlElement*> stack{doc};
        bool sawRoot = false;
        while (_p < _s.size()) {
            if (_s[_p] != '<') {
                const std::size_t next = _s.find('<', _p);
                const std::string raw = _s.substr(_p, next == std::string::npos ? std::string::npos : next - _p);
                _p = next == std::string::npos ? _s.size() : next;
                if (stack.size() == 1) {
                    if (!trim(raw).empty())
                        return false; // text outside the elements
                    continue;
                }
                // Blanks too: they are the text of an element without
                // child elements (and formatting beside them).
                stack.back()->getChildren().push_back(new XmlText(decodeEntities(raw)));
                continue;
            }
            // Comments and CDATA sections also begin with "<!", so both must be tested before the
            // declaration case, which would look for the wrong end.
            if (startsAt("<!--")) {
                const std::size_t end = _s.find("-->", _p + 4);
                if (end == std::string::npos)
                    return false;
                stack.back()->getChildren().push_back(new XmlComment(_s.substr(_p + 4, end - _p - 4)));
                _p = end + 3;
                continue;
            }
            if (startsAt("<![CDATA[")) {
                const std::size_t end = _s.find("]]>", _p + 9);
                if (end == std::string::npos || stack.size() == 1)
                    return false;
                // CDATA content is taken literally; decoding it would change an "&amp;" written
                // inside.
                stack.back()->getChildren().push_back(new XmlText(_s.substr(_p + 9, end - _p - 9)));
                _p = end + 3;
                continue;
            }
            if (startsAt("<?")) {
                const std::size_t end = _s.find("?>", _p + 2);
                if (end == std::string::npos)
                    return false;
                _p = end + 2;
                continue;
            }
            if (startsAt("<!")) {
                if (!skipDeclaration())
                    return false;
                continue;
            }
            if (startsAt("</")) {
                _p += 2;
                std::string name;
                if (!readName(name))
                    return false;
                skipWhite();
                if (_p >= _s.size() || _s[_p] != '>')
                    return false;
                ++_p;
                // With just the document left there is nothing to close, and popping it would
                // empty the stack. Both names went through readName(), so when lower-casing is on,
                // "Map" is closed by "map".
                if (stack.size() == 1 || stack.back()->getName() != name)
                    return false; // mismatched closing tag
                stack.pop_back();
                continue;
            }
            // Start tag.
            if (_progress && _progress->isCanceled())
                return false;
            ++_p;
            std::string name;
            if (!readName(name))
                return false;
            XmlAttributes attrs;
            bool selfClosing = false;
            while (true) {
                const bool hadWhite = skipWhite();
                if (_p >= _s.size())
                    return false;
                if (_s[_p] == '>') {
                    ++_p;
                    break;
                }
                if (startsAt("/>")) {
                    _p += 2;
                    selfClosing = true;
                    break;
                }
                // Attributes must be set apart by blanks: a="1" b="2" passes, a="1"b="2" does not.
                // The ends of the tag are tested first because they need no blank.
                if (!hadWhite)
                    return false;
                std::string an;
                if (!readName(an))
                    return false;
                skipWhite();
                if (_p >= _s.size() || _s[_p] != '=')
                    return false;
                ++_p;
                skipWhite();
                if (_p >= _s.size() || (_s[_p] != '"' && _s[_p] != '\''))
                    return false;
                const char quote = _s[_p++];
                const std::size_t end = _s.find(quote, _p);
                if (end == std::string::npos)
                    return false;
                const std::string raw = _s.substr(_p, end - _p);
                if (raw.find('<') != std::string::npos)
                    return false;
                _p = end + 1;
                attrs.emplace_back(an, decodeEntities(raw));
            }
            osg::ref_ptr<XmlElement> elem = new XmlElement(name, attrs);
            // Attached before its content is read, so the parent's list owns the element by the
            // time the plain pointer goes on the stack.
            stack.back()->getChildren().push_back(elem.get());
            if (stack.size() == 1)
                sawRoot = true;
            if (!selfClosing) {
                // The document takes one place in the stack, so 512 elements can be open at once
                // and opening one more is refused. A self-closing element is not pushed and still
                // passes at that depth.
                if (stack.size() > MAX_DEPTH)
                    return false;
                stack.push_back(elem.get());
            }
        }
        // Fails for elements left open and for text without any element, such as an empty string
        // or a lone comment.
        return stack.size() == 1 && sawRoot;
    }

private:
    // Needs _p no greater than the length of the text, or compare() throws; near the end a shorter
    // remainder simply does not match.
    bool startsAt(const char* lit) const { return _s.compare(_p, std::char_traits<char>::length(lit), lit) == 0; }

    bool skipWhite()
    {
        const std::size_t start = _p;
        while (_p < _s.size() && isWhite(_s[_p]))
            ++_p;
        return _p > start;
    }

    // On failure neither the position nor out changes. Lower-casing is done here, so it covers
    // element, closing and attribute names but not values.
    bool readName(std::string& out)
    {
        const std::size_t start = _p;
        if (_p >= _s.size() || !isNameStart(static_cast<unsigned char>(_s[_p])))
            return false;
        while (_p < _s.size() && isNameChar(static_cast<unsigned char>(_s[_p])))
            ++_p;
        out = _s.substr(start, _p - start);
        if (_lower)
            out = toLower(out);
        return true;
    }

    // <!DOCTYPE ...> with an optional internal subset in brackets.
    bool skipDeclaration()
    {
        // A ">" inside the brackets belongs to the internal subset: in "<!DOCTYPE a [<!ELEMENT a
        // ANY>]>" the first one is passed at depth 1 and the last one ends the declaration.
        int bracket = 0;
        for (std::size_t i = _p + 2; i < _s.size(); ++i) {
            const char c = _s[i];
            if (c == '[')
                ++bracket;
            else if (c == ']')
                --bracket;
            else if (c == '>' && bracket <= 0) {
                _p = i + 1;
                return true;
            }
        }
        return false;
    }

    const std::string& _s;
    std::size_t _p = 0;
    bool _lower;
    ProgressCallback* _progress;
};

// A comment as it stands in a written document. A comment read from a
// document cannot hold "-->"; one made otherwise is kept from ending early.
std::string commentText(const std::string& in)
{
    std::string out = in;
    // The search goes on from the place just changed, where "- ->" can no longer match, so the
    // loop ends. "a-->b" comes out as "a- ->b".
    for (std::size_t at = out.find("-->"); at != std::string::npos; at = out.find("-->", at))
        out.replace(at, 3, "- ->");
    return "<!--" + out + "-->";
}

// Calls itself once per nesting level. An element without child elements gets no added line breaks
// or indentation around its text, because they would become part of its value when read again; one
// with child elements gets a line per child.
void writeElement(std::ostream& out, const XmlElement& e, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
    out << indent << '<' << e.getName();
    for (const auto& a : e.getAttrs())
        out << ' ' << a.first << "=\"" << escapeText(a.second, true) << '"';

    bool hasElements = false;
    for (const auto& c : e.getChildren()) {
        if (c->isElement())
            hasElements = true;
    }
    if (e.getChildren().empty()) {
        out << "/>\n";
        return;
    }
    out << '>';
    if (!hasElements) {
        for (const auto& c : e.getChildren()) {
            if (c->isComment())
                out << commentText(static_cast<const XmlComment*>(c.get())->getValue());
            else
                out << escapeText(static_cast<const XmlText*>(c.get())->getValue(), false);
        }
        out << "</" << e.getName() << ">\n";
        return;
    }
    out << '\n';
    // Text of blanks alone is dropped here: beside child elements it is the old indentation, and
    // keeping it would add to the new one.
    for (const auto& c : e.getChildren()) {
        if (c->isElement()) {
            writeElement(out, *static_cast<const XmlElement*>(c.get()), depth + 1);
        } else if (c->isComment()) {
            out << indent << "    " << commentText(static_cast<const XmlComment*>(c.get())->getValue()) << '\n';
        } else if (!trim(static_cast<const XmlText*>(c.get())->getValue()).empty()) {
            out << indent << "    " << escapeText(static_cast<const XmlText*>(c.get())->getValue(), false) << '\n';
        }
    }
    out << indent << "</" << e.getName() << ">\n";
}

} // namespace

// --- XmlElement -------------------------------------------------------------

XmlElement::XmlElement(const std::string& name) : _name(name) {}

XmlElement::XmlElement(const std::string& name, const XmlAttributes& attrs) : _name(name), _attrs(attrs) {}

XmlElement::XmlElement(const Config& conf) : _name(conf.key())
{
    // Children without children of their own (empty values too) become
    // attributes while they lead the list, their keys are distinct and valid
    // names and they have no comments or text as written to keep: reading
    // puts attributes first, so this keeps the order of every child. Element
    // text is read without the blanks at its ends, so a value with such
    // blanks keeps them only as an attribute: it becomes one wherever it
    // stands when no other child has its key (the order among children of
    // the same key stays as it was).
    std::map<std::string, int> keyCount;
    for (const Config& c : conf.children())
        ++keyCount[c.key()];
    StringSet attrKeys;
    bool leading = true;
    bool hasElements = false;
    for (const Config& c : conf.children()) {
        // An element without a name stands for a whole document and gets no tag of its own, so
        // there is nowhere to put attributes and every child stays an element.
        const bool leaf =
            !_name.empty() && !c.key().empty() && c.children().empty() && !c.hasDocumentForm() && isValidName(c.key());
        const bool padded = leaf && c.value() != trim(c.value()) && keyCount[c.key()] == 1;
        // Children a=1, b=2, c with children of its own and d=3 give the attributes a and b and
        // the elements c and d. With a=1, a=2 the second fails the insertion and becomes an
        // element. The insertion stands last so that only keys that do become attributes are
        // recorded.
        if (leaf && (leading || padded) && attrKeys.insert(c.key()).second) {
            _attrs.emplace_back(c.key(), c.value());
            continue;
        }
        leading = false;
        hasElements = true;
        for (const std::string& comment : c.commentsBefore())
            _children.push_back(new XmlComment(comment));
        _children.push_back(new XmlElement(c));
        for (const std::string& comment : c.commentsAfter())
            _children.push_back(new XmlComment(comment));
    }
    for (const std::string& comment : conf.commentsInside())
        _children.push_back(new XmlComment(comment));
    // Text beside child elements is written on a line of its own, so only
    // the text of an element without them keeps its form as written.
    const std::string& text = hasElements ? conf.value() : conf.valueToWrite();
    // Goes in front of all nodes added above. An empty value adds no node, so an element with
    // nothing else in it is written as a self-closing tag.
    if (!text.empty())
        _children.insert(_children.begin(), new XmlText(text));
}

// Ignores case and returns the first match. An absent attribute and an empty one look the same to
// the caller.
const std::string& XmlElement::getAttr(const std::string& name) const
{
    for (const auto& a : _attrs) {
        if (ciEquals(a.first, name))
            return a.second;
    }
    return s_emptyString;
}

XmlElement* XmlElement::getSubElement(const std::string& name) const
{
    for (const auto& c : _children) {
        if (c->isElement()) {
            XmlElement* e = static_cast<XmlElement*>(c.get());
            if (ciEquals(e->getName(), name))
                return e;
        }
    }
    return nullptr;
}

XmlNodeList XmlElement::getSubElements(const std::string& name) const
{
    XmlNodeList out;
    for (const auto& c : _children) {
        if (c->isElement() && ciEquals(static_cast<XmlElement*>(c.get())->getName(), name))
            out.push_back(c);
    }
    return out;
}

// Joins the text of direct children before trimming. Text "a ", a child element and text " c" give
// "a  c", without the text inside the child.
std::string XmlElement::getText() const
{
    std::string text;
    for (const auto& c : _children) {
        if (c->isText())
            text += static_cast<const XmlText*>(c.get())->getValue();
    }
    return trim(text);
}

std::string XmlElement::getSubElementText(const std::string& name) const
{
    const XmlElement* e = getSubElement(name);
    return e ? e->getText() : std::string();
}

void XmlElement::addSubElement(const std::string& name, const std::string& text)
{
    addSubElement(name, XmlAttributes(), text);
}

void XmlElement::addSubElement(const std::string& name, const XmlAttributes& attrs, const std::string& text)
{
    osg::ref_ptr<XmlElement> e = new XmlElement(name, attrs);
    if (!text.empty())
        e->getChildren().push_back(new XmlText(text));
    _children.push_back(e.get());
}

// Attributes come first among the children of the result, then child elements in their order, as
// the constructor from a Config expects. Comments are held back until the next element turns up
// and are stored with it.
Config XmlElement::getConfig(const std::string& referrer) const
{
    Config conf(_name);
    conf.setReferrer(referrer);
    for (const auto& a : _attrs)
        conf.add(a.first, a.second);
    std::vector<std::string> comments;
    std::string text;
    bool hasElements = false;
    for (const auto& c : _children) {
        if (c->isElement()) {
            Config child = static_cast<const XmlElement*>(c.get())->getConfig(referrer);
            child.setCommentsBefore(comments);
            comments.clear();
            conf.add(child);
            hasElements = true;
        } else if (c->isComment()) {
            comments.push_back(static_cast<const XmlComment*>(c.get())->getValue());
        } else {
            text += static_cast<const XmlText*>(c.get())->getValue();
        }
    }
    conf.setValue(trim(text));
    // Text without child elements keeps the blanks around it (blanks only
    // included).
    if (!hasElements && text != conf.value())
        conf.setValueAsWritten(text);
    // A document is no element of its own: what follows its last element
    // goes with that element.
    if (_name.empty() && hasElements)
        conf.children().back().setCommentsAfter(comments);
    else
        conf.setCommentsInside(comments);
    return conf;
}

// --- XmlDocument ------------------------------------------------------------

XmlDocument::XmlDocument() : XmlElement(std::string()) {}

XmlDocument::XmlDocument(const Config& conf)
    : XmlElement(conf), _commentsBefore(conf.commentsBefore()), _commentsAfter(conf.commentsAfter())
{
}

// Gives null for a bad stream, malformed text or a cancelled read. A document comes back with no
// reference held, so the caller should put it in an osg::ref_ptr.
XmlDocument* XmlDocument::load(std::istream& in, const URIContext& context, bool namesToLower,
                               ProgressCallback* progress)
{
    if (!in)
        return nullptr;
    std::ostringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();

    osg::ref_ptr<XmlDocument> doc = new XmlDocument();
    Parser parser(text, namesToLower, progress);
    if (!parser.parse(doc.get()))
        return nullptr;
    doc->_sourceURI = URI(context.referrer());
    return doc.release();
}

XmlDocument* XmlDocument::load(const URI& uri, const osgDB::Options* options)
{
    ReadResult r = uri.readString(options);
    if (!r.succeeded())
        return nullptr;
    std::istringstream in(r.getString());
    XmlDocument* doc = load(in, URIContext(uri.full()));
    if (doc)
        doc->_sourceURI = uri;
    return doc;
}

XmlDocument* XmlDocument::load(const std::string& location, const osgDB::Options* options)
{
    return load(URI(location), options);
}

std::string XmlDocument::escape(const std::string& text, bool attribute)
{
    return escapeText(text, attribute);
}

// The header names UTF-8 and nothing is converted here, so names and values must already be in
// that encoding. Text directly under an unnamed document is not written.
void XmlDocument::store(std::ostream& out) const
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (_name.empty()) {
        // A document read from text: its top-level elements and comments.
        for (const auto& c : _children) {
            if (c->isElement())
                writeElement(out, *static_cast<const XmlElement*>(c.get()), 0);
            else if (c->isComment())
                out << commentText(static_cast<const XmlComment*>(c.get())->getValue()) << '\n';
        }
    } else {
        for (const std::string& comment : _commentsBefore)
            out << commentText(comment) << '\n';
        writeElement(out, *this, 0);
        for (const std::string& comment : _commentsAfter)
            out << commentText(comment) << '\n';
    }
}

// Every Config made from an element of the tree gets the document's location as its referrer.
Config XmlDocument::getConfig() const
{
    return XmlElement::getConfig(_sourceURI.full());
}

} // namespace osgEarth
