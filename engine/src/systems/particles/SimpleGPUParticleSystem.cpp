/*
 * Runs the GPU particle simulation once per frame for each matching entity: emit uploads the
 * frame's uniforms and spawn count, an optional hook sets its own, and simulate dispatches the
 * shader.
 */
#include "systems/particles/SimpleGPUParticleSystem.hpp"

#include "EntityManager.hpp"
#include "Runtime.hpp"
#include "components/TransformComponent.hpp"
#include "systems/render-engine/materials/shaders/ComputeShader.hpp"

namespace ZORVA::Engine {

SimpleGPUParticleSystem::SimpleGPUParticleSystem()
{
    Runtime::getEntityManager().addSignature<SimpleGPUParticleDataSignature>();
}

void SimpleGPUParticleSystem::process(std::int64_t frameTime)
{
    // Microseconds to seconds: 16000 becomes 0.016.
    const float dt = static_cast<float>(static_cast<float>(frameTime) / 1e6);
    for (Entity* entity : Runtime::getEntityManager().getEntities<SimpleGPUParticleDataSignature>()->entities) {
        SimpleGPUParticleComponent& emitter = *entity->component<SimpleGPUParticleComponent>();
        MeshParticleComponent& particles = *entity->component<MeshParticleComponent>();
        const glm::mat4 origin = entity->component<TransformComponent>()->globalMatrix;
        emit(*emitter.simulation, particles, origin, dt);
        // Called between the two steps because emit has made the program current and simulate has
        // not dispatched it yet.
        if (emitter.uniformSetter) {
            emitter.uniformSetter(emitter.simulation->computeShader->program);
        }
        simulate(*emitter.simulation, particles);
    }
}

} // namespace ZORVA::Engine
