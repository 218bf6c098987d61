/*
 * Ties a shader storage buffer with room for maxCount transforms to the component's life, so
 * creation and destruction need the OpenGL context.
 */
#include "components/MeshParticleComponent.hpp"

#include <glbinding/gl/gl.h>

using namespace gl;

namespace ZORVA::Engine {

namespace {
    constexpr GLsizeiptr transformBytes = 64; // one mat4
} // namespace

MeshParticleComponent::MeshParticleComponent(std::uint32_t maxCount)
    : maxCount(maxCount)
{
    glGenBuffers(1, &transformBuffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, transformBuffer);
    // Widened before multiplying, so a large count does not wrap at 32 bits.
    glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(maxCount) * transformBytes, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

MeshParticleComponent::~MeshParticleComponent()
{
    glDeleteBuffers(1, &transformBuffer);
}

} // namespace ZORVA::Engine
