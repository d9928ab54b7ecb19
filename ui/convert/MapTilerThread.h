#pragma once
// The map tiler's worker: runs the dialog's tiling on a BackgroundTask and
// says on the GUI thread when it ended.
#include "BackgroundTask.h"

class MapTilerDlg;

class MapTilerThread : public BackgroundTask
{
    Q_OBJECT
public:
    explicit MapTilerThread(MapTilerDlg* dialog, QObject* parent = nullptr);
    ~MapTilerThread() override;

    // Starts run() on the worker (false while a run is under way).
    bool start();

signals:
    void endMapTilerThread();

protected:
    void run();

private:
    MapTilerDlg* dialog;
};
