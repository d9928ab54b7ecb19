#pragma once
// The tunable values of one preset particle effect kind, as the particle
// editor keeps them for its controls.
#include <osg/Vec3f>
#include <string>

struct ParticleEffectParameters
{
    // Starts at the reset values, so that no field is ever read unset.
    ParticleEffectParameters();
    ParticleEffectParameters(const ParticleEffectParameters& other) = default;
    ParticleEffectParameters(ParticleEffectParameters&& other) = default;
    ParticleEffectParameters& operator=(const ParticleEffectParameters& other) = default;
    ParticleEffectParameters& operator=(ParticleEffectParameters&& other) = default;

    // The values after the editor's Reset.
    void reset();

    bool automaticSetup;
    bool useLocalParticleSystem;
    osg::Vec3f position;
    osg::Vec3f wind;
    float scale;
    float intensity;
    float startTime;
    float emitterDuration;
    float particleDuration;
    std::string textureFileName;
};
