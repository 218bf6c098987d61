#pragma once
// The two GPU steps of one mesh-particle emitter per frame: emit sets the compute program's
// uniforms and the number of particles to create, simulate binds the counters and buffers, runs
// the compute shader over the live particles and reads the new live count back. Between the two
// the caller may set the shader's own uniforms on the program emit made current. Stateless: every
// value lives in the emitter's components.
//
// Compute shader interface: atomic counter 0 (0 at dispatch, counts the particles written; read
// back as the live count), atomic counter 1 (0 at dispatch, the shader's own), storage buffer 2
// the previous particle states, 3 this simulation's, 4 one mat4 per written particle; uniforms
// "originTransformation" (mat4), "lastCount", "maxCount", "spawnCount", "invocationCount" (the
// number of work groups) as uint and "deltaTime" (seconds) as float. One-dimensional work groups
// of 256 invocations, (lastCount >> 8) + 1 of them.
//
// Leaves the compute program current (Shader::currentProgram), the counters on atomic counter
// bindings 0 and 1 (counter 0 also on GL_ATOMIC_COUNTER_BUFFER), the three buffers on storage
// bindings 2 to 4 and the read-back buffer on GL_COPY_WRITE_BUFFER.

#include "components/MeshParticleComponent.hpp"
#include "components/ParticleSimulationState.hpp"

#include <glm/glm.hpp>

namespace ZORVA::Engine {

class GPUMeshParticleSystem {
public:
    // Makes the program current and sets "originTransformation" (origin), "lastCount",
    // "maxCount", "deltaTime" (dt, seconds) and "spawnCount": dt x spawnRate plus the carried
    // fraction, whole particles now, the rest carried on. Resets counter 1.
    static void emit(ParticleSimulationState& state, MeshParticleComponent& particles, const glm::mat4& origin, float dt);

    // Dispatches the program emit made current, flips the buffer roles, and stores the count the
    // shader produced, clamped to the capacity, in particles.liveCount; counter 0 is 0 again.
    // Waits for the dispatch to finish (the count is read back).
    static void simulate(ParticleSimulationState& state, MeshParticleComponent& particles);
};

} // namespace ZORVA::Engine
