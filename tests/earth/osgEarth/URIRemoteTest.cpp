// Server addresses are read through the HTTP client; images and nodes are
// decoded by the reader for the answer's mime type or the address's extension.
#include "LoopbackHttpServer.h"

#include <osgEarth/URI>

#include <gtest/gtest.h>
#include <osg/Image>
#include <osgDB/Registry>

#include <sstream>

using namespace osgEarth;
using quorvia_test::LoopbackHttpServer;

namespace {

// Encodes a 2 x 1 image, one red pixel then one blue, as PNG in memory. An empty string means that
// the plugin is missing or the writing failed, which the caller checks before starting the server.
std::string pngBytes()
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    // Packing of 1 leaves no padding, so the row is exactly the 6 bytes filled in below.
    image->allocateImage(2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE);
    unsigned char* p = image->data();
    p[0] = 255, p[1] = 0, p[2] = 0;
    p[3] = 0, p[4] = 0, p[5] = 255;
    osgDB::ReaderWriter* rw = osgDB::Registry::instance()->getReaderWriterForExtension("png");
    std::ostringstream out;
    if (!rw || !rw->writeImage(*image, out).success()) {
        return std::string();
    }
    return out.str();
}

} // namespace

TEST(URIRemote, TextImagesAndFailuresComeBackAsReadResults)
{
    const std::string png = pngBytes();
    ASSERT_FALSE(png.empty());
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request) {
        LoopbackHttpServer::Reply reply;
        // The target is matched with its query string, hence the "?v=1" in one of the branches
        // below.
        if (request.target == "/doc.earth") {
            reply.body = "<map/>";
        } else if (request.target == "/tile") {
            // This path has no extension, so the header is what tells the client which reader to
            // use.
            reply.headers.push_back({"Content-Type", "image/png"});
            reply.body = png;
        } else if (request.target == "/tile.png?v=1") {
            reply.body = png;
        } else if (request.target == "/broken.png") {
            // The name picks the PNG reader but the bytes cannot be decoded, so the failure arises
            // in the reader and not in the transfer.
            reply.body = "not an image";
        } else if (request.target == "/fail") {
            reply.status = 500;
        } else {
            reply.status = 404;
        }
        return reply;
    });
    ASSERT_TRUE(server.isListening());

    ReadResult text = URI(server.url("/doc.earth")).readString();
    ASSERT_TRUE(text.succeeded());
    EXPECT_EQ(text.getString(), "<map/>");

    // Decoded by mime type, then by the extension of the path before the query.
    for (const char* path : {"/tile", "/tile.png?v=1"}) {
        ReadResult image = URI(server.url(path)).readImage();
        ASSERT_TRUE(image.succeeded()) << path;
        ASSERT_NE(image.getImage(), nullptr);
        EXPECT_EQ(image.getImage()->s(), 2);
        // Byte 2 of the second pixel is its blue value, set through p[5]. The red first pixel has
        // 0 there, so a swapped pixel order would fail.
        EXPECT_EQ(image.getImage()->data(1, 0)[2], 255) << path;
    }

    struct Case
    {
        const char* path;
        ReadResult::Code code;
    } cases[] = {
        {"/missing.png", ReadResult::RESULT_NOT_FOUND},
        {"/fail", ReadResult::RESULT_SERVER_ERROR},
        {"/broken.png", ReadResult::RESULT_READER_ERROR},
    };
    // Each stage of a read has its own code: 404 gives not found, 500 a server error, and
    // undecodable content a reader error.
    for (const Case& c : cases) {
        EXPECT_EQ(URI(server.url(c.path)).readImage().code(), c.code) << c.path;
    }
}
