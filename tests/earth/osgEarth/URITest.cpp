/*
 * Checks how an address is resolved against the document that refers to it, and what reading it
 * returns. The referrer travels in a URIContext, which can be stored in osgDB read options or come
 * from a Config. Reads return a ReadResult whose code tells a missing file from other failures. A
 * callback installed in the registry is asked before the built-in readers, and its answer decides
 * whether they run at all; since the registry is global, a fixture puts the previous callback
 * back.
 */
#include <osgEarth/Registry>
#include <osgEarth/URI>

#include <gtest/gtest.h>

#include <osgDB/Options>

#include <QTemporaryDir>

#include <fstream>

using namespace osgEarth;

TEST(URITest, ResolvesAgainstTheReferrer)
{
    struct Case
    {
        const char* referrer;
        const char* target;
        const char* full;
    };
    // The referrer's last path segment is dropped, the target appended and the dots folded:
    // "/data/maps/demo.earth" with "../images/a.png" becomes "/data/maps/../images/a.png", then
    // "/data/images/a.png". Absolute paths, drive letters and server addresses ignore the
    // referrer. A ".." with nothing left to cancel is kept, so "maps/demo.earth" with
    // "../../a.tif" gives "../a.tif". An empty target stays empty instead of turning into the
    // directory.
    const std::vector<Case> cases = {
        {"", "a/b.tif", "a/b.tif"},
        {"/data/maps/demo.earth", "tiles/a.tif", "/data/maps/tiles/a.tif"},
        {"/data/maps/demo.earth", "../images/a.png", "/data/images/a.png"},
        {"/data/maps/demo.earth", "./x/../y.png", "/data/maps/y.png"},
        {"/data/maps/", "a.tif", "/data/maps/a.tif"},
        {"/data/maps/demo.earth", "/abs/a.tif", "/abs/a.tif"},
        {"/data/maps/demo.earth", "C:/abs/a.tif", "C:/abs/a.tif"},
        {"/data/maps/demo.earth", "http://host/t/{z}/{x}/{y}.png", "http://host/t/{z}/{x}/{y}.png"},
        {"http://host/maps/demo.earth", "../t/a.png", "http://host/t/a.png"},
        {"http://host/maps/demo.earth?key=1", "a.png", "http://host/maps/a.png"},
        {"http://host", "a.png", "http://host/a.png"},
        {"C:\\data\\demo.earth", "sub\\a.tif", "C:/data/sub/a.tif"},
        {"demo.earth", "a.tif", "a.tif"},
        {"maps/demo.earth", "../../a.tif", "../a.tif"},
        {"/data/demo.earth", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(URI(c.target, URIContext(c.referrer)).full(), c.full) << c.referrer << " + " << c.target;

    URI u("a.tif", URIContext("/d/x.earth"));
    // The address as written stays available beside the resolved one, which is what the
    // dereference returns.
    EXPECT_EQ(u.base(), "a.tif");
    EXPECT_EQ(*u, "/d/a.tif");
    EXPECT_FALSE(u.isRemote());
    // The scheme is recognised whatever its letter case.
    EXPECT_TRUE(URI("HTTPS://h/a").isRemote());
    EXPECT_EQ(u.append(".aux").full(), "/d/a.tif.aux");
}

TEST(URITest, ContextTravelsInReadOptions)
{
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    URIContext("/data/demo.earth").store(options.get());
    EXPECT_EQ(URIContext(options.get()).referrer(), "/data/demo.earth");
    // The cast selects the constructor that takes options; null options give an empty context.
    EXPECT_TRUE(URIContext(static_cast<const osgDB::Options*>(nullptr)).empty());
}

TEST(URITest, ReadsLocalFilesAsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("a.txt").toStdString();
    const std::string content("line 1\r\nline 2\0binary", 20);
    {
        // Binary mode keeps "\r\n" and the NUL as they are on every platform. The inner block
        // closes the stream, so the content is flushed before it is read.
        std::ofstream out(path, std::ios::binary);
        out << content;
    }
    ReadResult r = URI(path).readString();
    ASSERT_TRUE(r.succeeded());
    EXPECT_EQ(r.code(), ReadResult::RESULT_OK);
    EXPECT_EQ(r.getString(), content);
    EXPECT_EQ(URI("file://" + path).readString().getString(), content);

    ReadResult missing = URI(dir.filePath("none.txt").toStdString()).readString();
    EXPECT_FALSE(missing.succeeded());
    EXPECT_EQ(missing.code(), ReadResult::RESULT_NOT_FOUND);
    EXPECT_FALSE(URI().readString().succeeded());

    EXPECT_EQ(URI(dir.filePath("none.osgb").toStdString()).readNode().code(), ReadResult::RESULT_NOT_FOUND);
}

TEST(URITest, ReadResultCodes)
{
    EXPECT_EQ(ReadResult().code(), ReadResult::RESULT_NOT_FOUND);
    // A null object counts as nothing found, so success always implies content here.
    EXPECT_EQ(ReadResult(static_cast<osg::Object*>(nullptr)).code(), ReadResult::RESULT_NOT_FOUND);
    osg::ref_ptr<osg::Node> node = new osg::Node;
    ReadResult r(node.get());
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.getNode(), node.get());
    EXPECT_EQ(r.getImage(), nullptr);
    EXPECT_EQ(ReadResult::getResultCodeString(ReadResult::RESULT_NOT_IMPLEMENTED), "Not implemented");
    EXPECT_FALSE(ReadResult(ReadResult::RESULT_OK).succeeded()); // OK without content
}

namespace {

// Answers reads of names containing "shared", declines everything else.
class SharingCallback : public URIReadCallback
{
public:
    // Three answers are possible: a node, a decline that lets the engine's own reader try, and a
    // failure that ends the read. The counter goes up for each of them.
    ReadResult readNode(const std::string& uri, const osgDB::Options*) override
    {
        ++calls;
        if (uri.find("shared") != std::string::npos)
            return ReadResult(node.get());
        if (uri.find("http://") == 0)
            return ReadResult(ReadResult::RESULT_NOT_IMPLEMENTED);
        return ReadResult(static_cast<osg::Object*>(nullptr)); // a failed read, no fallback
    }
    // Leaves the counter alone, so "calls" counts node reads only.
    ReadResult readString(const std::string& uri, const osgDB::Options*) override
    {
        if (uri.find("virtual") != std::string::npos)
            return ReadResult(std::string("from callback"));
        return ReadResult(ReadResult::RESULT_NOT_IMPLEMENTED);
    }
    // One node serves all "shared" reads, which lets a test compare pointers to prove where the
    // result came from.
    osg::ref_ptr<osg::Node> node = new osg::Node;
    int calls = 0;
};

class InstalledCallback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Holding a reference keeps the earlier callback alive while the registry points to
        // another one.
        _previous = Registry::instance()->getURIReadCallback();
        callback = new SharingCallback;
        Registry::instance()->setURIReadCallback(callback.get());
    }
    // Runs even after a failed assertion in the test body, so the sharing callback does not leak
    // into later tests. A null previous callback is restored as null.
    void TearDown() override { Registry::instance()->setURIReadCallback(_previous.get()); }
    osg::ref_ptr<SharingCallback> callback;

private:
    osg::ref_ptr<URIReadCallback> _previous;
};

} // namespace

TEST_F(InstalledCallback, ReadsGoThroughTheRegistrysCallbackFirst)
{
    ReadResult shared = URI("/nowhere/shared.osgb").readNode();
    EXPECT_TRUE(shared.succeeded());
    // No such file is needed: the same pointer shows that the callback supplied the node.
    EXPECT_EQ(shared.getNode(), callback->node.get());

    // A declined server read falls back on the engine's own HTTP reader (here
    // a refused connection, reported as an error of its own).
    const ReadResult declined = URI("http://127.0.0.1:1/a.osgb").readNode();
    EXPECT_FALSE(declined.succeeded());
    // The decline code must not reach the caller; it is replaced by the outcome of the fallback.
    EXPECT_NE(declined.code(), ReadResult::RESULT_NOT_IMPLEMENTED);
    // A failed answer is final.
    EXPECT_EQ(URI("/nowhere/other.osgb").readNode().code(), ReadResult::RESULT_NOT_FOUND);
    // One call each for the shared, the declined and the failed node read.
    EXPECT_EQ(callback->calls, 3);

    EXPECT_EQ(URI("/virtual/a.txt").readString().getString(), "from callback");
    EXPECT_EQ(URI("/nowhere/a.txt").readString().code(), ReadResult::RESULT_NOT_FOUND); // fell back, no file
}

TEST(URITest, OptionalUrisTravelWithTheirReferrer)
{
    Config layer("image");
    layer.add("url", "tiles/a.tif");
    // The relative path in "url" is resolved against this when the value is read as a URI.
    layer.setReferrer("/data/maps/demo.earth");
    osgEarth::optional<URI> url;
    ASSERT_TRUE(layer.get("url", url));
    EXPECT_EQ(url->full(), "/data/maps/tiles/a.tif");

    Config out("image");
    out.set("url", url);
    // Written back in its original relative form, so a saved document is not tied to the directory
    // it was loaded from.
    EXPECT_EQ(out.value("url"), "tiles/a.tif");
}
