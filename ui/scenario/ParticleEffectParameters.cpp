/*
 * Sets each field of the record to its default; the constructor goes through reset, so both give
 * the same values.
 */
#include "ParticleEffectParameters.h"

ParticleEffectParameters::ParticleEffectParameters()
{
    reset();
}

void ParticleEffectParameters::reset()
{
    automaticSetup = true;
    useLocalParticleSystem = true;
    position.set(0.f, 0.f, 0.f);
    wind.set(0.f, 0.f, 0.f);
    scale = 10.f;
    intensity = 1.f;
    startTime = 0.f;
    emitterDuration = 1.f;
    particleDuration = 1.f;
    textureFileName.clear();
}
