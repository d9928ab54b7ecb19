#pragma once
// Keeps the host drawing while animation path callbacks move their nodes: it
// looks a few times a second whether any watched callback still moves (not
// paused, not past the end of a path that does not loop, still referenced by
// its node) and holds its AnimationFrames running while one does. A pause (the
// "p" key of a playback) or the end lets the host idle again; taking the pause
// off draws again.
#include "AnimationFrames.h"

#include <QObject>
#include <QTimer>
#include <osg/AnimationPath>
#include <osg/observer_ptr>
#include <vector>

class AnimationPathFrames : public QObject
{
    Q_OBJECT
public:
    explicit AnimationPathFrames(QObject* parent = nullptr);

    // Watches callback from now on (a callback no longer referenced anywhere
    // is forgotten).
    void watch(osg::AnimationPathCallback* callback);
    // Forgets every callback: the host may idle.
    void clear();

    // True when the callback moves its node now.
    static bool moves(const osg::AnimationPathCallback* callback);
    // True while the host draws for the watched callbacks.
    bool isRunning() const { return frames.isRunning(); }

    static constexpr int pollMilliseconds = 100;

private:
    void poll();

    std::vector<osg::observer_ptr<osg::AnimationPathCallback>> callbacks;
    AnimationFrames frames;
    QTimer timer;
};
