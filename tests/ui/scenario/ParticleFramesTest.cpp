// The frames a placed particle group asks for: while an emitter of the group
// emits or a particle lives, and no longer once all have ended.
#include "ParticleFrames.h"
#include "AnimationFrames.h"

#include <gtest/gtest.h>
#include <osg/Geode>
#include <osg/Group>
#include <osgParticle/ExplosionEffect>
#include <osgParticle/ModularEmitter>
#include <osgParticle/ParticleSystem>

TEST(ParticleFrames, AskForFramesWhileSomethingEmitsOrLives)
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    osg::ref_ptr<osgParticle::ExplosionEffect> effect = new osgParticle::ExplosionEffect(osg::Vec3(), 10.f, 1.f);
    group->addChild(effect.get());
    EXPECT_TRUE(ParticleFrames::moving(group.get())) << "a new explosion emits";

    effect->getEmitter()->setEnabled(false);
    EXPECT_FALSE(ParticleFrames::moving(group.get())) << "no emitter, no particle";

    // A particle that still lives in a system drawn under the group.
    osg::ref_ptr<osgParticle::ParticleSystem> system = new osgParticle::ParticleSystem;
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(system.get());
    group->addChild(geode.get());
    ASSERT_NE(system->createParticle(nullptr), nullptr);
    EXPECT_TRUE(ParticleFrames::moving(group.get()));

    // The callback holds frames from its making and lets go once the group
    // no longer moves.
    const int before = AnimationFrames::running();
    {
        osg::ref_ptr<ParticleFrames> frames = new ParticleFrames;
        EXPECT_EQ(AnimationFrames::running(), before + 1);
        group->setCullCallback(frames.get());
        osg::NodeVisitor nv(osg::NodeVisitor::TRAVERSE_ALL_CHILDREN);
        (*frames)(group.get(), &nv);
        EXPECT_TRUE(frames->isRunning());
        system->destroyParticle(0);
        system->update(0.1, nv); // the killed particle dies in the next step
        (*frames)(group.get(), &nv);
        EXPECT_FALSE(frames->isRunning());
        EXPECT_EQ(AnimationFrames::running(), before);
        group->setCullCallback(nullptr);
    }
    EXPECT_EQ(AnimationFrames::running(), before);
}
