// The flight viewer program starts on a small map document and ends.
#include "TestSupport.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString program()
{
    return quorvia_test::binaryDir() + "/bin/FlightViewer";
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
    QFile file(map);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<map name=\"tiny\" type=\"geocentric\" version=\"2\">\n</map>\n");
    file.close();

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

TEST(FlightViewerProgram, ReplaysALogOfThisMachineWithTheShippedSettingsAndModel)
{
    // A log of this machine's aircraft ("1" lines) over the shipped origin:
    // the shipped settings give it the shipped model and the tracking camera
    // shows it, orange wings and all.
    QTemporaryDir dir;
    const QString log = dir.filePath("flight.csv");
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        const qint64 start = 1700000000000;
        for (int i = 0; i < 600; ++i) {
            file.write(QString("1,0,%1,39.91000000,2000.00,0.00,0.00,0.00,%2\n")
                           .arg(116.39 + i * 0.00001, 0, 'f', 8)
                           .arg(start + i * 50)
                           .toLatin1());
        }
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program(), {quorvia_test::dataDir() + "/demo_en_offline.earth", "--csvpath=" + log, "--window", "0",
                              "0", "480", "360"});
    ASSERT_TRUE(process.waitForStarted(10000));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    int orange = 0;
    const bool seen = quorvia_test::waitUntil(
        [&] {
            const QImage shot = screen->grabWindow(0, 0, 0, 480, 360).toImage();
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
    EXPECT_TRUE(seen) << "orange pixels: " << orange << "\n" << process.readAll().constData();
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}
