#pragma once
// The camera path player: flies the globe camera from key to key and holds
// the stop time at each, once or in a loop. The player only paces the
// sequence: each fly-to request is queued to the thread this object lives in
// (the GUI thread, where the view's frames move the camera). It runs on a
// BackgroundTask; its signals arrive on the GUI thread.
#include "BackgroundTask.h"

#include <QList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <osg/ref_ptr>
#include <osgEarth/Viewpoint>

class ZRManip;

class AnimationThread : public BackgroundTask
{
    Q_OBJECT
public:
    // Holds the player for whole seconds; the default waits on a clock that
    // only the destructor cuts short.
    using Sleeper = std::function<void(int seconds)>;

    explicit AnimationThread(QObject* parent = nullptr);
    // Wakes a sleeping player and waits for it to end.
    ~AnimationThread() override;

    // Starts run() on the worker (false while the player runs).
    bool start();

    void initAnimationThread(bool cycle, ZRManip* manipulator, QList<osgEarth::Viewpoint> keys,
                             QList<double> durations);
    void setCycle(bool cycle);
    void setFinished(bool finished);
    void setStopTime(double seconds);

    bool isCycle() const { return cycle.load(); }
    bool isFinishedFlag() const { return finished.load(); }
    double stopTime() const { return stop.load(); }
    void setSleeper(Sleeper sleeper);

signals:
    void oneCycle();
    void endAnimationThread();

protected:
    void run();

private:
    void hold(int seconds);

    std::atomic<bool> cycle{false};
    osg::ref_ptr<ZRManip> manipulator;
    QList<osgEarth::Viewpoint> keys;
    QList<double> durations;
    std::atomic<bool> finished{false};
    std::atomic<double> stop{0.0};

    Sleeper sleeper;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool interrupted = false;
};
