/*
 * On each cull pass, walks the group's subgraph for a live emitter or particle and switches the
 * frame request on or off by the answer.
 */
#include "ParticleFrames.h"

#include <osg/Geode>
#include <osgParticle/Emitter>
#include <osgParticle/ParticleEffect>
#include <osgParticle/ParticleSystem>

ParticleFrames::ParticleFrames()
{
    // A group starts moving when placed.
    m_frames.setRunning(true);
}

void ParticleFrames::operator()(osg::Node* node, osg::NodeVisitor* nv)
{
    // Emitters and updaters below do their work in the cull traversal, so it must run first for
    // the answer to reflect this frame.
    traverse(node, nv);
    m_frames.setRunning(moving(node));
}

bool ParticleFrames::moving(osg::Node* node)
{
    struct Finder : osg::NodeVisitor
    {
        bool found = false;
        Finder() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Node& n) override
        {
            if (auto* emitter = dynamic_cast<osgParticle::Emitter*>(&n)) {
                found = found || (emitter->isEnabled() && emitter->isAlive());
            }
            if (!found) {
                traverse(n);
            }
        }
        void apply(osg::Geode& geode) override
        {
            for (unsigned i = 0; i < geode.getNumDrawables() && !found; ++i) {
                const auto* system = dynamic_cast<const osgParticle::ParticleSystem*>(geode.getDrawable(i));
                // numParticles also counts dead slots kept for reuse, so each one is asked; a
                // spent emitter can still have living particles.
                for (int p = 0; system && p < system->numParticles() && !found; ++p) {
                    found = system->getParticle(p)->isAlive();
                }
            }
        }
    } finder;
    if (node) {
        node->accept(finder);
    }
    return finder.found;
}
