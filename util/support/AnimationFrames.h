#pragma once
// Keeps the host drawing while something moves by itself. The host renders
// on demand: an animation (a playback, a flight, a flood, particles, rain)
// holds an AnimationFrames, sets it running while it moves and stops it when
// it is paused, stopped or closed; the host's frame scheduler renders frames
// while any holder runs. Holders are counted, so one animation stopping does
// not stop another. A holder stops when destroyed. Thread safe.
#include <atomic>

namespace osg {
class Object;
}

class AnimationFrames
{
public:
    AnimationFrames() = default;
    ~AnimationFrames();
    AnimationFrames(const AnimationFrames&) = delete;
    AnimationFrames& operator=(const AnimationFrames&) = delete;

    void setRunning(bool on);
    bool isRunning() const { return m_running.load(); }

    // The number of holders running now.
    static int running();

    // Keeps a holder running for as long as object lives (a particle
    // effect's node: its particles move every frame until it is taken away
    // and released).
    static void runWhileAlive(osg::Object* object);

private:
    std::atomic<bool> m_running{false};
};
