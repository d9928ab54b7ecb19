// Files, XML and JSON documents and text conversions of the toolbox.
#include "ZRCommon.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// The file is opened without the Text flag, so line ends are written as given. QFile closes on
// return, which puts the bytes on disk before the caller reads them.
std::string writeTemp(QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path.toStdString();
}

} // namespace

TEST(ZRCommonFiles, LoadFileGivesRawBytesAndATerminatingZero)
{
    QTemporaryDir dir;
    // The length is given explicitly and covers all 20 bytes: 8 for the first line, 7 for the
    // second and 5 for the rest.
    const QByteArray content("line 1\r\nline 2\n\x7f end", 20);
    const std::string path = writeTemp(dir, "shader.vert", content);
    // The caller owns the buffer and must free it with delete[], which the array form of
    // unique_ptr does.
    std::unique_ptr<char[]> data(ZRCommon::loadFile(path));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(QByteArray(data.get(), content.size()), content);
    // The buffer is one byte longer than the file. It carries no length, so text users depend on
    // this zero.
    EXPECT_EQ(data[content.size()], '\0');

    // An empty file still gives a buffer, holding just the zero, and not null.
    std::unique_ptr<char[]> empty(ZRCommon::loadFile(writeTemp(dir, "empty.frag", QByteArray())));
    EXPECT_EQ(empty[0], '\0');
}

TEST(ZRCommonFiles, LoadFileThrowsForAMissingFile)
{
    // The capture must start before the call, because the message is written ahead of the
    // exception leaving loadFile.
    testing::internal::CaptureStderr();
    EXPECT_THROW(ZRCommon::loadFile("/no/such/file.glsl"), std::exception);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot open file /no/such/file.glsl\n");
}

TEST(ZRCommonFiles, RecordFilesAreReadAndAlwaysAccepted)
{
    QTemporaryDir dir;
    // Each record is a name followed by 16 numbers; the second line has fractions where the first
    // has a whole number.
    const std::string good = writeTemp(dir, "a.scn",
                                       "tank 1 2 3 4 5 6 0.1 0.69 2.03 120 0 0 0 0 0 0\n"
                                       "jeep 1 2 3 4 5 6 0.1 0.70 2.04 80.5 0 0 0 0 0 0\n");
    const std::string broken = writeTemp(dir, "b.wpt", "ship 1 2 x\n");
    EXPECT_TRUE(ZRCommon::ReadScnFile(good));
    EXPECT_TRUE(ZRCommon::ReadWayPointFile(good));
    // The result is true for a malformed line and for a missing file as well, so it does not tell
    // a caller whether any record was read.
    EXPECT_TRUE(ZRCommon::ReadWayPointFile(broken));
    EXPECT_TRUE(ZRCommon::ReadWayPointFile("/no/such/route.wpt"));
}

TEST(ZRCommonXml, ListFormCollectsChildTextsInDocumentOrder)
{
    const QString xml = "<root><item><name>1</name></item><other/><item><name>2</name><name>3</name></item>"
                        "<item><title>none</title></item><item><name>4</name></item></root>";
    // Each parent gives at most one text, that of its first matching child. The second item holds
    // 2 and 3 but yields 2, and the item with just a title adds nothing, not even an empty string.
    EXPECT_EQ(ZRCommon::parseXML(xml, "item", "name"), QStringList({"1", "2", "4"}));
    // With the same name for both, each such element counts as its own parent, so the 3 is now
    // included.
    EXPECT_EQ(ZRCommon::parseXML(xml, "name", "name"), QStringList({"1", "2", "3", "4"}));
    EXPECT_TRUE(ZRCommon::parseXML(xml, "missing", "name").isEmpty());
}

TEST(ZRCommonXml, ParentWithoutChildDoesNotTakeALaterOne)
{
    QXmlStreamReader reader(QString("<r><p><x>a</x></p><q><c>9</c></q></r>"));
    // The search ends with the closing tag of p. Reading on would find the 9 inside q, which
    // belongs to another parent.
    EXPECT_EQ(ZRCommon::parseXML(reader, "p", "c"), "");
    QXmlStreamReader second(QString("<r><p><x>a</x><c>7</c></p></r>"));
    EXPECT_EQ(ZRCommon::parseXML(second, "p", "c"), "7");
}

TEST(ZRCommonXml, MalformedTextEndsTheSearch)
{
    // Text found before the error is kept. A second root element is not well-formed XML, so the
    // reader stops there and the 2 is not reached.
    EXPECT_EQ(ZRCommon::parseXML(QString("<a><b>1</b></a><a><b>2"), "a", "b"), QStringList({"1"}));
    EXPECT_TRUE(ZRCommon::parseXML(QString("not xml at all <<<"), "a", "b").isEmpty());
    EXPECT_TRUE(ZRCommon::parseXML(QString(), "a", "b").isEmpty());
}

TEST(ZRCommonJson, ObjectIsStoredOnlyForValidText)
{
    // Filled beforehand to show both outcomes: a failed parse leaves it untouched, and a good one
    // replaces the whole object and does not merge into it.
    QJsonObject object{{"kept", 1}};
    EXPECT_FALSE(ZRCommon::getJsonObject("{\"a\": ", object));
    EXPECT_EQ(object.value("kept").toInt(), 1);
    EXPECT_TRUE(ZRCommon::getJsonObject(QString::fromUtf8("{\"a\": 2, \"名\": \"值\"}"), object));
    EXPECT_EQ(object.value("a").toInt(), 2);
    EXPECT_EQ(object.value(QString::fromUtf8("名")).toString(), QString::fromUtf8("值"));
    EXPECT_FALSE(object.contains("kept"));
}

TEST(ZRCommonJson, InputTipsGiveNamesAndLocationParts)
{
    struct Case
    {
        const char* json;
        bool ok;
        QStringList names, lngs, lats;
    };
    // The location is split at the comma, the first part being the longitude. Each tip adds one
    // item to each list, even if it is an empty one, so the same index always refers to the same
    // tip. An empty tips array is a success with no rows, while a missing one is a failure.
    const Case cases[] = {
        {R"({"tips":[{"name":"A","location":"116.1,39.2","id":"x"},{"name":"B","location":"1,2"}]})",
         true,
         {"A", "B"},
         {"116.1", "1"},
         {"39.2", "2"}},
        {R"({"tips":[]})", true, {}, {}, {}},
        // A location that is no text gives empty parts; a single part is both.
        {R"({"tips":[{"name":"C","location":[]},{"name":"D"},{"name":"E","location":"5"}]})",
         true,
         {"C", "D", "E"},
         {"", "", "5"},
         {"", "", "5"}},
        {R"({"status":"0"})", false, {}, {}, {}},
        {R"([1, 2])", false, {}, {}, {}},
        {R"({"tips":[{"name":"A")", false, {}, {}, {}},
        {"", false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Fresh lists for each case, so leftovers cannot hide a row that was not added.
        QStringList names, lngs, lats;
        EXPECT_EQ(ZRCommon::getLatLngsFromJson(c.json, names, lngs, lats), c.ok) << c.json;
        EXPECT_EQ(names, c.names) << c.json;
        EXPECT_EQ(lngs, c.lngs) << c.json;
        EXPECT_EQ(lats, c.lats) << c.json;
    }
}

TEST(ZRCommonText, Utf8ToWideConversions)
{
    const std::string text = u8"北京 Beijing";
    EXPECT_EQ(ZRCommon::convertUTF8toUTF16(text), L"北京 Beijing");
    // The length counts bytes, not characters: 6 bytes are two characters of three bytes each.
    EXPECT_EQ(ZRCommon::convertUTF8toUTF16(text.c_str(), 6), L"北京");
    EXPECT_TRUE(ZRCommon::convertUTF8toUTF16(std::string()).empty());
    // Invalid UTF-8 gives an empty text.
    EXPECT_TRUE(ZRCommon::convertUTF8toUTF16(std::string("ok \xff\xfe", 5)).empty());

    // The array belongs to the caller and has to be freed with delete[].
    std::unique_ptr<wchar_t[]> wide(ZRCommon::str2Wstr(u8"中文abc"));
    EXPECT_EQ(std::wstring(wide.get()), L"中文abc");
    std::unique_ptr<wchar_t[]> none(ZRCommon::str2Wstr(""));
    EXPECT_EQ(none[0], L'\0');
}

TEST(ZRCommonText, SystemCodecRoundTrip)
{
    // Falls back to the locale's codec if no codec answers to this name.
    QTextCodec* system = QTextCodec::codecForName("System");
    if (!system) {
        system = QTextCodec::codecForLocale();
    }
    ASSERT_NE(system, nullptr);
    const QString ascii = "plain text 123";
    EXPECT_EQ(ZRCommon::fromUnicode(ascii), "plain text 123");
    EXPECT_EQ(ZRCommon::toUnicode("plain text 123"), ascii);
    EXPECT_EQ(ZRCommon::fromUnicode(std::string("plain text 123")), "plain text 123");
    // The expected values are UTF-8 bytes, which match only if the system codec is UTF-8 too. The
    // ASCII checks above do not need this condition.
    if (system->name() == "UTF-8") {
        const QString chinese = QString::fromUtf8("实体名称");
        EXPECT_EQ(ZRCommon::fromUnicode(chinese), u8"实体名称");
        EXPECT_EQ(ZRCommon::toUnicode(u8"实体名称"), chinese);
        EXPECT_EQ(ZRCommon::g_Properties(),
                  QString::fromUtf8("实体名称,属性信息[长度:xm time],位置信息[lat lng alt distance]"));
    }
}

TEST(ZRCommonText, NumbersAndConcatenation)
{
    EXPECT_EQ(ZRCommon::toString(0.1), "0.1");
    // Six significant digits, as a stream writes by default: 1234567 is rounded to 1.23457e+06 and
    // loses its last digits.
    EXPECT_EQ(ZRCommon::toString(1234567), "1.23457e+06");
    EXPECT_EQ(ZRCommon::toString(-3.14159265), "-3.14159");
    char a[] = "ab", b[] = "", c[] = "cd";
    char* parts[] = {a, b, c};
    // The count says how many parts are joined. The empty part in the middle adds nothing and does
    // not end the joining.
    EXPECT_EQ(ZRCommon::charToString(parts, 3), "abcd");
    EXPECT_EQ(ZRCommon::charToString(parts, 1), "ab");
    EXPECT_EQ(ZRCommon::charToString(parts, 0), "");
}

TEST(ZRCommonText, SubStringBetweenBars)
{
    std::string s = "x||abc||y";
    // The call changes its argument: the first pair of bars becomes two spaces, and the text up to
    // the next pair is returned. The length stays the same, so repeated calls walk along the
    // string: first "abc", then "y".
    EXPECT_EQ(ZRCommon::getSubSting(s), "abc");
    EXPECT_EQ(s, "x  abc||y");
    EXPECT_EQ(ZRCommon::getSubSting(s), "y");
    EXPECT_EQ(s, "x  abc  y");
    std::string tail = "name||rest of it";
    // Without a second pair of bars the result runs to the end of the string.
    EXPECT_EQ(ZRCommon::getSubSting(tail), "rest of it");
    std::string none = "no bars";
    // With no bars at all the result is empty and the argument is left as it was.
    EXPECT_EQ(ZRCommon::getSubSting(none), "");
    EXPECT_EQ(none, "no bars");
}

TEST(ZRCommonText, ChangeStringScramblesBytes)
{
    const QString text = "Version 2.1 (build 7)";
    EXPECT_EQ(ZRCommon::changeString(text, 0), text);
    // 0x5a is the code of 'Z', a letter this text does not contain, so nothing is cut short and a
    // second pass with the same key restores it.
    const QString once = ZRCommon::changeString(text, 0x5a);
    EXPECT_NE(once, text);
    EXPECT_EQ(ZRCommon::changeString(once, 0x5a), text);
    // A character equal to the key ends the result.
    EXPECT_EQ(ZRCommon::changeString("abcZdef", 'Z'), ZRCommon::changeString("abc", 'Z'));
    // Just the three characters ahead of the 'Z' remain, so such a text cannot be restored by a
    // second pass.
    EXPECT_EQ(ZRCommon::changeString("abcZdef", 'Z').size(), 3);
}
