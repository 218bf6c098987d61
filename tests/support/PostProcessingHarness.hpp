#pragma once
// Tests of the render engine's post-processing passes: a real engine of a chosen size on the
// test's context, with its targets' textures filled directly (no light passes needed) and read
// back as floats. Needs the GLTest context.

#include "GLContext.hpp"
#include "RenderHarness.hpp"

#include "Runtime.hpp"
#include "systems/render-engine/RenderEngine.hpp"

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace ZORVA::Testing {

// The engine made by makeEngine, destroyed before the context and the caches go.
class PostProcessingTest : public CachedResourcesTest {
protected:
    void TearDown() override;

    // A width x height engine with the viewport at its size (as the frame's first list leaves
    // it) and a camera at the origin looking down -Z (90 degrees, near 0.1, far 100).
    void makeEngine(int width, int height);
    // The camera block of the engine's next passes.
    void setCamera(const glm::mat4& view, const glm::mat4& projection, const glm::vec3& position);

    Engine::Runtime runtime;
    std::unique_ptr<Engine::RenderEngine> engine;
    glm::mat4 projection{1.0f};
};

// The width and height the engine's screen block holds.
glm::ivec2 screenBlockSize(const Engine::RenderEngine& engine);

// The five G-buffer textures from one value per pixel (rows bottom to top; a single value fills
// every pixel), in the layout of engine/resources/shaders/README.md.
void fillGBuffer(const Engine::DeferredRenderTarget& gBuffer, const std::vector<GBufferPixel>& pixels);

// Every texel of one level as RGBA floats (absent channels read 0, alpha 1), rows bottom to top.
std::vector<glm::vec4> readLevel(gl::GLuint texture, gl::GLint level = 0);
// Whether no channel of any texel is NaN or infinite.
bool allFinite(const std::vector<glm::vec4>& texels);

// The texture levels a pass wrote through image stores are read back only after this.
void finishImageWrites();

} // namespace ZORVA::Testing
