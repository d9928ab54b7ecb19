/*
 * Paces a camera flight on a worker: for each key it posts a fly-to request and then sleeps for
 * the flight and stop time together. Settings that may change during a pass are atomics, while the
 * lists are fixed before start(). Pausing sets a flag read between keys; only destruction cuts a
 * sleep short.
 */
#include "AnimationThread.h"

#include "AnimationKeys.h"
#include "ZRManip.h"

#include <algorithm>
#include <chrono>

AnimationThread::AnimationThread(QObject* parent) : BackgroundTask(parent)
{
    // The signal needs its class name because the flag called finished hides it here.
    connect(this, &BackgroundTask::finished, this, &AnimationThread::endAnimationThread);
}

AnimationThread::~AnimationThread()
{
    finished = true;
    {
        // Set under the mutex, so the change can't fall between the sleeper's check and its wait
        // and be missed.
        std::lock_guard<std::mutex> lock(wakeMutex);
        interrupted = true;
    }
    wake.notify_all();
    // Must happen here, as run() uses members that are gone once this destructor is done.
    stopAndWait();
}

bool AnimationThread::start()
{
    return BackgroundTask::start([this](osgEarth::ProgressCallback&) { run(); });
}

void AnimationThread::initAnimationThread(bool cycleFlag, ZRManip* manip, QList<osgEarth::Viewpoint> keyList,
                                          QList<double> durationList)
{
    if (isRunning()) {
        return; // a running player's lists are never replaced
    }
    cycle = cycleFlag;
    manipulator = manip;
    keys = keyList;
    durations = durationList;
}

void AnimationThread::setCycle(bool cycleFlag)
{
    cycle = cycleFlag;
}

void AnimationThread::setFinished(bool finishedFlag)
{
    finished = finishedFlag;
}

void AnimationThread::setStopTime(double seconds)
{
    stop = seconds;
}

void AnimationThread::setSleeper(Sleeper s)
{
    sleeper = std::move(s);
}

void AnimationThread::hold(int seconds)
{
    if (seconds <= 0) {
        return;
    }
    if (sleeper) {
        sleeper(seconds);
        return;
    }
    std::unique_lock<std::mutex> lock(wakeMutex);
    wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return interrupted; });
}

void AnimationThread::run()
{
    const int count = std::min(keys.size(), durations.size());
    if (count == 0) {
        return; // nothing to play: no pass to repeat, only the end
    }
    do {
        for (int i = 0; i < count && !finished; ++i) {
            const osgEarth::Viewpoint key = keys.at(i);
            const double duration = durations.at(i);
            // The posted call holds its own reference, so the manipulator outlives the wait in the
            // queue.
            osg::ref_ptr<ZRManip> manip = manipulator;
            if (manip.valid()) {
                // The camera moves in the view's frames: hand the flight to that thread.
                post([manip, key, duration] { manip->setViewpoint(key, duration); });
            }
            // With a stop of 2 s and a flight of 5 s this waits 7 s, leaving 2 s at rest.
            hold(AnimationKeys::holdSeconds(stop, duration));
        }
        report([this] { emit oneCycle(); });
    } while (cycle && !finished);
}
