/*
 * Owns the G-buffer: five colour textures and a depth-stencil buffer on one framebuffer. The
 * constructor creates each texture through createAttachment, which swaps a three-channel format
 * the driver cannot fully render to for a four-channel one, then sets the draw buffers and checks
 * completeness. Light passes later read four of the textures through bindTextures.
 */
#include "systems/render-engine/render-targets/DeferredRenderTarget.hpp"

#include "Logger.hpp"
#include "systems/render-engine/materials/shaders/LightShader.hpp"

#include <glbinding/gl/gl.h>

#include <array>

using namespace gl;

namespace ZORVA::Engine {

namespace {

    // Pairs a three-channel float format with its replacement, and holds both names as text for
    // the log.
    struct FourChannelStandIn {
        GLenum threeChannels;
        GLenum fourChannels;
        const char* threeChannelsName;
        const char* fourChannelsName;
    };

    constexpr std::array<FourChannelStandIn, 2> standIns = {{
        {GL_RGB16F, GL_RGBA16F, "GL_RGB16F", "GL_RGBA16F"},
        {GL_RGB32F, GL_RGBA32F, "GL_RGB32F", "GL_RGBA32F"},
    }};

} // namespace

// Only full support counts; support with caveats is refused. Starting from 0 makes a query that
// writes nothing read as unsupported.
bool isColorRenderable(GLenum internalFormat)
{
    GLint support = 0;
    glGetInternalformativ(GL_TEXTURE_2D, internalFormat, GL_FRAMEBUFFER_RENDERABLE, 1, &support);
    return static_cast<GLenum>(support) == GL_FULL_SUPPORT;
}

// The pixel format changes along with the internal one: an unrenderable GL_RGB16F with GL_RGB
// becomes GL_RGBA16F with GL_RGBA. A format without a table entry, such as GL_RG32F, comes back
// unchanged even when unrenderable.
TextureFormat renderableGBufferFormat(TextureFormat wanted, bool renderable)
{
    if (renderable) {
        return wanted;
    }
    for (const FourChannelStandIn& standIn : standIns) {
        if (standIn.threeChannels == wanted.internalFormat) {
            ZORVA_LOG_WARN("logger", "G-buffer format {} is not colour-renderable on this driver; using {}.",
                           standIn.threeChannelsName, standIn.fourChannelsName);
            return {standIn.fourChannels, GL_RGBA};
        }
    }
    return wanted;
}

DeferredRenderTarget::DeferredRenderTarget(int width_, int height_, int samples_)
    : RenderTarget(width_, height_, samples_)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    label(GL_FRAMEBUFFER, framebuffer, "G-buffer");
    glEnable(GL_MULTISAMPLE);

    gPosition = createAttachment(positionAttachment, {GL_RGBA32F, GL_RGBA}, "G-buffer position");
    gNormal = createAttachment(GL_COLOR_ATTACHMENT1, {GL_RGB16F, GL_RGB}, "G-buffer normal");
    gAlbedoRoughness = createAttachment(GL_COLOR_ATTACHMENT2, {GL_RGBA16F, GL_RGBA}, "G-buffer albedo and roughness");
    gEmissionMetallic = createAttachment(GL_COLOR_ATTACHMENT3, {GL_RGBA16F, GL_RGBA}, "G-buffer emission and metallic");
    // Still bound: only the emission texture clamps (the glow blur samples it at its edges).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gLinearDepth = createAttachment(linearDepthAttachment, {GL_RG32F, GL_RG}, "G-buffer linear depth");
    depthStencilBuffer = attachDepthStencilBuffer(width, height, "G-buffer depth-stencil");

    // Fragment output i goes to colour attachment i. The framebuffer stores this list, so it need
    // not be set again on each bind.
    const GLenum drawBuffers[5] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                   GL_COLOR_ATTACHMENT3, GL_COLOR_ATTACHMENT4};
    glDrawBuffers(5, drawBuffers);

    // The cleanup is passed in because a destructor does not run for an object whose constructor
    // throws.
    requireComplete("ZORVA::ENGINE::DeferredRenderTarget >> Deferred render target creation failed.",
                    [this] { deleteNames(); });
}

DeferredRenderTarget::~DeferredRenderTarget()
{
    deleteNames();
}

void DeferredRenderTarget::use()
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

GLuint DeferredRenderTarget::createAttachment(GLenum attachment, TextureFormat wanted, const std::string& name)
{
    const TextureFormat format = renderableGBufferFormat(wanted, isColorRenderable(wanted.internalFormat));
    const GLuint texture = createTexture(format.internalFormat, format.format, width, height, name);
    // Acts on the texture createTexture left bound. GL_LINEAR reads the base level only, so
    // sampling needs no mip chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    attach(attachment, texture);
    return texture;
}

// The shader's program must already be current, since glUniform1i writes to the current one.
// Linear depth is not bound here.
void DeferredRenderTarget::bindTextures(RenderCore::LightShader& shader) const
{
    const std::array<std::pair<GLint, GLuint>, 4> samplers = {{
        {shader.gPositionLocation, gPosition},
        {shader.gNormalLocation, gNormal},
        {shader.gAlbedoRoughnessLocation, gAlbedoRoughness},
        {shader.gEmissionMetallicLocation, gEmissionMetallic},
    }};
    // Entry i of samplers pairs with textureUnits[i], so the two orders must agree. The uniform
    // takes a plain index where glActiveTexture takes the enum: GL_TEXTURE3 becomes 3.
    for (std::size_t i = 0; i < samplers.size(); ++i) {
        const GLenum unit = shader.textureUnits[i];
        glUniform1i(samplers[i].first, static_cast<GLint>(static_cast<unsigned>(unit) - static_cast<unsigned>(GL_TEXTURE0)));
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, samplers[i].second);
    }
}

// Serves both the failed constructor and the destructor. Zeroing the names makes a repeated call
// harmless, as GL ignores name 0 on deletion.
void DeferredRenderTarget::deleteNames()
{
    const GLuint textures[5] = {gPosition, gNormal, gAlbedoRoughness, gEmissionMetallic, gLinearDepth};
    glDeleteTextures(5, textures);
    glDeleteRenderbuffers(1, &depthStencilBuffer);
    gPosition = gNormal = gAlbedoRoughness = gEmissionMetallic = gLinearDepth = depthStencilBuffer = 0;
}

} // namespace ZORVA::Engine
