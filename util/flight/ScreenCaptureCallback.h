#pragma once
// A camera draw callback that reads the frame buffer and saves it as an image
// file (the extension chooses the writer). Once a capture is saved every
// instance stops capturing; constructing a new one re-arms them all. The
// result is reported to the user after the frame, from the GUI event loop,
// never inside the draw.
#include <OpenThreads/Mutex>
#include <QObject>
#include <QString>
#include <osg/Camera>
#include <osg/Image>

#include <functional>
#include <string>

class ScreenCaptureCallback : public QObject, public osg::Camera::DrawCallback
{
public:
    // Tells the user how a capture went (file name, written or not).
    using Notifier = std::function<void(const QString& fileName, bool written)>;

    ScreenCaptureCallback(GLenum readBuffer, const std::string& fileName);

    void operator()(osg::RenderInfo& renderInfo) const override;

    // True once a capture was saved (class-wide).
    static bool captured() { return first; }
    // Replaces the report (the default shows a message box); null restores it.
    static void setNotifier(Notifier notifier);

    const osg::Image* getImage() const { return image.get(); }

protected:
    ~ScreenCaptureCallback() override = default;

private:
    static void report(const QString& fileName, bool written);

    GLenum readBuffer;
    std::string fileName;
    osg::ref_ptr<osg::Image> image;
    mutable OpenThreads::Mutex mutex;
    static bool first;
};
