#include "systems/render-engine/RenderEngine.hpp"

#include "systems/render-engine/Skybox.hpp"

#include "DrawSupport.hpp"

#include <glbinding/gl/gl.h>

#include <algorithm>
#include <string>
#include <utility>

using namespace gl;

namespace ZORVA::Engine {

namespace {

    // The screen block as the shaders declare it (std140).
    struct ScreenBlock {
        std::int32_t width;
        std::int32_t height;
        std::int32_t samples;
        float exposureScale;
    };
    static_assert(sizeof(ScreenBlock) == 16, "the screen block is 16 bytes");

    // A buffer of size bytes without data, left unbound from target.
    GLuint createBuffer(GLenum target, GLsizeiptr size, const std::string& name)
    {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(target, buffer);
        glBufferData(target, size, nullptr, GL_STATIC_DRAW);
        glBindBuffer(target, 0);
        glObjectLabel(GL_BUFFER, buffer, static_cast<GLsizei>(name.size()), name.c_str());
        return buffer;
    }

    // Names a target's framebuffer after its role in the frame.
    template <typename Target>
    std::unique_ptr<Target> namedTarget(std::unique_ptr<Target> target, const std::string& name)
    {
        glObjectLabel(GL_FRAMEBUFFER, target->framebuffer, static_cast<GLsizei>(name.size()), name.c_str());
        return target;
    }

    // The luminance texture with every level of its chain allocated and cleared, so it is complete
    // and defined from the first frame on. Zero marks "no adapted luminance yet": the first frame
    // adopts its average at once.
    std::unique_ptr<RenderCore::Texture> createLuminanceTexture(int width, int height)
    {
        auto texture = std::make_unique<RenderCore::Texture>(glm::ivec2(width, height), GL_RGBA16F, GL_RGBA, GL_FLOAT);
        const int topLevel = RenderEngine::topMipLevel(width, height);
        for (int level = 1; level <= topLevel; ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA16F, std::max(1, width >> level), std::max(1, height >> level),
                         0, GL_RGBA, GL_FLOAT, nullptr);
        }
        for (int level = 0; level <= topLevel; ++level) {
            glClearTexImage(texture->id, level, GL_RGBA, GL_FLOAT, nullptr);
        }
        glTextureParameteri(texture->id, GL_TEXTURE_MAX_LEVEL, topLevel);
        const std::string name = "Luminance";
        glObjectLabel(GL_TEXTURE, texture->id, static_cast<GLsizei>(name.size()), name.c_str());
        return texture;
    }

} // namespace

int RenderEngine::topMipLevel(int width, int height)
{
    // Integer halving: floor(log2) exactly, also for powers of two.
    int level = 0;
    for (int size = std::max(width, height); size > 1; size /= 2) {
        ++level;
    }
    return level;
}

glm::ivec3 RenderEngine::workGroups(int width, int height)
{
    return {width / 16 + 1, height / 16 + 1, 1};
}

RenderEngine::RenderEngine()
    : RenderEngine(1024, 768)
{
}

RenderEngine::RenderEngine(int width_, int height_)
    : width(width_)
    , height(height_)
{
    createTargets();

    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);

    screenBuffer = createBuffer(GL_UNIFORM_BUFFER, sizeof(ScreenBlock), "Screen block");
    updateScreenBuffer();
    cameraBuffer = createBuffer(GL_UNIFORM_BUFFER, 208, "Camera block");
    instanceBuffer = createBuffer(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(maxInstances) * 64,
                                  "Instance matrices");
}

RenderEngine::~RenderEngine()
{
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &cameraBuffer);
    glDeleteBuffers(1, &screenBuffer);
}

void RenderEngine::createTargets()
{
    // A side of one pixel still gets a one-pixel blur target (a zero-sized one cannot be made).
    const int halfWidth = std::max(1, width / 2);
    const int halfHeight = std::max(1, height / 2);
    gBuffer = namedTarget(std::make_unique<DeferredRenderTarget>(width, height, samples), "G-buffer");
    glowTarget = namedTarget(std::make_unique<PostProcessingTarget>(halfWidth, halfHeight, samples), "Glow target");
    reflectionBlurTarget = namedTarget(std::make_unique<PostProcessingTarget>(halfWidth, halfHeight, samples),
                                       "Reflection blur target");
    reflectionTarget = namedTarget(std::make_unique<PostProcessingTarget>(width, height, samples), "Reflection target");
    hiZTarget = namedTarget(std::make_unique<HiZRenderTarget>(width, height, samples), "Hi-Z target");
    lightingTarget = namedTarget(std::make_unique<PostProcessingTarget>(width, height, samples), "Lighting target");
    hdrTarget = namedTarget(std::make_unique<PostProcessingTarget>(width, height, samples), "HDR target");
    luminanceTexture = createLuminanceTexture(width, height);
    motionBlurTarget = namedTarget(std::make_unique<PostProcessingTarget>(width, height, samples), "Motion-blur target");
    fogTarget = namedTarget(std::make_unique<PostProcessingTarget>(width, height, samples), "Fog target");
}

void RenderEngine::execute(const std::vector<RenderCommand>& commands)
{
    for (const RenderCommand& command : commands) {
        std::visit([this](const auto& alternative) { executeCommand(alternative); }, command);
    }
}

void RenderEngine::setSkybox(const RenderCore::Skybox* skybox_)
{
    skybox = skybox_;
}

void RenderEngine::renderSkybox()
{
    if (skybox == nullptr) {
        return;
    }
    const RenderCore::DebugGroup group("Skybox");
    lightingTarget->use();
    glEnable(GL_DEPTH_TEST);
    // Sky pixels get a position and a linear depth too, for the passes after this one.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_TEXTURE_2D, gBuffer->gPosition, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT3, GL_TEXTURE_2D, gBuffer->gLinearDepth, 0);
    const GLenum drawBuffers[4] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                   GL_COLOR_ATTACHMENT3};
    glDrawBuffers(4, drawBuffers);

    skybox->draw();

    glDrawBuffer(GL_COLOR_ATTACHMENT1);
    // The next frame's light passes sample these textures with the lighting target bound: left
    // attached, they would form a feedback loop.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT3, GL_TEXTURE_2D, 0, 0);

    gBuffer->use();
    glFramebufferTexture2D(GL_FRAMEBUFFER, gBuffer->positionAttachment, GL_TEXTURE_2D, gBuffer->gPosition, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, gBuffer->linearDepthAttachment, GL_TEXTURE_2D, gBuffer->gLinearDepth, 0);
}

void RenderEngine::resize(int width_, int height_, int samples_)
{
    setResolution(width_, height_);
    setSamples(samples_);
}

void RenderEngine::setResolution(int width_, int height_)
{
    glViewport(0, 0, width_, height_);
    width = width_;
    height = height_;
    updateScreenBuffer();
    createTargets();
}

void RenderEngine::setSamples(int samples_)
{
    samples = samples_;
    updateScreenBuffer();
    createTargets();
}

void RenderEngine::updateScreenBuffer()
{
    const ScreenBlock block{width, height, samples, exposureScale};
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, screenBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, screenBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(block), &block);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

} // namespace ZORVA::Engine
