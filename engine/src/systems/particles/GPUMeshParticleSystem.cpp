#include "systems/particles/GPUMeshParticleSystem.hpp"

#include "systems/render-engine/materials/shaders/ComputeShader.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace gl;

namespace ZORVA::Engine {

void GPUMeshParticleSystem::emit(ParticleSimulationState& state, MeshParticleComponent& particles, const glm::mat4& origin,
                                 float dt)
{
    state.computeShader->use();
    glUniformMatrix4fv(state.originTransformationLocation, 1, GL_FALSE, glm::value_ptr(origin));
    glUniform1ui(state.lastCountLocation, particles.liveCount);
    glUniform1ui(state.maxCountLocation, particles.maxCount);

    const double due = static_cast<double>(dt) * state.spawnRate + state.spawnAccumulator;
    std::uint32_t spawn = 0;
    if (due >= 1.0) {
        // Bounded so that a frame of hours cannot overflow the conversion.
        spawn = static_cast<std::uint32_t>(std::min(std::trunc(due), double(std::numeric_limits<std::uint32_t>::max())));
        state.spawnAccumulator = due - spawn;
    } else {
        state.spawnAccumulator = due;
    }
    glUniform1ui(state.spawnCountLocation, spawn);
    glUniform1f(state.deltaTimeLocation, dt);

    const std::uint32_t zero = 0;
    glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, state.counterBuffers[1]);
    glBufferSubData(GL_ATOMIC_COUNTER_BUFFER, 0, sizeof(zero), &zero);
    glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, 0);
}

void GPUMeshParticleSystem::simulate(ParticleSimulationState& state, MeshParticleComponent& particles)
{
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 0, state.counterBuffers[0]);
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 1, state.counterBuffers[1]);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, state.particleBuffers[state.pingPong ? 1 : 0]);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 3, state.particleBuffers[state.pingPong ? 0 : 1]);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 4, particles.transformBuffer);

    // One group per 256 live particles and one more for the spawns.
    const std::uint32_t groups = (particles.liveCount >> 8) + 1;
    glUniform1ui(state.invocationCountLocation, groups);
    state.computeShader->dispatch(groups);
    state.pingPong = !state.pingPong;

    // Counter and storage bits: the particle draw and the next dispatch see what the shader wrote.
    // The update bit: the copy below, and the next emit's reset of counter 1, come after the
    // shader's atomic writes.
    glMemoryBarrier(GL_ATOMIC_COUNTER_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);

    const std::uint32_t zero = 0;
    glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, state.counterBuffers[0]);
    glBindBuffer(GL_COPY_WRITE_BUFFER, state.readbackBuffer);
    glCopyBufferSubData(GL_ATOMIC_COUNTER_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, sizeof(zero));
    std::uint32_t counted = 0;
    auto* mapped = static_cast<std::uint32_t*>(
        glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, sizeof(zero), GL_MAP_READ_BIT | GL_MAP_WRITE_BIT));
    if (mapped != nullptr) {
        counted = *mapped;
        *mapped = 0;
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    } else {
        // The driver already reported why; the copy below must still put 0 into counter 0.
        glBufferSubData(GL_COPY_WRITE_BUFFER, 0, sizeof(zero), &zero);
    }
    // The shader's count is not trusted: more than the buffers hold must not reach the draw or the
    // next dispatch.
    particles.liveCount = std::min(counted, particles.maxCount);
    glCopyBufferSubData(GL_COPY_WRITE_BUFFER, GL_ATOMIC_COUNTER_BUFFER, 0, 0, sizeof(zero));
    glMemoryBarrier(GL_ATOMIC_COUNTER_BARRIER_BIT);
}

} // namespace ZORVA::Engine
