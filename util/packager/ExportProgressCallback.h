#pragma once

#include <osgEarth/Progress>

#include <osg/ref_ptr>

#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <OpenThreads/Thread>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

class QDialog;
class QWidget;

/**
 * Drives a Qt progress dialog from the tile packager's worker: every change
 * of the dialog is a blocking queued invocation on the GUI thread (direct
 * when called there). Cancelling the dialog sets a flag the worker reads
 * (isDlgCancle, reportProgress); the widget itself is never read from the
 * worker. Closing the dialog at the end of a run (complete) is no cancel
 * request. Visitor reports are forwarded at most every 50 ms, and always the
 * last one.
 */
class ExportProgressCallback : public osgEarth::ProgressCallback
{
public:
    ExportProgressCallback(QWidget* parent, QProgressDialog* dialog);
    ExportProgressCallback(const ExportProgressCallback& other);
    ExportProgressCallback& operator=(const ExportProgressCallback& other);

    bool reportProgress(double current, double total, unsigned currentStage = 0, unsigned totalStages = 1,
                        const std::string& msg = std::string()) override;

    void prepareData();
    void setMapDownloaderLayer(int a, int b);
    void combineTiles(double count);
    void setcombineTotal();
    void setStatus(const std::string& status);
    const std::string& getStatus() const { return _status; }
    bool isDlgCancle();
    void complete();
    // True once complete() closed the dialog: closing it is no cancel request.
    bool isComplete() const { return _completed; }
    QDialog* getProgressDlg() const;
    void setDownloadThread(OpenThreads::Thread* thread) { _downloadThread = thread; }

    double getPackagingTotal() const { return _packagingTotal; }
    // The tiles of the layer being packaged that were done at the last report.
    double getPackagedCount() const { return _packagedCount; }
    double getCombiningTotal() const { return _combiningTotal; }
    void setCombiningTotal(double total) { _combiningTotal = total; }

protected:
    ~ExportProgressCallback() override;

private:
    void watchDialog();
    // Carries out one change of the dialog on its thread, waiting for it.
    void onDialog(const std::function<void(QProgressDialog&)>& change);
    void setMaximum(int maximum);
    void setValue(int value);
    void setLabelText(const QString& text);

    QWidget* _parent;
    QPointer<QProgressDialog> _dialog;
    std::string _status;
    double _packagingTotal = 0.0;
    std::atomic<double> _packagedCount{0.0};
    double _combiningTotal = 0.0;
    OpenThreads::Thread* _downloadThread = nullptr;
    std::atomic<bool> _dialogCanceled{false};
    std::atomic<bool> _completed{false};
    // The dialog's "canceled" connection, cut when the callback goes.
    QMetaObject::Connection _cancelConnection;
    std::atomic<int> _maximum{0};
    std::mutex _reportMutex;
    std::chrono::steady_clock::time_point _lastReport;
};
