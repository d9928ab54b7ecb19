#pragma once
// Renders the host's views on demand. A timer looks every 16 ms whether
// anything asks for a frame and renders one only then:
// - input waits in a view's event queue, or the user worked the window
//   (mouse, keys, wheel anywhere in the program) within the last
//   quarter second, so a panel's edit or a button's flight shows;
// - something asked through a view's action adapter: requestRedraw() (one
//   frame) or requestContinuousUpdate(true) (until set false) -- camera
//   manipulators do so while they move or fly, tools and animations while
//   they run;
// - an animation holds a running AnimationFrames (scenario and flight file
//   playback, flight monitors, fly-throughs, camera and model paths, the
//   flood, particles, rain and snow): frames follow one another while it
//   runs, and its clock follows the time between them;
// - a camera manipulator (ZRManip or EarthManipulator) flies to a viewpoint;
// - a view's database pager loads or merges tiles, or a terrain reloads
//   layer textures;
// - requestFrames() asked for frames for a while (a document opened).
// Otherwise an idle window draws nothing. frame() renders at once whatever
// the scheduler thinks (tests step frames by hand so).
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <osg/observer_ptr>
#include <osgViewer/CompositeViewer>

class FrameScheduler : public QObject
{
    Q_OBJECT
public:
    // render draws one frame of every view and says whether it could.
    FrameScheduler(osgViewer::CompositeViewer* viewer, std::function<bool()> render, QObject* parent = nullptr);
    ~FrameScheduler() override;

    // Starts or stops looking for work (running from construction).
    void setRunning(bool on);
    bool isRunning() const { return m_timer.isActive(); }

    // Frames for the next milliseconds, whatever else asks.
    void requestFrames(int milliseconds = 500);

    // True when something asks for a frame now.
    bool needsFrame() const;

    // Frames the scheduler rendered since it was made.
    unsigned framesRendered() const { return m_rendered; }

    static constexpr int tickMilliseconds = 16;
    static constexpr int inputGraceMilliseconds = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tick();
    bool viewNeedsFrame(osgViewer::View* view) const;

    osg::observer_ptr<osgViewer::CompositeViewer> m_viewer;
    std::function<bool()> m_render;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_busyUntil = 0;
    unsigned m_rendered = 0;
};
