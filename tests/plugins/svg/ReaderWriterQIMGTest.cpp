/*
 * Tests the SVG image plug-in and its DownloadManager with generated two-coloured pictures, whose
 * red and blue halves reveal size, row order and content. The pictures reach the reader as files,
 * as streams, or as downloads from servers run by the tests themselves. The fixture puts the
 * build's plug-ins first, so reads through osgDB and direct calls on rw exercise the same reader
 * class. Download tests cover the time limit, the size cap, HTTP errors and refused certificates,
 * the last by reading Qt's log.
 */
#include "ReaderWriterQIMG.h"
#include "DownloadManager.h"
#include "LoopbackHttpServer.h"
#include "PluginFolder.h"
#include "SelfSignedTlsServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <osg/Image>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <sstream>
#include <thread>

using quorvia_test::LoopbackHttpServer;

namespace {

// An SVG picture: red in its upper half, blue in its lower half.
std::string svgText(int width, int height)
{
    // Halving with 2.0 keeps the fraction for odd heights: 25 splits at 12.5 and not at 12.
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height << "\">"
      << "<rect x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << height / 2.0 << "\" fill=\"#ff0000\"/>"
      << "<rect x=\"0\" y=\"" << height / 2.0 << "\" width=\"" << width << "\" height=\"" << height / 2.0
      << "\" fill=\"#0000ff\"/></svg>";
    return s.str();
}

std::string writeSvg(const std::string& dir, const std::string& name, int width, int height)
{
    const std::string path = dir + "/" + name;
    std::ofstream(path) << svgText(width, height);
    return path;
}

// RGBA of pixel (x, row) of the image, row 0 being the first row in memory.
osg::Vec4ub pixel(const osg::Image& image, int x, int row)
{
    // Reads four bytes, so the image must hold four 8-bit channels and contain the given position.
    const unsigned char* p = image.data(x, row);
    return osg::Vec4ub(p[0], p[1], p[2], p[3]);
}

class QIMGReader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quorvia_test::useBuildPlugins();
        dir = quorvia_test::scratchDir();
    }
    std::string dir;
    osg::ref_ptr<ReaderWriterQIMG> rw = new ReaderWriterQIMG;
};

// Collects Qt's debug log while alive.
class QtLogCapture
{
public:
    // The pointer is set before the handler is installed, so the first message already finds its
    // target. Only one capture may live at a time, because a second would replace the pointer.
    QtLogCapture()
    {
        instance() = this;
        _previous = qInstallMessageHandler(&QtLogCapture::handle);
    }
    ~QtLogCapture()
    {
        // The earlier handler goes back in before the pointer is cleared, the reverse of the
        // constructor's order.
        qInstallMessageHandler(_previous);
        instance() = nullptr;
    }
    QString text() const
    {
        // Qt may log from other threads while the test reads the text, hence the lock here and in
        // the handler.
        std::lock_guard<std::mutex> lock(_mutex);
        return _text;
    }

private:
    // Qt's message handler is a plain function without user data, so it finds the capture through
    // this static pointer.
    static QtLogCapture*& instance()
    {
        static QtLogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (QtLogCapture* c = instance()) {
            std::lock_guard<std::mutex> lock(c->_mutex);
            c->_text += message + "\n";
        }
    }
    QtMessageHandler _previous = nullptr;
    mutable std::mutex _mutex;
    QString _text;
};

} // namespace

TEST_F(QIMGReader, ImagesLargerThan64AreScaledToExactly64)
{
    struct Case
    {
        int width, height, expectWidth, expectHeight;
    };
    // One side above 64 is enough to scale both, and the proportions are not kept: 200 x 100 and
    // 30 x 100 both become 64 x 64. Pictures of 64 x 64 or 16 x 16 keep their size.
    const Case cases[] = {{200, 100, 64, 64}, {64, 64, 64, 64}, {16, 16, 16, 16}, {30, 100, 64, 64}};
    for (const Case& c : cases) {
        const std::string path = writeSvg(dir, "icon.svg", c.width, c.height);
        osgDB::ReaderWriter::ReadResult r = rw->readImage(path, nullptr);
        ASSERT_TRUE(r.success()) << c.width << "x" << c.height;
        const osg::Image* image = r.getImage();
        EXPECT_EQ(image->s(), c.expectWidth);
        EXPECT_EQ(image->t(), c.expectHeight);
        EXPECT_EQ(image->r(), 1);
        EXPECT_EQ(image->getPixelFormat(), GLenum(GL_RGBA));
        EXPECT_EQ(image->getDataType(), GLenum(GL_UNSIGNED_BYTE));
        EXPECT_EQ(image->getInternalTextureFormat(), 4);
        EXPECT_EQ(image->getPacking(), 1u);
        // With a packing of 1 there is no padding after a row: 64 pixels take 256 bytes and 16
        // pixels take 64.
        EXPECT_EQ(image->getRowSizeInBytes(), 4u * c.expectWidth);
        EXPECT_EQ(image->getFileName(), path);
    }
}

// A valid one-bit grey PNG of the given size, all black: a few kilobytes
// that decode into width x height pixels.
QByteArray hugePng(quint32 width, quint32 height)
{
    // The CRC-32 that PNG demands for each chunk, worked out bit by bit. The term 0u - (c & 1u) is
    // all ones when the low bit is set and zero otherwise, so the polynomial is applied only when
    // a one is shifted out.
    const auto crc = [](const QByteArray& bytes) {
        quint32 c = 0xffffffffu;
        for (char ch : bytes) {
            c ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    // PNG stores integers with the high byte first: 300 becomes 00 00 01 2C.
    const auto be = [](quint32 v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // The length counts the data alone, while the checksum covers the type and the data.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type) + data;
        return be(quint32(data.size())) + body + be(crc(body));
    };
    // Each row is a filter byte followed by eight pixels per byte, rounded up. A width of 20000
    // gives 2501 bytes, so 20000 rows take about 50 million bytes; a width of 300 gives 39.
    const QByteArray rows(int(height) * int(1 + (width + 7) / 8), '\0');
    // The length 5 is spelled out because the literal contains zero bytes, at which a plain C
    // string would end.
    const QByteArray ihdr = be(width) + be(height) + QByteArray("\x01\x00\x00\x00\x00", 5);
    // qCompress puts a four-byte length of its own before the zlib stream; mid(4) drops it, since
    // IDAT holds the bare stream.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", qCompress(rows, 9).mid(4)) +
           chunk("IEND", QByteArray());
}

TEST_F(QIMGReader, HugeDeclaredSizesAreDecodedSmallOrRefused)
{
    // 117 bytes that declare 20000 x 20000: rendered straight at 64 x 64 from
    // a file, a stream and a download alike.
    const std::string svg = svgText(20000, 20000);
    const std::string path = writeSvg(dir, "huge.svg", 20000, 20000);
    QElapsedTimer timer;
    timer.start();
    osgDB::ReaderWriter::ReadResult fromFile = rw->readImage(path, nullptr);
    std::istringstream in(svg);
    osgDB::ReaderWriter::ReadResult fromStream = rw->readImage(in, nullptr);
    for (osgDB::ReaderWriter::ReadResult* r : {&fromFile, &fromStream}) {
        ASSERT_TRUE(r->success());
        EXPECT_EQ(r->getImage()->s(), 64);
        EXPECT_EQ(r->getImage()->t(), 64);
        // Still the picture: red above, blue below (rows run bottom-up).
        EXPECT_EQ(pixel(*r->getImage(), 32, 60), osg::Vec4ub(255, 0, 0, 255));
        // Rows 60 and 3 lie far from the colour edge in the middle, so smoothing there cannot
        // affect the exact comparison.
        EXPECT_EQ(pixel(*r->getImage(), 32, 3), osg::Vec4ub(0, 0, 255, 255));
    }
    // One limit of 20 seconds covers the file and the stream read together.
    EXPECT_LT(timer.elapsed(), 20000);

    // A raster image cannot decode scaled: past the bound it is refused,
    // within it it is kept small as before.
    const QByteArray huge = hugePng(20000, 20000);
    // Some 50 million bytes of equal pixels shrink to less than 200000, so the file size gives no
    // hint of the decoded size.
    EXPECT_LT(huge.size(), 200000);
    EXPECT_TRUE(ReaderWriterQIMG::decodeBounded(huge).isNull());
    const QImage normal = ReaderWriterQIMG::decodeBounded(hugePng(300, 200));
    EXPECT_EQ(normal.size(), QSize(64, 64));
}

TEST_F(QIMGReader, RowsRunBottomUp)
{
    // This read goes through osgDB's registry and so depends on the library path set in SetUp.
    osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(writeSvg(dir, "halves.svg", 16, 16));
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(pixel(*image, 8, 0), osg::Vec4ub(0, 0, 255, 255));
    EXPECT_EQ(pixel(*image, 8, image->t() - 1), osg::Vec4ub(255, 0, 0, 255));

    // Scaled images keep the order.
    osg::ref_ptr<osg::Image> big = osgDB::readRefImageFile(writeSvg(dir, "big.svg", 200, 100));
    ASSERT_TRUE(big.valid());
    // Rows 2 and 61 sit near the two ends of the 64 rows.
    EXPECT_EQ(pixel(*big, 32, 2), osg::Vec4ub(0, 0, 255, 255));
    EXPECT_EQ(pixel(*big, 32, 61), osg::Vec4ub(255, 0, 0, 255));
}

TEST_F(QIMGReader, NamesAndResults)
{
    writeSvg(dir, "ICON.SVG", 16, 16);
    writeSvg(dir, "\xe5\x9b\xbe\xe6\xa0\x87 \xc3\xa4.svg", 16, 16);
    // This file exists and has the right extension but is not well-formed XML, so the failure must
    // come from decoding.
    std::ofstream(dir + "/garbage.svg") << "<svg this is not";
    struct Case
    {
        std::string name;
        osgDB::ReaderWriter::ReadResult::ReadStatus status;
    };
    // A missing file is reported as a read error here, not as "not found". The absent icon.png is
    // "not handled", because its extension rules it out first.
    const Case cases[] = {
        {dir + "/ICON.SVG", osgDB::ReaderWriter::ReadResult::FILE_LOADED},
        {dir + "/\xe5\x9b\xbe\xe6\xa0\x87 \xc3\xa4.svg", osgDB::ReaderWriter::ReadResult::FILE_LOADED},
        {dir + "/missing.svg", osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE},
        {dir + "/garbage.svg", osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE},
        {dir + "/icon.png", osgDB::ReaderWriter::ReadResult::FILE_NOT_HANDLED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rw->readImage(c.name, nullptr).status(), c.status) << c.name;
        EXPECT_EQ(rw->readObject(c.name, nullptr).status(), c.status) << c.name;
    }
}

TEST_F(QIMGReader, StreamsThatDoNotDecodeAreReadErrors)
{
    std::istringstream good(svgText(16, 16));
    osgDB::ReaderWriter::ReadResult r = rw->readImage(good, nullptr);
    ASSERT_EQ(r.status(), osgDB::ReaderWriter::ReadResult::FILE_LOADED);
    ASSERT_NE(r.getImage(), nullptr);
    EXPECT_EQ(r.getImage()->s(), 16);

    // Covers text that is no image and an empty stream. Each call gets a stream of its own, as the
    // call before may have used up the bytes.
    for (const std::string& bytes : {std::string("not an image at all"), std::string()}) {
        std::istringstream bad(bytes);
        EXPECT_EQ(rw->readImage(bad, nullptr).status(), osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE);
        std::istringstream again(bytes);
        EXPECT_EQ(rw->readObject(again, nullptr).status(), osgDB::ReaderWriter::ReadResult::ERROR_IN_READING_FILE);
    }
}

TEST_F(QIMGReader, WritesAreRefusedAndTouchNothing)
{
    // The ref_ptr keeps the image alive after the temporary read result is gone.
    osg::ref_ptr<osg::Image> image = rw->readImage(writeSvg(dir, "icon.svg", 16, 16), nullptr).getImage();
    ASSERT_TRUE(image.valid());
    std::ostringstream out;
    EXPECT_EQ(rw->writeImage(*image, out, nullptr).status(), osgDB::ReaderWriter::WriteResult::ERROR_IN_WRITING_FILE);
    EXPECT_TRUE(out.str().empty());
    // The reader claims .svg and reports a failed write, but does not claim .png at all; the two
    // statuses differ for that reason, and neither call may create a file.
    EXPECT_EQ(rw->writeImage(*image, dir + "/out.svg", nullptr).status(),
              osgDB::ReaderWriter::WriteResult::ERROR_IN_WRITING_FILE);
    EXPECT_EQ(rw->writeImage(*image, dir + "/out.png", nullptr).status(),
              osgDB::ReaderWriter::WriteResult::FILE_NOT_HANDLED);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir + "/out.svg")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir + "/out.png")));
}

TEST_F(QIMGReader, OursIsFoundAheadOfTheSystemsPlugin)
{
    osgDB::ReaderWriter* reader = osgDB::Registry::instance()->getReaderWriterForExtension("svg");
    ASSERT_NE(reader, nullptr);
    EXPECT_STREQ(reader->className(), "QIMG Image Reader");

    // Addresses of SVG images come here; other images over HTTP do not.
    osgDB::Registry* registry = osgDB::Registry::instance();
    osgDB::ReaderWriter* svgOverHttp = registry->getReaderWriterForProtocolAndExtension("https", "svg");
    ASSERT_NE(svgOverHttp, nullptr);
    EXPECT_STREQ(svgOverHttp->className(), "QIMG Image Reader");
    osgDB::ReaderWriter* pngOverHttp = registry->getReaderWriterForProtocolAndExtension("http", "png");
    // Another plug-in may or may not serve PNG over HTTP on this machine, so the name is compared
    // only if there is a reader.
    if (pngOverHttp) {
        EXPECT_STRNE(pngOverHttp->className(), "QIMG Image Reader");
    }
}

namespace {

LoopbackHttpServer::Reply serveIcons(const LoopbackHttpServer::Request& request)
{
    LoopbackHttpServer::Reply reply;
    if (request.target == "/icon.svg") {
        reply.headers = {{"Content-Type", "image/svg+xml"}};
        reply.body = svgText(200, 100);
    } else if (request.target == "/hang.svg") {
        reply.hang = true;
    } else if (request.target == "/padded.svg" || request.target == "/announced.svg") {
        // A picture that decodes, with a comment that makes it one byte
        // larger than a download may be; or one that only says it is.
        reply.headers = {{"Content-Type", "image/svg+xml"}};
        reply.body = svgText(200, 100);
        // The comment marks take 7 characters and the filling MaxBytes - size - 6, so the body
        // grows to MaxBytes + 1. It goes in before the first rectangle, which keeps the SVG
        // well-formed. The other address sends the small picture and only announces the larger
        // length.
        if (request.target == "/padded.svg")
            reply.body.insert(reply.body.find("<rect"),
                              "<!--" + std::string(size_t(DownloadManager::MaxBytes) - reply.body.size() - 6, ' ') +
                                  "-->");
        else
            reply.announcedLength = DownloadManager::MaxBytes + 1;
    } else {
        reply.status = 404;
        reply.body = svgText(16, 16); // an error page is no image, whatever it holds
    }
    return reply;
}

} // namespace

TEST_F(QIMGReader, AddressesAreDownloaded)
{
    LoopbackHttpServer server(&serveIcons);
    ASSERT_TRUE(server.isListening());

    const std::string address = server.url("/icon.svg");
    osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(address);
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(image->s(), 64);
    EXPECT_EQ(image->t(), 64);
    EXPECT_EQ(image->getFileName(), address);
    // The whole read, including the choice of plug-in, must cost a single request.
    EXPECT_EQ(server.requestCount(), 1);

    // The 404 reply carries a picture that would decode, so an invalid result shows that the HTTP
    // status is respected.
    EXPECT_FALSE(osgDB::readRefImageFile(server.url("/missing.svg")).valid());

    // Database pager threads read too: the download runs its own event loop there.
    osg::ref_ptr<osg::Image> fromThread;
    // The lambda writes to a local variable by reference; the join makes sure it is finished
    // before the result is looked at.
    std::thread reader([&] { fromThread = rw->readImage(address, nullptr).getImage(); });
    reader.join();
    ASSERT_TRUE(fromThread.valid());
    EXPECT_EQ(fromThread->s(), 64);
}

TEST_F(QIMGReader, DownloadsGiveUpAfterTheirTimeLimit)
{
    LoopbackHttpServer server(&serveIcons);
    ASSERT_TRUE(server.isListening());
    EXPECT_EQ(DownloadManager::DefaultTimeoutMs, 30000);
    // A limit of 300 ms with an upper bound of 5 seconds below tells the given limit apart from
    // the default of 30 seconds.
    DownloadManager download(300);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(download.downloadImage(QString::fromStdString(server.url("/hang.svg"))).isNull());
    EXPECT_TRUE(download.timedOut());
    EXPECT_LT(t.elapsed(), 5000);

    // The same object is used again: an earlier timeout must neither block the next download nor
    // leave its flag set.
    EXPECT_FALSE(download.downloadImage(QString::fromStdString(server.url("/icon.svg"))).isNull());
    EXPECT_FALSE(download.timedOut());
}

TEST_F(QIMGReader, DownloadsLargerThanTheCapAreGivenUp)
{
    LoopbackHttpServer server(&serveIcons);
    ASSERT_TRUE(server.isListening());
    EXPECT_EQ(DownloadManager::MaxBytes, 64 * 1024 * 1024);
    for (const char* path : {"/padded.svg", "/announced.svg"}) {
        SCOPED_TRACE(path);
        // 20 seconds leaves time for 64 MiB over loopback, and the timedOut check below makes sure
        // that the size ended the download and not the clock.
        DownloadManager download(20000);
        EXPECT_TRUE(download.downloadImage(QString::fromStdString(server.url(path))).isNull());
        EXPECT_TRUE(download.tooLarge());
        EXPECT_FALSE(download.timedOut());
    }
    DownloadManager download(20000);
    EXPECT_FALSE(download.downloadImage(QString::fromStdString(server.url("/icon.svg"))).isNull());
    EXPECT_FALSE(download.tooLarge());
}

TEST_F(QIMGReader, UntrustedCertificatesFailAndAreLogged)
{
    quorvia_test::SelfSignedTlsServer server;
    // Without a working openssl program the test is skipped, not failed.
    if (!server.problem().isEmpty()) {
        GTEST_SKIP() << server.problem().toStdString();
    }
    // Created before the download, because only messages logged during its lifetime are collected.
    QtLogCapture log;
    DownloadManager download(10000);
    EXPECT_TRUE(download.downloadImage(server.url("/icon.svg")).isNull());
    EXPECT_FALSE(download.timedOut());
    // OpenSSL versions differ in whether they write the phrase with a hyphen, so both spellings
    // are accepted.
    EXPECT_TRUE(log.text().contains("self signed", Qt::CaseInsensitive) ||
                log.text().contains("self-signed", Qt::CaseInsensitive))
        << log.text().toStdString();
}
