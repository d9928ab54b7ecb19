#pragma once
// A KML document's bytes as the KML reader's XML parser takes them, read
// from another device a block at a time. The parser holds the whole of one
// text token (as UTF-16, twice the text's size), so a long run of element
// text or CDATA is handed over in runs of at most about runBytes: an empty
// comment goes between two runs of text, "]]><![CDATA[" between two runs of
// CDATA. The text the parser reports is the same, in more tokens. Only
// UTF-8 and single-byte documents are split (never inside a character, an
// entity or a "\r\n"); documents in other encodings pass unchanged.
#include <QByteArray>
#include <QIODevice>

namespace osgEarth {
namespace Drivers {

class KmlTextRuns : public QIODevice
{
public:
    static constexpr int runBytes = 1 << 20;

    // source must be open for reading and outlive this device.
    explicit KmlTextRuns(QIODevice& source);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    enum class State
    {
        Content,
        Lt,
        LtBang,
        LtBangDash,
        Comment,
        Cdata,
        Pi,
        Decl,
        Tag,
        TagQuote
    };

    // Decides from the document's first bytes whether it may be split.
    void decide();
    // Takes the next byte c into the scan; the text to put before c (null
    // when none).
    const char* scan(unsigned char c);

    QIODevice& _source;
    QByteArray _in;
    int _at = 0;
    const char* _insert = nullptr;
    bool _decided = false;
    bool _split = false;
    State _state = State::Content;
    int _run = 0;
    int _marks = 0; // dashes, brackets or question marks just seen
    int _depth = 0; // brackets open in a declaration
    char _quote = 0;
    bool _inEntity = false;
};

} // namespace Drivers
} // namespace osgEarth
