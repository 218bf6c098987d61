#pragma once
// The drawn half of a GPU particle emitter: its capacity, how many particles the last simulation
// left alive, and the storage buffer of one model matrix (mat4, column-major, 64 bytes) per live
// particle that the emitter's compute shader writes and the particle draw reads as its instance
// matrices. The render system draws `mesh` with `material` once per live particle; an emitter
// without either is simulated but not drawn. Owns the buffer; never copied.

#include <glbinding/gl/types.h>

#include <cstdint>
#include <memory>

namespace ZORVA::RenderCore {
class Material;
class Mesh;
} // namespace ZORVA::RenderCore

namespace ZORVA::Engine {

class MeshParticleComponent {
public:
    // A transform buffer of maxCount x 64 bytes (GL_DYNAMIC_DRAW, contents undefined until the
    // first simulation). Needs the OpenGL context.
    explicit MeshParticleComponent(std::uint32_t maxCount);
    ~MeshParticleComponent();
    MeshParticleComponent(const MeshParticleComponent&) = delete;
    MeshParticleComponent& operator=(const MeshParticleComponent&) = delete;

    std::uint32_t maxCount = 0;                     // capacity
    std::uint32_t liveCount = 0;                    // alive after the last simulation, at most maxCount
    gl::GLuint transformBuffer = 0;                 // element k: model matrix of live particle k
    std::shared_ptr<RenderCore::Mesh> mesh;         // null until the application sets it
    std::shared_ptr<RenderCore::Material> material; // null until the application sets it
};

} // namespace ZORVA::Engine
