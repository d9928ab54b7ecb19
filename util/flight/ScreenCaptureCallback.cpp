/*
 * Reads the frame buffer during a draw, writes it to a file and queues a report for the GUI event
 * loop. The draw callback returns early once the class-wide flag is set; the constructor clears
 * that flag, so a new instance starts another capture. The queued report goes to the installed
 * notifier if there is one, otherwise to a message box.
 */
#include "ScreenCaptureCallback.h"
#include "ThreadHandOff.h"

#include "ZRStringUtil.h"

#include <OpenThreads/ScopedLock>
#include <QCoreApplication>
#include <QMessageBox>
#include <osg/GraphicsContext>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

bool ScreenCaptureCallback::first = false;

namespace {
// A function-local static is built on first use, so setNotifier works even during the static
// initialisation of another source file.
ScreenCaptureCallback::Notifier& notifierSlot()
{
    static ScreenCaptureCallback::Notifier notifier;
    return notifier;
}
} // namespace

ScreenCaptureCallback::ScreenCaptureCallback(GLenum readBuffer, const std::string& fileName)
    : readBuffer(readBuffer), fileName(fileName), image(new osg::Image)
{
    first = false;
}

void ScreenCaptureCallback::setNotifier(Notifier notifier)
{
    notifierSlot() = std::move(notifier);
}

void ScreenCaptureCallback::report(const QString& fileName, bool written)
{
    if (notifierSlot()) {
        notifierSlot()(fileName, written);
        return;
    }
    const QString text = written ? ZRStringUtil::getMainTranslate("Save Screen Capture File OK")
                                 : ZRStringUtil::getMainTranslate("Save Screen Capture File failed");
    if (written) {
        QMessageBox::information(nullptr, "note", text);
    } else {
        QMessageBox::warning(nullptr, "note", text + "\n" + fileName);
    }
}

void ScreenCaptureCallback::operator()(osg::RenderInfo& renderInfo) const
{
    if (first) {
        return;
    }
    glReadBuffer(readBuffer);
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
    osg::Camera* camera = renderInfo.getCurrentCamera();
    osg::GraphicsContext* gc = camera ? camera->getGraphicsContext() : nullptr;
    if (gc && gc->getTraits()) {
        const osg::GraphicsContext::Traits* traits = gc->getTraits();
        const GLenum format = traits->alpha ? GL_RGBA : GL_RGB;
        // Packing 1 leaves no padding between rows: 5 RGB pixels take 15 bytes, not 16.
        image->readPixels(0, 0, traits->width, traits->height, format, GL_UNSIGNED_BYTE, 1);
    }
    // Without a file name this instance leaves the flag clear, so its next draw reads the pixels
    // into image again.
    if (!fileName.empty()) {
        const bool written = osgDB::writeImageFile(*image, fileName, osgDB::Registry::instance()->getOptions());
        // Set whether or not the write succeeded, so a failed write is not retried on the next
        // draw.
        first = true;
        // The report may open a modal box: it runs after this frame, from the
        // GUI event loop, so no event loop runs inside the draw.
        const QString name = QString::fromStdString(fileName);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            ThreadHandOff::invoke(
                app, [name, written]() { report(name, written); }, Qt::QueuedConnection);
        }
    }
}
