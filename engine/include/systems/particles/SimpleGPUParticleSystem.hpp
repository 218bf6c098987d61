#pragma once
// Runs every GPU particle emitter once per frame, after the transform system and before the
// render system (which draws the particles this frame simulated). An emitter is an entity with a
// SimpleGPUParticleComponent, a MeshParticleComponent and a TransformComponent whose global
// matrix is its origin.

#include "Signature.hpp"
#include "System.hpp"
#include "components/MeshParticleComponent.hpp"
#include "components/SimpleGPUParticleComponent.hpp"
#include "systems/particles/GPUMeshParticleSystem.hpp"

#include <cstdint>

namespace ZORVA::Engine {

// The emitters.
struct SimpleGPUParticleDataSignature : Signature<MeshParticleComponent, SimpleGPUParticleComponent> {};

class SimpleGPUParticleSystem : public GPUMeshParticleSystem, public System {
public:
    // Registers SimpleGPUParticleDataSignature.
    SimpleGPUParticleSystem();

    // For every emitter in signature order: emit with dt = frameTime / 1e6 seconds, the
    // application's uniform setter when set, simulate. An emitter without a TransformComponent
    // throws std::invalid_argument (the component lookup) before anything of it is run.
    void process(std::int64_t frameTime) override;
};

} // namespace ZORVA::Engine
