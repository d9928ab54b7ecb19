// The map tiler as a user meets it: a path typed key by key into its Url
// field, a named pipe in the folder and as the path, Dir Mode over the
// folder, and the dialog opened again with the text that opened. Opening a
// pipe waits for a writer for ever: a watchdog gives the pipe a writer (and
// at last ends the program) when the journey passes its deadline, so the
// journey never hangs.
#include "../ui/convert/TileStoreFixtures.h"
#include "JourneyHost.h"
#include "MapTilerDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ends a journey that passed its deadline: first it writes to the pipe, so
// that a reader waiting on it goes on; then it ends the program.
class Watchdog
{
public:
    Watchdog(const QString& pipe, int seconds) : path(pipe.toStdString())
    {
        worker = std::thread([this, seconds] {
            const auto start = std::chrono::steady_clock::now();
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const auto waited = std::chrono::steady_clock::now() - start;
                if (waited > std::chrono::seconds(seconds)) {
                    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                    expired = true;
                }
                if (waited > std::chrono::seconds(2 * seconds)) {
                    std::fprintf(stderr, "The map tiler journey passed its deadline and is stopped.\n");
                    std::_Exit(1);
                }
            }
        });
    }
    ~Watchdog()
    {
        done = true;
        worker.join();
    }
    std::atomic<bool> expired{false};

private:
    std::string path;
    std::atomic<bool> done{false};
    std::thread worker;
};

MapTilerDlg* tiler(QWidget* dialog)
{
    return qobject_cast<MapTilerDlg*>(dialog);
}

} // namespace

TEST(MapTilerJourney, APathTypedKeyByKeyNeverStallsTheWindowAndOnlyATextThatOpenedComesBack)
{
    JourneyHost host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    const QString folder = host.tempPath("rasters");
    ASSERT_TRUE(QDir().mkpath(folder));
    tilestore_test::writeGeoTiff(folder + "/world.tif", 32, 32, 10, 40, 20, 50);
    const QString pipe = folder + "/pipe.tif";
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    Watchdog watchdog(pipe, 120);

    auto settings = [] { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quorvia", "MapTiler"); };
    host.expectDialog([&] { host.clickRibbon("Tools", "Map Tiler"); },
                      [&](QWidget* dialog) {
                          ASSERT_NE(tiler(dialog), nullptr);
                          auto* url = dialog->findChild<QLineEdit*>("urlLineEdit");
                          ASSERT_NE(url, nullptr);
                          // Every prefix of the path, "/" first, is in the field for a moment.
                          host.click(url);
                          QElapsedTimer typing;
                          typing.start();
                          host.type(url, pipe);
                          EXPECT_LT(typing.elapsed(), 30000) << "typing waits for nothing but the keys";
                          EXPECT_FALSE(tiler(dialog)->isOpeningSource()) << "nothing opens while the user types";
                          // Enter asks for the source (and starts no run): a pipe is no
                          // raster, and the answer comes.
                          host.key(url, Qt::Key_Return);
                          EXPECT_TRUE(dialog->isVisible());
                          EXPECT_TRUE(JourneyHost::waitFor([&] { return !tiler(dialog)->isOpeningSource(); }));
                          EXPECT_EQ(tiler(dialog)->inputSource(), nullptr);
                          EXPECT_TRUE(settings().value("InUrl").toString().isEmpty())
                              << "a text that did not open is not kept";
                          host.writePng(dialog, "pipe-refused");

                          // The folder without Dir Mode is no source: it is not walked.
                          url->selectAll();
                          host.type(url, folder);
                          host.key(url, Qt::Key_Return);
                          EXPECT_TRUE(JourneyHost::waitFor([&] { return !tiler(dialog)->isOpeningSource(); }));
                          EXPECT_EQ(tiler(dialog)->inputSource(), nullptr);

                          // Dir Mode reads the folder's GeoTIFFs and passes the pipe by.
                          host.click(dialog->findChild<QCheckBox*>("dirCheckBox"));
                          ASSERT_EQ(dialog->findChild<QComboBox*>("inFormatComboBox")->currentText(), "tif");
                          EXPECT_TRUE(JourneyHost::waitFor([&] { return tiler(dialog)->inputSource() != nullptr; }));
                          EXPECT_EQ(settings().value("InUrl").toString(), folder);
                          host.writePng(dialog, "folder-opened");
                      });
    EXPECT_FALSE(watchdog.expired) << "the journey passed its deadline";

    // Opened again, the dialog shows the folder that opened and stays answering.
    host.expectDialog([&] { host.clickRibbon("Tools", "Map Tiler"); },
                      [&](QWidget* dialog) {
                          ASSERT_NE(tiler(dialog), nullptr);
                          EXPECT_EQ(dialog->findChild<QLineEdit*>("urlLineEdit")->text(), folder);
                          EXPECT_TRUE(JourneyHost::waitFor([&] { return !tiler(dialog)->isOpeningSource(); }));
                          host.writePng(dialog, "reopened");
                      });
    EXPECT_FALSE(watchdog.expired) << "the journey passed its deadline";
}
