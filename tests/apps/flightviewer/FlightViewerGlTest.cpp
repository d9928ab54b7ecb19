// The flight viewer program starts on a small map document and ends.
#include "TestSupport.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
// Last: Xlib defines short macro names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

QString program()
{
    return quorvia_test::binaryDir() + "/bin/FlightViewer";
}

// A rectangle of the X display's root window (DISPLAY). The started program
// draws there, while this program's Qt may run on another platform (the
// offscreen one, unless QT_QPA_PLATFORM asks for xcb), whose screen shows
// nothing of it. A null image when the display or the rectangle can't be read.
QImage grabDisplay(int x, int y, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return QImage();
    // A rectangle outside the screen would be an X error that ends this program.
    const int screen = DefaultScreen(display);
    const bool inside = x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= DisplayWidth(display, screen) &&
                        y + height <= DisplayHeight(display, screen);
    QImage shot;
    if (XImage* image = !inside ? nullptr
                                : XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width),
                                            unsigned(height), AllPlanes, ZPixmap)) {
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            if (mask == 0)
                return 0;
            int shift = 0;
            while (!((mask >> shift) & 1ul))
                ++shift;
            const unsigned long max = mask >> shift;
            return int(((pixel & mask) >> shift) * 255ul / max);
        };
        shot = QImage(width, height, QImage::Format_RGB32);
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                const unsigned long pixel = XGetPixel(image, i, j);
                shot.setPixel(i, j,
                              qRgb(channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                   channel(pixel, image->blue_mask)));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return shot;
}

} // namespace

TEST(FlightViewerProgram, HelpAndUnloadableMapPrintTheUsage)
{
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"/no/such/map.earth"}}) {
        QProcess process;
        process.start(program(), arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        EXPECT_TRUE(output.contains("Usage: ")) << output.constData();
        EXPECT_TRUE(output.contains(" file.earth")) << output.constData();
    }
}

TEST(FlightViewerProgram, StartsOnASmallMapAndEnds)
{
    QTemporaryDir dir;
    const QString map = dir.filePath("tiny.earth");
    ASSERT_NO_FATAL_FAILURE(
        quorvia_test::writeFile(map, "<map name=\"tiny\" type=\"geocentric\" version=\"2\">\n</map>\n"));

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program(), {map, "--window", "0", "0", "320", "240"});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Still drawing after a while: the map loaded and the frame loop runs.
    EXPECT_FALSE(process.waitForFinished(3000)) << process.readAll().constData();
    EXPECT_FALSE(process.readAll().contains("Usage: "));
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}

// Replays a log of 600 lines of one aircraft over the shipped origin with the
// shipped settings and model ("1" lines: this machine's, "0": another's),
// moving `step` degrees east a line, and waits until its window of 480x360
// pixels in the display's bottom-right corner shows its orange wings. The
// screen is shared with the other programs' tests, whose windows open at the
// top left and would cover it there.
static void replayShowsTheAircraft(const char* machine, double step)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("flight.csv");
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        const qint64 start = 1700000000000;
        for (int i = 0; i < 600; ++i) {
            file.write(QString("%1,0,%2,39.91000000,2000.00,0.00,0.00,0.00,%3\n")
                           .arg(machine)
                           .arg(116.39 + i * step, 0, 'f', 8)
                           .arg(start + i * 50)
                           .toLatin1());
        }
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program(), {quorvia_test::dataDir() + "/demo_en_offline.earth", "--csvpath=" + log, "--window",
                              "1440", "720", "480", "360"});
    ASSERT_TRUE(process.waitForStarted(10000));
    int orange = 0;
    bool grabbed = false;
    const bool seen = quorvia_test::waitUntil(
        [&] {
            const QImage shot = grabDisplay(1440, 720, 480, 360);
            grabbed = !shot.isNull();
            orange = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    orange += c.red() > 180 && c.green() > 60 && c.green() < 160 && c.blue() < 70;
                }
            }
            return orange > 30;
        },
        30000);
    EXPECT_TRUE(seen) << (grabbed ? "" : "the X display could not be read\n") << "orange pixels: " << orange << "\n"
                      << process.readAll().constData();
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}

TEST(FlightViewerProgram, ReplaysALogOfThisMachineWithTheShippedSettingsAndModel)
{
    // This machine's aircraft: the tracking camera shows it, orange wings and
    // all.
    replayShowsTheAircraft("1", 0.00001);
}

TEST(FlightViewerProgram, ReplayOfAnotherMachineFliesTheCameraToItsAircraft)
{
    // Another machine's aircraft: nothing tracks it, and the camera leaves
    // the whole globe for it once it moves.
    replayShowsTheAircraft("0", 0.000002);
}
