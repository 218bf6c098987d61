#pragma once
// The simulated half of a GPU particle emitter: its GPU state and the application's hook for the
// compute shader's own uniforms. The SimpleGPUParticleSystem calls uniformSetter every frame with
// the compute program current, after the engine's uniforms are set (so it may override them) and
// before the dispatch; an empty setter is not called.

#include "components/ParticleSimulationState.hpp"

#include <glbinding/gl/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ZORVA::Engine {

class SimpleGPUParticleComponent {
public:
    // Throws what ParticleSimulationState's constructor throws (an unusable compute shader).
    SimpleGPUParticleComponent(const std::string& computeShaderPath, std::uint32_t maxCount, float spawnRate);

    std::unique_ptr<ParticleSimulationState> simulation;
    std::function<void(gl::GLuint program)> uniformSetter; // empty at construction
};

} // namespace ZORVA::Engine
