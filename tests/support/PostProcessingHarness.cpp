/*
 * Drives the render engine's passes on hand-made input and reads the results back. A test first
 * makes an engine, which also sets the viewport and camera, then fills textures, runs a pass and,
 * after the image-write barrier, reads texels to check.
 */
#include "PostProcessingHarness.hpp"

#include "systems/render-engine/render-targets/DeferredRenderTarget.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <stdexcept>

using namespace gl;

namespace ZORVA::Testing {

void PostProcessingTest::TearDown()
{
    engine.reset();
    CachedResourcesTest::TearDown();
}

void PostProcessingTest::makeEngine(int width, int height)
{
    // On a second call the new engine is built before the old one is destroyed.
    engine = std::make_unique<Engine::RenderEngine>(width, height);
    glViewport(0, 0, width, height);
    // The casts keep the aspect ratio fractional: 100 x 200 gives 0.5, where integer division
    // would give 0.
    projection = glm::perspective(glm::radians(90.0f), static_cast<float>(width) / static_cast<float>(height), 0.1f,
                                  100.0f);
    setCamera(glm::mat4(1.0f), projection, glm::vec3(0.0f));
}

void PostProcessingTest::setCamera(const glm::mat4& view, const glm::mat4& projection_, const glm::vec3& position)
{
    std::vector<Engine::RenderCommand> commands;
    commands.emplace_back(Engine::CameraCommand{view, projection_, position});
    // Dereferences the engine, so makeEngine must have run.
    engine->execute(std::move(commands));
}

glm::ivec2 screenBlockSize(const Engine::RenderEngine& engine)
{
    return readBufferAs<glm::ivec2>(engine.screenBuffer, 1)[0];
}

void fillGBuffer(const Engine::DeferredRenderTarget& gBuffer, const std::vector<GBufferPixel>& pixels)
{
    const GBufferTexels texels = gBufferTexels(pixels);
    fillTexture(gBuffer.gPosition, texels.position);
    fillTexture(gBuffer.gNormal, texels.normal);
    fillTexture(gBuffer.gAlbedoRoughness, texels.albedoRoughness);
    fillTexture(gBuffer.gEmissionMetallic, texels.emissionMetallic);
    fillTexture(gBuffer.gLinearDepth, texels.linearDepth);
}

std::vector<glm::vec4> readLevel(GLuint texture, GLint level)
{
    const std::vector<float> values = readTextureFloat(texture, level, GL_RGBA, 4);
    std::vector<glm::vec4> texels(values.size() / 4);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        texels[i] = glm::make_vec4(&values[4 * i]);
    }
    return texels;
}

bool allFinite(const std::vector<glm::vec4>& texels)
{
    // An empty list counts as finite.
    for (const glm::vec4& texel : texels) {
        for (int c = 0; c < 4; ++c) {
            if (!std::isfinite(texel[c])) {
                return false;
            }
        }
    }
    return true;
}

void finishImageWrites()
{
    // The update bit covers reading textures back with calls such as glGetTexImage, the fetch bit
    // sampling them in later shaders; without the barrier either may see old texels.
    glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT);
}

} // namespace ZORVA::Testing
