// The flight viewer program starts on a small map document and ends.
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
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
