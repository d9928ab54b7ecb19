/*
 * Copies a source device's bytes to the reader, putting breaks into long text that leave the text
 * itself unchanged. readData takes the source in blocks and shows the first one to decide, which
 * settles once whether the document may be split. If it may not, bytes are copied straight
 * through. If it may, each byte goes through scan, a state machine whose state lasts across calls
 * and blocks, so neither the block size nor the size of a read affects where breaks fall.
 */
#include "KmlTextRuns.h"

#include <algorithm>
#include <cstring>

namespace osgEarth {
namespace Drivers {

namespace {

const char* const kTextBreak = "<!---->";
// Closes the section and opens another. It goes straight to the output and never through scan, so
// the scan stays in State::Cdata across it.
const char* const kCdataBreak = "]]><![CDATA[";
const qint64 kBlock = 1 << 16;

// Encodings in which a byte below 0x80 is always that ASCII character, and
// a UTF-8 character never holds one.
bool splittable(QByteArray encoding)
{
    // An empty name counts as UTF-8, and "ISO-8859-1" matches by its lower-case prefix.
    encoding = encoding.trimmed().toLower();
    return encoding.isEmpty() || encoding == "utf-8" || encoding == "utf8" || encoding == "us-ascii" ||
           encoding == "ascii" || encoding.startsWith("iso-8859-") || encoding.startsWith("windows-125") ||
           encoding == "latin1";
}

} // namespace

KmlTextRuns::KmlTextRuns(QIODevice& source) : _source(source)
{
    open(QIODevice::ReadOnly);
}

void KmlTextRuns::decide()
{
    // Set before any return, so later blocks, which start mid-document, are never judged. A return
    // that leaves _split false means the bytes pass unchanged.
    _decided = true;
    // UTF-16 and UTF-32 (a byte-order mark, or a NUL byte beside "<") pass.
    const uchar* first = reinterpret_cast<const uchar*>(_in.constData());
    if (_in.size() >= 2 && ((first[0] == 0xFE && first[1] == 0xFF) || (first[0] == 0xFF && first[1] == 0xFE) ||
                            first[0] == 0 || first[1] == 0))
        return;
    const int start = _in.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (_in.mid(start, 5) != "<?xml") {
        _split = true; // no declaration: UTF-8
        return;
    }
    const int end = _in.indexOf("?>", start);
    if (end < 0)
        return; // a declaration longer than a block: left alone
    const QByteArray declaration = _in.mid(start, end - start);
    const int at = declaration.indexOf("encoding");
    if (at < 0) {
        _split = true;
        return;
    }
    // Skips the 8 letters of "encoding" and goes on to the opening quote, single or double. The
    // same quote character has to close the name; without it close is -1 and the document is not
    // split.
    int open = at + 8;
    while (open < declaration.size() && declaration[open] != '"' && declaration[open] != '\'')
        ++open;
    if (open >= declaration.size())
        return;
    const int close = declaration.indexOf(declaration[open], open + 1);
    if (close > open)
        _split = splittable(declaration.mid(open + 1, close - open - 1));
}

// Looks at c without consuming it. When a break is returned the state is kept and _run is 0, so
// readData can offer the same byte again and have it accepted.
const char* KmlTextRuns::scan(unsigned char c)
{
    switch (_state) {
    case State::Content:
        if (c == '<') {
            _state = State::Lt;
            // An "&" with no ";" holds breaks back only as far as the next "<".
            _inEntity = false;
            _run = 0;
            return nullptr;
        }
        // A full run waits for a place where a break is harmless. If byte 1048577 is 0xA9, the
        // second half of a UTF-8 "é", it is let through and the next byte is tried. A "\n" waits
        // too, as a parser would turn a parted "\r\n" into two line ends.
        if (_run >= runBytes && !_inEntity && (c & 0xC0) != 0x80 && c != '\n') {
            _run = 0;
            return kTextBreak;
        }
        ++_run;
        if (c == '&')
            _inEntity = true;
        else if (c == ';')
            _inEntity = false;
        return nullptr;
    case State::Lt:
        _state = c == '!' ? State::LtBang : c == '?' ? State::Pi : c == '>' ? State::Content : State::Tag;
        _marks = 0;
        return nullptr;
    case State::LtBang:
        _state = c == '-' ? State::LtBangDash : c == '[' ? State::Cdata : State::Decl;
        _depth = 0;
        _quote = 0;
        _run = 0;
        // The byte that showed this to be a declaration may itself be a quote or ">", so it is
        // scanned again as part of it.
        if (_state == State::Decl)
            return scan(c);
        return nullptr;
    case State::LtBangDash:
        _state = c == '-' ? State::Comment : State::Decl;
        _marks = 0;
        return nullptr;
    case State::Comment:
        if (c == '>' && _marks >= 2)
            _state = State::Content;
        _marks = c == '-' ? _marks + 1 : 0;
        return nullptr;
    case State::Cdata:
        // "[CDATA[" is taken as text of the section: only its end matters.
        if (c == '>' && _marks >= 2) {
            _state = State::Content;
            _run = 0;
            return nullptr;
        }
        // No break follows a "]", since that could cut a closing "]]>" in two.
        if (_run >= runBytes && _marks == 0 && (c & 0xC0) != 0x80 && c != '\n' && c != '>') {
            _run = 0;
            return kCdataBreak;
        }
        ++_run;
        _marks = c == ']' ? _marks + 1 : 0;
        return nullptr;
    case State::Pi:
        if (c == '>' && _marks > 0)
            _state = State::Content;
        _marks = c == '?' ? 1 : 0;
        return nullptr;
    case State::Decl:
        if (_quote) {
            if (c == uchar(_quote))
                _quote = 0;
        } else if (c == '"' || c == '\'') {
            _quote = char(c);
        } else if (c == '[') {
            ++_depth;
        } else if (c == ']') {
            // In a DOCTYPE with an internal subset, the ">" of each inner declaration comes at
            // depth 1 and does not end the outer one.
            --_depth;
        } else if (c == '>' && _depth <= 0) {
            _state = State::Content;
        }
        return nullptr;
    case State::Tag:
        if (c == '"' || c == '\'') {
            _quote = char(c);
            _state = State::TagQuote;
        } else if (c == '>') {
            _state = State::Content;
            _run = 0;
        }
        return nullptr;
    // A ">" inside an attribute value does not end the tag.
    case State::TagQuote:
        if (c == uchar(_quote))
            _state = State::Tag;
        return nullptr;
    }
    return nullptr;
}

qint64 KmlTextRuns::readData(char* data, qint64 max)
{
    qint64 n = 0;
    while (n < max) {
        if (_insert) {
            // A break goes out whole: the parser may read a byte at a time.
            const qint64 left = qint64(std::strlen(_insert));
            const qint64 take = std::min(left, max - n);
            std::memcpy(data + n, _insert, size_t(take));
            n += take;
            // With room for 3 bytes, "<!-" of the text break goes out now and "--->" stays for the
            // next call.
            _insert = take == left ? nullptr : _insert + take;
            continue;
        }
        if (_at >= _in.size()) {
            _in = _source.read(kBlock);
            _at = 0;
            if (_in.isEmpty())
                break;
            if (!_decided)
                decide();
        }
        if (!_split) {
            const qint64 take = std::min(qint64(_in.size() - _at), max - n);
            std::memcpy(data + n, _in.constData() + _at, size_t(take));
            n += take;
            _at += int(take);
            continue;
        }
        const unsigned char c = uchar(_in.constData()[_at]);
        if (const char* insert = scan(c)) {
            _insert = insert;
            // _at has not moved, so c is scanned again once the break is out.
            continue;
        }
        data[n++] = char(c);
        ++_at;
    }
    return n;
}

} // namespace Drivers
} // namespace osgEarth
