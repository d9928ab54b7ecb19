// Answers the HTTP client must not take as they come: bodies over the
// request's cap (also once decoded), and transfers that break off after a
// 200 status line.
#include "LoopbackHttpServer.h"

#include <osgEarth/HTTPClient>
#include <osgEarth/URI>

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace osgEarth;
using quorvia_test::LoopbackHttpServer;

namespace {

LoopbackHttpServer::Reply route(const LoopbackHttpServer::Request& request)
{
    LoopbackHttpServer::Reply reply;
    reply.headers.emplace_back("Content-Type", "text/plain");
    if (request.target == "/big") {
        reply.body.assign(3 * 1024 * 1024, 'a');
    } else if (request.target == "/bomb") {
        // 32 MiB of zeros, deflated to a few kilobytes.
        const QByteArray packed = qCompress(QByteArray(32 * 1024 * 1024, '\0'), 9);
        reply.body.assign(packed.constData() + 4, static_cast<size_t>(packed.size() - 4));
        reply.headers.emplace_back("Content-Encoding", "deflate");
    } else if (request.target == "/short") {
        reply.body = "only the start";
        reply.announcedLength = 100000;
    } else {
        reply.body = "small";
    }
    return reply;
}

class HTTPClientLimitsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    }
    void SetUp() override
    {
        _timeout = HTTPClient::getTimeout();
        _cachePath = HTTPClient::getCachePath();
        HTTPClient::setTimeout(20);
        HTTPClient::setCachePath("");
        ASSERT_TRUE(server.isListening());
    }
    void TearDown() override
    {
        HTTPClient::setTimeout(_timeout);
        HTTPClient::setCachePath(_cachePath);
    }

    LoopbackHttpServer server{&route};

private:
    long _timeout = 0;
    std::string _cachePath;
};

} // namespace

TEST_F(HTTPClientLimitsTest, BodiesOverTheCapFailAlsoWhenDecoded)
{
    struct Case
    {
        const char* path;
        size_t cap;
        bool ok;
    };
    const Case cases[] = {
        {"/small", 1024, true},
        {"/big", 1024 * 1024, false},
        {"/big", 4 * 1024 * 1024, true},
        {"/bomb", 1024 * 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + std::string(" cap ") + std::to_string(c.cap));
        HTTPRequest request(server.url(c.path));
        request.setMaxBodySize(c.cap);
        const HTTPResponse r = HTTPClient::get(request);
        EXPECT_EQ(r.isOK(), c.ok);
        if (!c.ok) {
            EXPECT_NE(r.getMessage().find("larger than"), std::string::npos) << r.getMessage();
        }
    }
    // The default cap still takes ordinary answers.
    EXPECT_GE(HTTPRequest::DEFAULT_MAX_BODY_SIZE, 16u * 1024 * 1024);
    EXPECT_TRUE(HTTPClient::get(server.url("/big")).isOK());
}

TEST_F(HTTPClientLimitsTest, ABodyCutShortAfterStatus200IsAFailure)
{
    const HTTPResponse r = HTTPClient::get(server.url("/short"));
    EXPECT_EQ(r.getCode(), 200u);
    EXPECT_FALSE(r.isOK());
    EXPECT_FALSE(r.getMessage().empty());

    std::string text = "old";
    EXPECT_FALSE(HTTPClient::readString(server.url("/short"), text).isOK());
    EXPECT_TRUE(text.empty());

    const ReadResult read = URI(server.url("/short")).readString();
    EXPECT_FALSE(read.succeeded());
}
