// The host's scene handlers of the flight tools: "Save screen capture..."
// writes the next frame of the 3D view to an image file, and the pick
// handler of the 3D view shows the picked point or node in the status bar.
#include "MainWindow.h"

#include "HostPickHandler.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"
#include "ScreenCaptureCallback.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>
#include <osg/FrameBufferObject>
#include <osgEarthQt/ViewWidget>

void MainWindow::buildFlightObjectsRibbon(Qtitan::RibbonPage* page)
{
    Qtitan::RibbonGroup* group = page->addGroup(tr("Scene"));
    const auto capture = [this] {
        const QString path = QFileDialog::getSaveFileName(this, tr("Save screen capture"), QString(),
                                                          tr("PNG image (*.png);;JPEG image (*.jpg *.jpeg)"));
        if (!path.isEmpty()) {
            saveScreenCapture(path);
        }
    };
    addRibbonCommands(group, {{"actionScreenCapture", tr("Save screen capture..."), nullptr, capture}});
}

void MainWindow::installFlightObjects()
{
    m_pickHandler = new HostPickHandler(statusBar(), [this] { return m_app._mapNode.get(); });
    view3d()->addEventHandler(m_pickHandler.get());
}

QString MainWindow::saveScreenCapture(const QString& path)
{
    QString file = path;
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != "png" && suffix != "jpg" && suffix != "jpeg") {
        file += ".png"; // PNG unless JPEG was asked for
    }
    // The view draws into the widget's framebuffer object: read its colour
    // attachment. The callback captures once, at the end of the next frame.
    osg::ref_ptr<ScreenCaptureCallback> capture =
        new ScreenCaptureCallback(GL_COLOR_ATTACHMENT0_EXT, file.toStdString());
    view3d()->getCamera()->setFinalDrawCallback(capture.get());
    return file;
}
