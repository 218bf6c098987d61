/*
 * Builds an offscreen framebuffer with two float colour textures, one of them with a full mip
 * chain, and a depth-stencil renderbuffer. The constructor makes each attachment through the
 * RenderTarget helpers, which work on whatever framebuffer is bound, so its bind call must come
 * first. use() binds the result for drawing. deleteNames() frees the attachments, both on
 * destruction and when the framebuffer proves incomplete.
 */
#include "systems/render-engine/render-targets/HiZRenderTarget.hpp"

#include "systems/render-engine/render-targets/PostProcessingTarget.hpp"

#include <glbinding/gl/gl.h>

using namespace gl;

namespace ZORVA::Engine {

HiZRenderTarget::HiZRenderTarget(int width_, int height_, int samples_)
    : hiZWidth(width_)
    , hiZHeight(height_)
    , hiZSamples(samples_)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    label(GL_FRAMEBUFFER, framebuffer, "Hi-Z target");
    glEnable(GL_MULTISAMPLE);

    hiZTexture = createTexture(GL_RG32F, GL_RG, hiZWidth, hiZHeight, "Hi-Z chain");
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    // Allocates every level down to 1 x 1: the Hi-Z build renders into each.
    glGenerateMipmap(GL_TEXTURE_2D);
    attach(GL_COLOR_ATTACHMENT0, hiZTexture);

    reflectionTexture = createTexture(GL_RGBA32F, GL_RGBA, hiZWidth, hiZHeight, "Hi-Z reflections");
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    attach(GL_COLOR_ATTACHMENT1, reflectionTexture);

    depthStencilBuffer = attachDepthStencilBuffer(hiZWidth, hiZHeight, "Hi-Z depth-stencil");

    // Fragment output 0 goes to the Hi-Z texture and output 1 to the reflections; a new
    // framebuffer object would draw to attachment 0 alone.
    const GLenum drawBuffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, drawBuffers);

    requireComplete(PostProcessingTarget::creationFailed, [this] { deleteNames(); });
}

HiZRenderTarget::~HiZRenderTarget()
{
    deleteNames();
}

void HiZRenderTarget::use()
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void HiZRenderTarget::deleteNames()
{
    const GLuint textures[2] = {hiZTexture, reflectionTexture};
    glDeleteTextures(2, textures);
    glDeleteRenderbuffers(1, &depthStencilBuffer);
    // The glDelete calls ignore zero names, so after this reset a second call does nothing.
    hiZTexture = reflectionTexture = depthStencilBuffer = 0;
}

} // namespace ZORVA::Engine
