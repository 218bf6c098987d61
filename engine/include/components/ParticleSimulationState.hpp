#pragma once
// The GPU side of one particle emitter, owned by its SimpleGPUParticleComponent: the compute
// program (shared through the compute-shader cache, so emitters of one file share it), the two
// atomic counters (binding 0 counts the particles the dispatch writes, binding 1 is the shader's
// own), a 4-byte buffer the live count is read back through, and two particle state buffers of
// maxCount x 32 bytes that the simulations read and write in turn. The spawn rate, the fraction
// of a particle carried between frames and the ping-pong flag are read and written by
// GPUMeshParticleSystem::emit and simulate. Never copied.

#include <glbinding/gl/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ZORVA::Engine {

class ComputeShader;

class ParticleSimulationState {
public:
    // Loads the program through Resources::loadComputeShader (its std::runtime_error passes and
    // nothing is made), reads the six uniform locations, then makes the buffers: both counters
    // and every particle byte start at 0. Needs the OpenGL context.
    ParticleSimulationState(const std::string& path, std::uint32_t maxCount, float spawnRate);
    ~ParticleSimulationState();
    ParticleSimulationState(const ParticleSimulationState&) = delete;
    ParticleSimulationState& operator=(const ParticleSimulationState&) = delete;

    std::shared_ptr<ComputeShader> computeShader;
    double spawnRate = 0.0;                          // particles per second
    std::uint32_t maxCount = 0;                      // particles each state buffer holds
    double spawnAccumulator = 0.0;                   // fraction of a particle carried to the next frame
    bool pingPong = false;                           // false: the next simulation reads particleBuffers[0]
    std::array<gl::GLuint, 2> counterBuffers{0, 0};  // atomic counters for bindings 0 and 1, 4 bytes each
    gl::GLuint readbackBuffer = 0;                   // 4 bytes: counter 0 is read back through it
    std::array<gl::GLuint, 2> particleBuffers{0, 0}; // particle states, maxCount x 32 bytes each

    // Locations on the compute program; -1 for a uniform the shader does not use.
    gl::GLint lastCountLocation = -1;
    gl::GLint maxCountLocation = -1;
    gl::GLint deltaTimeLocation = -1;
    gl::GLint spawnCountLocation = -1;
    gl::GLint originTransformationLocation = -1;
    gl::GLint invocationCountLocation = -1;
};

} // namespace ZORVA::Engine
