/*
 * Creates the particle simulation state from the shader path, maximum count and spawn rate as the
 * component is constructed.
 */
#include "components/SimpleGPUParticleComponent.hpp"

namespace ZORVA::Engine {

SimpleGPUParticleComponent::SimpleGPUParticleComponent(const std::string& computeShaderPath, std::uint32_t maxCount,
                                                       float spawnRate)
    : simulation(std::make_unique<ParticleSimulationState>(computeShaderPath, maxCount, spawnRate))
{
}

} // namespace ZORVA::Engine
