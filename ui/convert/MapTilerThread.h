#pragma once
// The map tiler's worker: runs the dialog's tiling and says when it ended.
#include <QThread>

class MapTilerDlg;

class MapTilerThread : public QThread
{
    Q_OBJECT
public:
    explicit MapTilerThread(MapTilerDlg* dialog, QObject* parent = nullptr);

signals:
    void endMapTilerThread();

protected:
    void run() override;

private:
    MapTilerDlg* dialog;
};
