#pragma once
// Pauses and resumes one animation path with the key "p" (lower case only).
// The key press is consumed even when no path is registered.
#include <osg/AnimationPath>
#include <osgGA/GUIEventHandler>

class KeyboardEventHandler : public osgGA::GUIEventHandler
{
public:
    KeyboardEventHandler() = default;
    KeyboardEventHandler(const KeyboardEventHandler& other);
    KeyboardEventHandler(KeyboardEventHandler&& other) noexcept;

    // The callback that "p" controls (replacing the previous one); the owner
    // keeps it alive.
    void registerAnimationPathCallback(osg::AnimationPathCallback* callback) { animationPathCallback = callback; }

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& aa) override;

protected:
    ~KeyboardEventHandler() override = default;

private:
    osg::AnimationPathCallback* animationPathCallback = nullptr;
};
