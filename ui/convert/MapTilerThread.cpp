#include "MapTilerThread.h"

#include "MapTilerDlg.h"

MapTilerThread::MapTilerThread(MapTilerDlg* dialog, QObject* parent) : QThread(parent), dialog(dialog) {}

void MapTilerThread::run()
{
    dialog->convertSystem();
    emit endMapTilerThread();
}
