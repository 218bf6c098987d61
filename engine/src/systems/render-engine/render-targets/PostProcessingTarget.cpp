/*
 * Sets up an offscreen framebuffer with two half-float colour textures of equal size and a
 * depth-stencil renderbuffer. The constructor binds the framebuffer, creates and attaches each
 * texture, selects the draw buffer and then checks completeness; use() binds the framebuffer again
 * for drawing.
 */
#include "systems/render-engine/render-targets/PostProcessingTarget.hpp"

#include <glbinding/gl/gl.h>

using namespace gl;

namespace ZORVA::Engine {

PostProcessingTarget::PostProcessingTarget(int width_, int height_, int samples_)
    : RenderTarget(width_, height_, samples_)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    label(GL_FRAMEBUFFER, framebuffer, "Post-processing target");
    glEnable(GL_MULTISAMPLE);

    GLuint* const textures[2] = {&texture0, &texture1};
    for (int i = 0; i < 2; ++i) {
        GLuint& texture = *textures[i];
        // createTexture leaves the new texture bound, which the parameter calls below rely on. The
        // reference puts the name straight into texture0 or texture1, where deleteNames() finds it
        // if the final check fails.
        texture = createTexture(GL_RGBA16F, GL_RGBA, width, height, "Post-processing texture " + std::to_string(i));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        attach(i == 0 ? GL_COLOR_ATTACHMENT0 : GL_COLOR_ATTACHMENT1, texture);
    }
    depthStencilBuffer = attachDepthStencilBuffer(width, height, "Post-processing depth-stencil");

    // Fragment output 0 lands in texture1; drawing into texture0 needs another glDrawBuffers call
    // while this framebuffer is bound.
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT1;
    glDrawBuffers(1, &drawBuffer);

    requireComplete(PostProcessingTarget::creationFailed, [this] { deleteNames(); });
}

PostProcessingTarget::~PostProcessingTarget()
{
    deleteNames();
}

void PostProcessingTarget::use()
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void PostProcessingTarget::deleteNames()
{
    const GLuint textures[2] = {texture0, texture1};
    glDeleteTextures(2, textures);
    glDeleteRenderbuffers(1, &depthStencilBuffer);
    texture0 = texture1 = depthStencilBuffer = 0;
}

} // namespace ZORVA::Engine
