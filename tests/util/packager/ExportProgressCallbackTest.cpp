/*
 * Checks what an export shows while it runs: the texts and percentages put into a QProgressDialog,
 * the lines printed to std::cout, and when a run counts as cancelled. The fixture ties one
 * callback to one dialog, and the tests drive that callback directly, on the GUI thread or through
 * a worker whose calls the GUI thread has to serve. The last tests cover the cancel connection,
 * which must end with its callback because the dialog can outlive it.
 */
#include "ExportProgressCallback.h"
#include "MapDownloader.h"
#include "MapDownloaderThread.h"
#include "ProgressReporter.h"

#include <QApplication>
#include <QProgressDialog>

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <sstream>
#include <thread>

namespace {

struct ProgressFixture : ::testing::Test
{
    ProgressFixture()
    {
        // With these on, QProgressDialog resets and hides itself once the value reaches the
        // maximum, and a test could not read back the final 100.
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
    }
    QProgressDialog dialog;
    osg::ref_ptr<ExportProgressCallback> progress = new ExportProgressCallback(nullptr, &dialog);
};

// Runs f on a worker thread while the GUI thread serves its blocking calls.
template <class F>
void onWorker(F f)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        f();
        done = true;
    });
    // Joining before done is set would block the GUI thread while f may be waiting for it, and
    // neither would go on. Each pass handles events for up to 5 ms.
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
}

} // namespace

TEST_F(ProgressFixture, LabelsAndValuesFollowTheRun)
{
    progress->prepareData();
    EXPECT_EQ(dialog.maximum(), 0);
    EXPECT_EQ(dialog.labelText(), "Preparing Data");

    progress->setStatus(" roads (1 of 2)");
    progress->setMapDownloaderLayer(3, 4);
    EXPECT_EQ(dialog.labelText(), "Preparing Data roads (1 of 2):3/4");

    EXPECT_FALSE(progress->reportProgress(50, 200));
    EXPECT_EQ(dialog.maximum(), 100);
    EXPECT_EQ(dialog.value(), 25);
    EXPECT_EQ(dialog.labelText(), "Packaging roads (1 of 2)\n50 of 200");

    // A total of 0 changes nothing.
    EXPECT_FALSE(progress->reportProgress(7, 0));
    EXPECT_EQ(dialog.value(), 25);

    // The 40 of this report becomes the total for combining, so 10 combined tiles show 10 * 100 /
    // 40 = 25.
    EXPECT_FALSE(progress->reportProgress(40, 40));
    progress->setcombineTotal();
    progress->combineTiles(0);
    EXPECT_EQ(dialog.value(), 0);
    EXPECT_EQ(dialog.labelText(), "Combining roads (1 of 2)\n0 of 40");
    progress->combineTiles(10);
    EXPECT_EQ(dialog.value(), 25);
}

TEST_F(ProgressFixture, CallsFromAWorkerThreadRunOnTheGuiThread)
{
    dialog.show();
    onWorker([&] {
        progress->setStatus(" dem (2 of 2)");
        progress->reportProgress(1, 4);
        progress->reportProgress(4, 4); // the last report always goes through
    });
    EXPECT_EQ(dialog.value(), 100);
    EXPECT_EQ(dialog.labelText(), "Packaging dem (2 of 2)\n4 of 4");
    onWorker([&] { progress->complete(); });
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressFixture, CancelRules)
{
    EXPECT_FALSE(progress->isDlgCancle());
    emit dialog.canceled(); // the dialog's Cancel button or its closing
    EXPECT_TRUE(progress->isDlgCancle());
    EXPECT_TRUE(progress->reportProgress(1, 2));

    osg::ref_ptr<ExportProgressCallback> stopped = new ExportProgressCallback(nullptr, new QProgressDialog);
    stopped->cancel();
    EXPECT_TRUE(stopped->isDlgCancle());
    delete stopped->getProgressDlg();

    osg::ref_ptr<ExportProgressCallback> noDialog = new ExportProgressCallback(nullptr, nullptr);
    // Without a dialog the two answers differ: the dialog counts as cancelled, yet reportProgress
    // does not ask the run to stop.
    EXPECT_TRUE(noDialog->isDlgCancle());
    EXPECT_FALSE(noDialog->reportProgress(1, 2));
}

TEST(ProgressReporterTest, PrintsOneLinePerReport)
{
    std::ostringstream captured;
    // std::cout must get its own buffer back before captured goes out of scope, or later output
    // would go to a destroyed buffer.
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    osg::ref_ptr<PackageQt::ProgressReporter> reporter = new PackageQt::ProgressReporter;
    const bool first = reporter->reportProgress(3, 4);
    const std::string partial = captured.str();
    reporter->reportProgress(4, 4);
    std::cout.rdbuf(old);
    // Format flags belong to the stream, not to its buffer, so fixed notation left on would carry
    // over into the output of other tests.
    std::cout.unsetf(std::ios::floatfield);
    EXPECT_FALSE(first);
    EXPECT_EQ(partial, "\r3/4 (75.0%)" + std::string(24, ' '));
    EXPECT_EQ(captured.str(), partial + "\r4/4 (100.0%)" + std::string(24, ' ') + "\n");
}

namespace {

// A progress dialog that tells how many receivers its "canceled" signal has.
struct CountingDialog : QProgressDialog
{
    // receivers() is protected in QObject, so counting takes a subclass.
    int cancelReceivers() const { return receivers(SIGNAL(canceled())); }
};

} // namespace

TEST(ProgressCallbackLifetime, AFinishedRunIsNotCancelled)
{
    QProgressDialog dialog;
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    osg::ref_ptr<ExportProgressCallback> progress = new ExportProgressCallback(nullptr, &dialog);
    // The engine and thread are only wired to the callback here; the thread is never started, so
    // no export runs.
    PackageQt::MapDownloader engine;
    engine.setProgressCallback(progress.get());
    // The thread stops the run when the dialog is rejected, as closing it does.
    PackageQt::MapDownloaderThread thread(&engine, nullptr, "", {}, "", false, "png");
    dialog.show();
    EXPECT_FALSE(progress->isComplete());
    progress->complete();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(progress->isComplete());
    EXPECT_FALSE(progress->isDlgCancle());
    EXPECT_FALSE(progress->isCanceled());
}

TEST(ProgressCallbackLifetime, TheCancelConnectionGoesWithTheCallback)
{
    CountingDialog dialog;
    // QProgressDialog connects canceled() to itself, so the later counts are taken relative to
    // this one.
    const int own = dialog.cancelReceivers();
    osg::ref_ptr<ExportProgressCallback> progress = new ExportProgressCallback(nullptr, &dialog);
    EXPECT_EQ(dialog.cancelReceivers(), own + 1);
    osg::ref_ptr<ExportProgressCallback> copy = new ExportProgressCallback(*progress);
    EXPECT_EQ(dialog.cancelReceivers(), own + 2);
    *copy = *progress; // the copy still watches the dialog once
    EXPECT_EQ(dialog.cancelReceivers(), own + 2);
    copy = nullptr;
    progress = nullptr;
    EXPECT_EQ(dialog.cancelReceivers(), own);
    emit dialog.canceled(); // reaches no freed callback
}
