/*
 * Parses XML text into Config trees, writes Config trees out as XML and checks that the two
 * directions agree. parse() does the reading for the in-memory tests and yields null for malformed
 * text; roundTrip() goes from a Config to text and back. Comparing two Configs ignores comments
 * and the blanks around element text, so tests about those compare the written text or ask for the
 * comments and the raw value. Further tests cover loading from a file and the time taken by long
 * runs of ampersands.
 */
#include <osgEarth/XmlUtils>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

using namespace osgEarth;

namespace {

// Reads from memory with an empty URI context, so the result has no file to refer to. With lower
// set, element names are stored in lower case.
osg::ref_ptr<XmlDocument> parse(const std::string& text, bool lower = false)
{
    std::istringstream in(text);
    return XmlDocument::load(in, URIContext(), lower);
}

// The parsed document has a nameless root, so the Config that was written is found one level down,
// under its own key. Text that does not parse is reported with EXPECT, since ASSERT cannot be used
// in a function that returns a value; the caller then gets an empty Config.
Config roundTrip(const Config& conf)
{
    osg::ref_ptr<XmlDocument> out = new XmlDocument(conf);
    std::ostringstream buf;
    out->store(buf);
    osg::ref_ptr<XmlDocument> back = parse(buf.str());
    EXPECT_TRUE(back.valid()) << buf.str();
    return back.valid() ? back->getConfig().child(conf.key()) : Config();
}

} // namespace

TEST(XmlUtilsTest, AttributesAndElementsBecomeChildrenInOrder)
{
    auto doc = parse("<?xml version=\"1.0\"?>\n<!-- map -->\n"
                     "<map name=\"demo\" version=\"2\">\n"
                     "  <image name=\"world\" driver=\"gdal\"><url>world.tif</url></image>\n"
                     "  <options><terrain lighting=\"false\"/></options>\n"
                     "</map>");
    ASSERT_TRUE(doc.valid());
    const Config root = doc->getConfig();
    EXPECT_EQ(root.key(), "");
    const Config& map = root.child("map");
    // The attributes name and version come first, then the elements image and options. The XML
    // declaration and the comment add no children.
    ASSERT_EQ(map.children().size(), 4u);
    EXPECT_EQ(map.children().front().key(), "name");
    EXPECT_EQ(map.value("version"), "2");
    // An element holding only text reads just like an attribute.
    EXPECT_EQ(map.child("image").value("url"), "world.tif");
    EXPECT_EQ(map.child("image").children().front().key(), "name");
    EXPECT_EQ(map.child("options").child("terrain").value("lighting"), "false");
}

TEST(XmlUtilsTest, EntitiesAreDecodedAndStrayAmpersandsKept)
{
    // Decoding is done once: &amp;amp; becomes &amp; and not a bare ampersand. Decimal 65 and
    // hexadecimal 42 give A and B. An ampersand without a semicolon, or with an unknown name,
    // stays as text.
    auto doc = parse("<a t=\"x &amp; y &quot;q&quot;\">1 &lt; 2 &#65;&#x42; &amp;amp; a&b &unknown;</a>");
    ASSERT_TRUE(doc.valid());
    const Config a = doc->getConfig().child("a");
    EXPECT_EQ(a.value("t"), "x & y \"q\"");
    EXPECT_EQ(a.value(), "1 < 2 AB &amp; a&b &unknown;");
}

TEST(XmlUtilsTest, LookupsIgnoreCaseAndNamesCanBeLowered)
{
    const std::string tms = "<?xml version=\"1.0\"?><TileMap version=\"1.0.0\"><SRS>EPSG:4326</SRS>"
                            "<TileFormat width=\"256\"/></TileMap>";
    auto doc = parse(tms);
    ASSERT_TRUE(doc.valid());
    ASSERT_NE(doc->getSubElement("tilemap"), nullptr);
    EXPECT_EQ(doc->getSubElement("tilemap")->getSubElementText("srs"), "EPSG:4326");
    EXPECT_EQ(doc->getSubElement("TILEMAP")->getSubElement("tileformat")->getAttr("WIDTH"), "256");
    // Names are kept as written unless lowering is asked for.
    EXPECT_TRUE(doc->getConfig().hasChild("TileMap"));
    // Lowering touches names only; the text EPSG:4326 keeps its capitals.
    auto lowered = parse(tms, true);
    ASSERT_TRUE(lowered.valid());
    EXPECT_TRUE(lowered->getConfig().hasChild("tilemap"));
    EXPECT_EQ(lowered->getConfig().child("tilemap").value("srs"), "EPSG:4326");
}

TEST(XmlUtilsTest, MalformedTextGivesNull)
{
    // Each entry breaks one rule, such as an unquoted value, no blank between two attributes or a
    // name starting with a digit. The last two are long: 2000 opening brackets, and 5000 nested
    // elements that are never closed. They too must end in null, without exhausting the stack.
    const std::vector<std::string> bad = {
        "",
        "   ",
        "just text",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a x=1/>",
        "<a x=\"1/>",
        "<a x=\"1\"y=\"2\"/>",
        "<a>text</a> trailing",
        "<!-- unterminated",
        "<a><![CDATA[open</a>",
        "</a>",
        "<1a/>",
        std::string(2000, '<'),
        [] {
            std::string deep;
            for (int i = 0; i < 5000; ++i)
                deep += "<a>";
            return deep;
        }(),
    };
    for (const std::string& text : bad)
        EXPECT_FALSE(parse(text).valid()) << text.substr(0, 40);
}

TEST(XmlUtilsTest, TolerantOfDoctypeCdataAndBom)
{
    // The first three bytes are the UTF-8 byte order mark. The entity declaration has a ">" of its
    // own inside the brackets, which must not end the doctype, and the "<" in the CDATA section is
    // text, not a tag.
    auto doc = parse("\xEF\xBB\xBF<!DOCTYPE map [ <!ENTITY x \"y\"> ]><map><script><![CDATA[if (a < b) f();]]>"
                     "<name>s</name></script></map>");
    ASSERT_TRUE(doc.valid());
    const Config script = doc->getConfig().child("map").child("script");
    EXPECT_EQ(script.value(), "if (a < b) f();");
    EXPECT_EQ(script.value("name"), "s");
}

TEST(XmlUtilsTest, ConfigRoundTripKeepsOrderDuplicatesFlagsAndCode)
{
    Config map("map");
    map.add("name", "demo");
    map.add("version", "2");
    Config image("image");
    image.add("name", "a & b <c>");
    image.add("url", "http://x/?a=1&b=2");
    // A repeated key cannot be written as a second attribute, since an element may have each
    // attribute name only once.
    image.add("url", "second");
    map.add(image);
    map.add("after", "block");   // a simple child after a block must stay after it
    map.add(Config("lighting")); // flag
    Config script("script", "function f(a, b) {\n  return a < b && b > 0;\n}");
    script.add("language", "javascript");
    map.add(script);
    // Quotes, tabs and line breaks need escaping in an attribute; written raw, a tab or line break
    // would be read back as a blank.
    map.add("quote", "say \"hi\"\ttab\nline");
    map.add("name", "duplicate");

    const Config back = roundTrip(map);
    // Equality covers the order and the duplicates as well as the values.
    EXPECT_EQ(back, map) << back.toJSON(true) << "\n" << map.toJSON(true);
}

TEST(XmlUtilsTest, LoadsFilesThroughUris)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("doc.earth").toStdString();
    {
        // The inner block closes the stream, so the text is on disk before the file is loaded.
        std::ofstream out(path);
        out << "<map><image><url>tiles/a.tif</url></image></map>";
    }
    osg::ref_ptr<XmlDocument> doc = XmlDocument::load(path);
    ASSERT_TRUE(doc.valid());
    const Config conf = doc->getConfig();
    EXPECT_EQ(conf.referrer(), path);
    const Config& url = conf.child("map").child("image").child("url");
    // The path reaches nested elements too, which lets the relative address below resolve against
    // the folder of doc.earth.
    EXPECT_EQ(url.referrer(), path);
    EXPECT_EQ(URI(url).full(), dir.filePath("tiles/a.tif").toStdString());

    EXPECT_FALSE(osg::ref_ptr<XmlDocument>(XmlDocument::load(dir.filePath("missing.earth").toStdString())).valid());
}

TEST(XmlUtilsTest, StrayAmpersandsAreDecodedInLinearTime)
{
    // A megabyte of "&" (and URLs full of "&" separators) reads at once.
    const std::string text = "<a href=\"" + std::string(1 << 20, '&') + "\">" + std::string(1 << 20, '&') + "</a>";
    std::istringstream in(text);
    const auto t0 = std::chrono::steady_clock::now();
    osg::ref_ptr<XmlDocument> doc = XmlDocument::load(in);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(doc.valid());
    // The text and the attribute each hold 1048576 ampersands and no semicolon. Searching from
    // each one to the end of the run would take about 5.5e11 steps per run, far beyond this limit.
    EXPECT_LT(seconds, 1.5);
    const Config conf = doc->getConfig().child("a");
    EXPECT_EQ(conf.value("href").size(), size_t(1) << 20);
    EXPECT_EQ(conf.value().size(), size_t(1) << 20);

    // Entities right at the end and a ";" just out of reach still behave.
    std::istringstream tail("<a>x &amp; &lt;&#65;&;&abcdefghijklm;</a>");
    osg::ref_ptr<XmlDocument> small = XmlDocument::load(tail);
    ASSERT_TRUE(small.valid());
    // The empty name in "&;" and the unknown name of 13 letters are both kept as text, while the
    // entities before them are decoded.
    EXPECT_EQ(small->getConfig().child("a").value(), "x & <A&;&abcdefghijklm;");
}

TEST(XmlUtilsTest, CommentsAndTextAsWrittenComeBackThroughConfig)
{
    // Each document is in the form store() writes, so reading it into a
    // Config and writing that back gives the same text.
    const char* const header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Each pair is a label for the failure message and the document without its header line.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"around the root", "<!-- first -->\n<!-- second -->\n<map/>\n<!-- last -->\n"},
        {"before, between and after children", "<map>\n    <!-- a -->\n    <image/>\n    <!-- b -->\n    <!-- c -->\n  "
                                               "  <model/>\n    <!-- end -->\n</map>\n"},
        {"a simple child with a comment stays an element",
         "<map>\n    <!-- the version -->\n    <version>2</version>\n</map>\n"},
        {"only a comment inside", "<map><!-- nothing else --></map>\n"},
        {"beside text", "<name>text<!-- note --></name>\n"},
        {"markup and dashes in a comment", "<map>\n    <!-- <b>not an element</b> & -- -->\n    <b/>\n</map>\n"},
        {"blanks around text", "<map>\n    <name>  spaced  </name>\n    <url>\n        a.tif\n    </url>\n</map>\n"},
        {"blanks beside attributes", "<name lang=\"en\"> x</name>\n"},
        {"blanks only", "<map>\n    <name>   </name>\n    <empty/>\n</map>\n"},
    };
    for (const auto& [what, body] : cases) {
        SCOPED_TRACE(what);
        auto doc = parse(header + body);
        ASSERT_TRUE(doc.valid());
        const Config conf = doc->getConfig();
        // The new document is made from the Config alone, so comments, blanks and the choice
        // between attribute and element can only reappear if the Config carries them.
        osg::ref_ptr<XmlDocument> back = new XmlDocument(conf);
        std::ostringstream out;
        back->store(out);
        EXPECT_EQ(out.str(), header + body);
    }
}

TEST(XmlUtilsTest, CommentsAreNoSettingsAndTextIsReadTrimmed)
{
    auto withComments = parse("<!-- c --><map><!-- a --><name>  n  </name><image><!-- b --></image></map><!-- d -->");
    auto without = parse("<map><name>n</name><image/></map>");
    ASSERT_TRUE(withComments.valid() && without.valid());
    const Config conf = withComments->getConfig();
    // Neither the four comments nor the blanks around n make the two Configs differ.
    EXPECT_EQ(conf, without->getConfig());
    const Config& map = conf.child("map");
    ASSERT_EQ(map.children().size(), 2u);
    EXPECT_EQ(map.value("name"), "n");
    // value() gives the trimmed text, and the text with its blanks is kept beside it.
    EXPECT_EQ(map.child("name").valueAsWritten(), "  n  ");
    // Comments outside the root element belong to map, not to the nameless Config above it.
    EXPECT_EQ(map.commentsBefore(), std::vector<std::string>{" c "});
    EXPECT_EQ(map.commentsAfter(), std::vector<std::string>{" d "});
    EXPECT_EQ(map.child("name").commentsBefore(), std::vector<std::string>{" a "});
    EXPECT_EQ(map.child("image").commentsInside(), std::vector<std::string>{" b "});

    // A changed value is written as it now is; a comment made in code that
    // holds the end mark still reads back as one comment.
    Config edited = map;
    // The new value must also replace the kept "  n  ", or the old text would be written. Read
    // back, m has no separate raw text, so valueAsWritten() is empty.
    edited.mutable_child("name")->setValue("m");
    // Written unchanged, the "-->" would end the comment early, so a blank is put between the
    // dashes.
    edited.mutable_child("image")->setCommentsInside({"x --> y"});
    const Config back = roundTrip(edited);
    EXPECT_EQ(back.value("name"), "m");
    EXPECT_EQ(back.child("name").valueAsWritten(), "");
    EXPECT_EQ(back.child("image").commentsInside(), std::vector<std::string>{"x - -> y"});
}

TEST(XmlUtilsTest, WhatIsWrittenIsWrittenAgainTheSame)
{
    // Attribute values keep their blanks; one that has to become an element
    // (a repeated name) keeps them as its text as written, carriage returns
    // and blanks only included.
    const std::string inputs[] = {
        "<p a=\" x\r\r\" a=\"   \" a=\"y\r\n\"/>",
        "<map><!-- a --><b> 1 </b><!-- c --><b>2</b><c>\r\n  code\r\n</c></map><!-- end -->",
        "<a>\n  <b/>  text beside  <c/>\n</a>",
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        auto doc = parse(input);
        ASSERT_TRUE(doc.valid());
        // The first writing may differ from the input, which need not be in the form that store()
        // uses. From then on nothing may change, so the second text is compared with the first.
        osg::ref_ptr<XmlDocument> first = new XmlDocument(doc->getConfig());
        std::ostringstream once;
        first->store(once);
        auto again = parse(once.str());
        ASSERT_TRUE(again.valid()) << once.str();
        osg::ref_ptr<XmlDocument> second = new XmlDocument(again->getConfig());
        std::ostringstream twice;
        second->store(twice);
        EXPECT_EQ(twice.str(), once.str());
    }
}

namespace {

// Every value below conf as "path=value", sorted: what a reader of the
// settings sees, whatever the order of attributes and elements.
std::vector<std::string> valuesOf(const Config& conf, const std::string& path = std::string())
{
    // For the first layer below, the list begins "/image=" and "/image/name=l" and goes on to
    // "/image/profile/srs=wgs84". An element without text still gives an entry, so a lost empty
    // element shows.
    const std::string here = path + "/" + conf.key();
    std::vector<std::string> out{here + "=" + conf.value()};
    for (const Config& c : conf.children()) {
        const std::vector<std::string> below = valuesOf(c, here);
        out.insert(out.end(), below.begin(), below.end());
    }
    // Sorting hides the order but keeps duplicates, so a repeated value that gets lost is still
    // noticed.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(XmlUtilsTest, WrittenValuesReadBackTheSame)
{
    Config layer = parse("<image name=\"l\"><profile srs=\"wgs84\"/></image>")->getConfig().child("image");
    layer.add("url", " a b.tif "); // set in code after a block
    Config leaves("p");
    // Empty values must come back as entries and not vanish, and the tab and line break around
    // "padded" must survive.
    leaves.add("first", "");
    leaves.add("second", "\tpadded\n");
    leaves.add("flag", "");
    const struct
    {
        const char* what;
        Config conf;
        // False where the children may come back in another order; then only the sorted values are
        // compared.
        bool sameOrder;
    } cases[] = {
        {"text, an empty attribute and one with blanks", parse("<b k0=\"\" k1=\" x \">t</b>")->getConfig().child("b"),
         true},
        {"attributes with blanks beside a block",
         parse("<m e=\"\" k=\" lead\" j=\"trail\t\"><c v=\" \"/>text</m>")->getConfig().child("m"), true},
        {"a padded value after a block", layer, false},
        {"empty and padded values made in code", leaves, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Config back = roundTrip(c.conf);
        EXPECT_EQ(valuesOf(back), valuesOf(c.conf)) << back.toJSON(true);
        if (c.sameOrder) {
            EXPECT_EQ(back, c.conf) << back.toJSON(true) << "\n" << c.conf.toJSON(true);
        }
    }
    // Read back, the layer's address keeps its blanks.
    EXPECT_EQ(roundTrip(layer).value("url"), " a b.tif ");
}
