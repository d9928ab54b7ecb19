/*
 * Counts the running holders of the whole process in one atomic, while each holder's own flag
 * decides whether a call changes that count.
 */
#include "AnimationFrames.h"

#include <osg/Object>
#include <osg/UserDataContainer>

namespace {
std::atomic<int> runningHolders{0};

// A user object that runs a holder from its making to its end.
class FramesWhileAlive : public osg::Object
{
public:
    FramesWhileAlive() { frames.setRunning(true); }
    // A copied object starts a holder of its own, since AnimationFrames cannot be copied.
    FramesWhileAlive(const FramesWhileAlive&, const osg::CopyOp&) : FramesWhileAlive() {}
    META_Object(quorvia, FramesWhileAlive)

        private : AnimationFrames frames;
};
} // namespace

AnimationFrames::~AnimationFrames()
{
    setRunning(false);
}

void AnimationFrames::setRunning(bool on)
{
    // exchange returns the old state, so repeating a value leaves the count unchanged.
    if (m_running.exchange(on) != on) {
        runningHolders.fetch_add(on ? 1 : -1);
    }
}

int AnimationFrames::running()
{
    return runningHolders.load();
}

void AnimationFrames::runWhileAlive(osg::Object* object)
{
    if (object) {
        object->getOrCreateUserDataContainer()->addUserObject(new FramesWhileAlive);
    }
}
