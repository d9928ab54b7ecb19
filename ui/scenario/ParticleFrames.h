#pragma once
// Keeps the host drawing while the particles of one placed group or system
// move: a cull callback of its geo-transform that, each time the group is
// drawn, asks for frames while an emitter of the group still emits or a
// particle still lives, and lets go once all have ended (an explosion after
// its second or two). A custom system emits without end. A group out of
// sight is not simulated (osgParticle freezes it) and keeps the state it had.
#include "AnimationFrames.h"

#include <osg/NodeCallback>

class ParticleFrames : public osg::NodeCallback
{
public:
    ParticleFrames();

    void operator()(osg::Node* node, osg::NodeVisitor* nv) override;

    // Whether anything under the node still emits or lives.
    static bool moving(osg::Node* node);
    bool isRunning() const { return m_frames.isRunning(); }

private:
    AnimationFrames m_frames;
};
