/*
 * Creates and frees the OpenGL buffers of a particle simulation driven by a compute shader: two
 * atomic counters, a readback buffer and two particle buffers. The shader comes from the Resources
 * cache by path, and its uniform locations are looked up once here. Construction and destruction
 * both need the OpenGL context.
 */
#include "components/ParticleSimulationState.hpp"

#include "Resources.hpp"
#include "systems/render-engine/materials/shaders/ComputeShader.hpp"
#include "systems/render-engine/materials/shaders/Shader.hpp"

#include <glbinding/gl/gl.h>

using namespace gl;

namespace ZORVA::Engine {

namespace {
    constexpr GLsizeiptr particleBytes = 32; // one particle's state; its layout is the shader's

    // Makes a buffer for a single 32-bit counter that starts at zero; the caller owns the name and
    // must delete it.
    GLuint makeCounter()
    {
        const std::uint32_t zero = 0;
        GLuint counter = 0;
        glGenBuffers(1, &counter);
        glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, counter);
        glBufferData(GL_ATOMIC_COUNTER_BUFFER, sizeof(zero), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ATOMIC_COUNTER_BUFFER, 0, sizeof(zero), &zero);
        glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, 0);
        return counter;
    }
} // namespace

ParticleSimulationState::ParticleSimulationState(const std::string& path, std::uint32_t maxCount, float spawnRate)
    : computeShader(Resources::loadComputeShader(path))
    , spawnRate(static_cast<double>(spawnRate))
    , maxCount(maxCount)
{
    // The locations belong to this program, which the shared pointer to the shader keeps alive.
    const GLuint program = computeShader->program;
    lastCountLocation = RenderCore::getUniformLocation(program, "lastCount");
    maxCountLocation = RenderCore::getUniformLocation(program, "maxCount");
    deltaTimeLocation = RenderCore::getUniformLocation(program, "deltaTime");
    spawnCountLocation = RenderCore::getUniformLocation(program, "spawnCount");
    originTransformationLocation = RenderCore::getUniformLocation(program, "originTransformation");
    invocationCountLocation = RenderCore::getUniformLocation(program, "invocationCount");

    counterBuffers[0] = makeCounter();
    glGenBuffers(1, &readbackBuffer);
    glBindBuffer(GL_COPY_WRITE_BUFFER, readbackBuffer);
    // Room for one 32-bit value, left undefined until something is copied in.
    glBufferData(GL_COPY_WRITE_BUFFER, sizeof(std::uint32_t), nullptr, GL_DYNAMIC_READ);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    counterBuffers[1] = makeCounter();

    const std::uint32_t zero = 0;
    // Both buffers get the full capacity: a maxCount of 1000 takes 32,000 bytes in each.
    // Allocation alone leaves the contents undefined, so each is cleared to zero, one 32-bit word
    // at a time.
    glGenBuffers(2, particleBuffers.data());
    for (const GLuint buffer : particleBuffers) {
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
        glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(maxCount) * particleBytes, nullptr, GL_DYNAMIC_DRAW);
        // An integer internal format takes an integer pixel format: with GL_RED the clear is an
        // error and leaves the buffer undefined.
        glClearBufferData(GL_SHADER_STORAGE_BUFFER, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &zero);
    }
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

ParticleSimulationState::~ParticleSimulationState()
{
    // Only the buffers are deleted here; the shader may be shared through the cache and is
    // released by its pointer.
    glDeleteBuffers(1, &counterBuffers[0]);
    glDeleteBuffers(1, &readbackBuffer);
    glDeleteBuffers(1, &counterBuffers[1]);
    glDeleteBuffers(2, particleBuffers.data());
}

} // namespace ZORVA::Engine
