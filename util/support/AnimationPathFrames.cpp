/*
 * Polls the watched animation path callbacks on a timer and keeps one AnimationFrames holder
 * running while at least one of them moves. Both watch and clear poll at once, so holder and timer
 * follow the changed list without waiting for a tick.
 */
#include "AnimationPathFrames.h"

#include <algorithm>

AnimationPathFrames::AnimationPathFrames(QObject* parent) : QObject(parent)
{
    timer.setInterval(pollMilliseconds);
    connect(&timer, &QTimer::timeout, this, &AnimationPathFrames::poll);
}

void AnimationPathFrames::watch(osg::AnimationPathCallback* callback)
{
    if (callback) {
        callbacks.emplace_back(callback);
    }
    poll();
}

void AnimationPathFrames::clear()
{
    callbacks.clear();
    poll();
}

bool AnimationPathFrames::moves(const osg::AnimationPathCallback* callback)
{
    if (!callback || callback->getPause()) {
        return false;
    }
    const osg::AnimationPath* path = callback->getAnimationPath();
    // A single control point gives a fixed pose, so at least two are needed for movement.
    if (!path || path->getTimeControlPointMap().size() < 2) {
        return false;
    }
    // Before its first frame a callback has not started its clock yet.
    if (path->getLoopMode() == osg::AnimationPath::NO_LOOPING && callback->_firstTime != DBL_MAX &&
        callback->getAnimationTime() > path->getLastTime()) {
        return false;
    }
    return true;
}

void AnimationPathFrames::poll()
{
    callbacks.erase(std::remove_if(callbacks.begin(), callbacks.end(),
                                   [](const osg::observer_ptr<osg::AnimationPathCallback>& c) { return !c.valid(); }),
                    callbacks.end());
    const bool any = std::any_of(callbacks.begin(), callbacks.end(),
                                 [](const osg::observer_ptr<osg::AnimationPathCallback>& c) { return moves(c.get()); });
    frames.setRunning(any);
    // The timer keeps going while all callbacks are paused, because a resumed one is noticed only
    // by polling.
    if (callbacks.empty()) {
        timer.stop();
    } else if (!timer.isActive()) {
        timer.start();
    }
}
