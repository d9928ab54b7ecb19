// Rendering of the host's two views: one frame by hand, or on demand.
#include "FrameScheduler.h"
#include "MainWindow.h"

bool MainWindow::frame()
{
    if (!m_viewer || !viewsReady()) {
        return false;
    }
    m_viewer->frame();
    return true;
}

void MainWindow::setRendering(bool on)
{
    m_frames->setRunning(on);
}
