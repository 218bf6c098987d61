// Screen-space reflections: the Hi-Z chain from the G-buffer's linear depth, the reflection
// search through it, the half-size blur and the blend over the tone-mapped image.
//
// Leaves: the reflection target bound, the depth test on, depth writes off, blending off, the
// viewport and the screen block at the full resolution, the reflection blur target drawing into
// attachment 0, the Hi-Z texture with its full level range and level 0 on attachment 0, the
// Hi-Z target drawing into attachments 0 and 1, and the linear-depth texture with base level 0
// and maximum level n.

#include "systems/render-engine/RenderEngine.hpp"

#include "PassSupport.hpp"

#include <glbinding/gl/gl.h>

#include <algorithm>

using namespace gl;

namespace ZORVA::Engine {

namespace {

    void setInt(GLuint program, const char* name, GLint value)
    {
        glUniform1i(RenderCore::getUniformLocation(program, name), value);
    }

    // A sampler uniform set to `unit` with the texture bound on that unit.
    void bindSampler(GLuint program, const char* name, GLint unit, GLuint texture)
    {
        setInt(program, name, unit);
        glActiveTexture(static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE0) + static_cast<unsigned>(unit)));
        glBindTexture(GL_TEXTURE_2D, texture);
    }

} // namespace

void RenderEngine::applyScreenSpaceReflections()
{
    const RenderCore::DebugGroup group("Screen-space reflections");
    const int levels = topMipLevel(width, height);
    const GLuint hiZ = hiZTarget->hiZTexture;

    // No depth blit into the Hi-Z target: nothing in this pass tests depth.
    hiZTarget->use();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    // The build writes Hi-Z levels only; the reflection texture, the other draw buffer, is
    // overwritten whole by the reflection draw, so writing it at every level is wasted.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);

    // Level 0: the linear depth itself.
    hiZShader.use();
    setInt(hiZShader.program, "first", 1);
    setInt(hiZShader.program, "lastImage", 12);
    glActiveTexture(GL_TEXTURE12);
    glBindTexture(GL_TEXTURE_2D, gBuffer->gLinearDepth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hiZ, 0);
    Passes::drawQuad(hiZShader, quad);

    // Every further level reduced from the one below. The level range narrowed to the level
    // below means no level is sampled while it is the render target.
    setInt(hiZShader.program, "first", 0);
    glActiveTexture(GL_TEXTURE12);
    glBindTexture(GL_TEXTURE_2D, hiZ);
    const GLint lastSizeLocation = RenderCore::getUniformLocation(hiZShader.program, "lastSize");
    int levelWidth = width;
    int levelHeight = height;
    for (int level = 1; level <= levels; ++level) {
        levelWidth = std::max(1, levelWidth / 2);
        levelHeight = std::max(1, levelHeight / 2);
        glUniform2i(lastSizeLocation, levelWidth, levelHeight);
        glViewport(0, 0, levelWidth, levelHeight);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level - 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level - 1);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hiZ, level);
        Passes::drawQuad(hiZShader, quad);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hiZ, 0);
    glViewport(0, 0, width, height);

    // The reflection search samples every Hi-Z level while level 0 is attachment 0: that
    // attachment is no draw buffer during the draw, so nothing can write the level it reads.
    screenSpaceReflectionsShader.use();
    const GLuint program = screenSpaceReflectionsShader.program;
    setInt(program, "maxMipmapLevel", levels);
    bindSampler(program, "gNormal", 5, gBuffer->gNormal);
    bindSampler(program, "gAlbedoRoughness", 2, gBuffer->gAlbedoRoughness);
    bindSampler(program, "gPosition", 4, gBuffer->gPosition);
    bindSampler(program, "imageInput", 3, hdrTarget->texture1);
    bindSampler(program, "gEmissionMetallic", 8, gBuffer->gEmissionMetallic);
    bindSampler(program, "gLinearDepth", 9, gBuffer->gLinearDepth);
    bindSampler(program, "gHiZ", 10, hiZ);
    const GLenum reflectionOnly[] = {GL_NONE, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, reflectionOnly);
    Passes::drawQuad(screenSpaceReflectionsShader, quad);
    const GLenum bothAttachments[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, bothAttachments);

    glDisable(GL_DEPTH_TEST);
    {
        const Passes::BlurSize blurSize(*this, reflectionBlurTarget->width, reflectionBlurTarget->height);
        reflectionBlurTarget->use();
        Passes::separableBlur(glowShader, quad, *reflectionBlurTarget, hiZTarget->reflectionTexture, 1);
    }

    reflectionTarget->use();
    blendingShader.use();
    glDisable(GL_DEPTH_TEST);
    bindSampler(blendingShader.program, "image", 15, hdrTarget->texture1);
    bindSampler(blendingShader.program, "reflection", 14, reflectionBlurTarget->texture1);
    Passes::drawQuad(blendingShader, quad);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

} // namespace ZORVA::Engine
