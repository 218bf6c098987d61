// Tone mapping with automatic exposure (luminance, its mip chain, the hdr program, the glow
// extraction) and the half-size glow blur added onto the tone-mapped image.
//
// Both leave: depth test and depth writes on, blending off, the HDR target bound, the viewport
// and the screen block at the full resolution, the glow target drawing into attachment 0.

#include "systems/render-engine/RenderEngine.hpp"

#include "PassSupport.hpp"

#include <glbinding/gl/gl.h>

#include <algorithm>

using namespace gl;

namespace ZORVA::Engine {

void RenderEngine::applyHDR(float deltaTime)
{
    const RenderCore::DebugGroup group("Tone mapping");
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    const int levels = topMipLevel(lightingTarget->width, lightingTarget->height);
    const glm::ivec3 groups = workGroups(width, height);

    luminanceShader.use();
    Passes::bindImage(0, lightingTarget->texture1, 0, GL_READ_ONLY, GL_RGBA16F);
    Passes::bindImage(1, luminanceTexture->id, 0, GL_READ_WRITE, GL_RGBA16F);
    luminanceShader.dispatch(groups);
    // The mip generation and the hdr program read the luminance just written.
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT | GL_TEXTURE_UPDATE_BARRIER_BIT);

    glBindTexture(GL_TEXTURE_2D, luminanceTexture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
    glGenerateMipmap(GL_TEXTURE_2D);

    // No clear: the hdr program writes every pixel of the target, opaque.
    hdrTarget->use();
    hdrShader.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, lightingTarget->texture1);
    Passes::bindImage(0, luminanceTexture->id, 0, GL_READ_WRITE, GL_RGBA16F);
    // The level above the 1 x 1 one; a one-level image has only level 0 (the program then reads
    // each pixel's own luminance).
    Passes::bindImage(1, luminanceTexture->id, std::max(levels - 1, 0), GL_READ_ONLY, GL_RGBA16F);
    glUniform1f(RenderCore::getUniformLocation(hdrShader.program, "deltaTime"), deltaTime);
    glUniform1i(RenderCore::getUniformLocation(hdrShader.program, "imageInput"), 0);
    glUniform1i(RenderCore::getUniformLocation(hdrShader.program, "mipmapCount"), levels);
    Passes::drawQuad(hdrShader, quad);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // The combine pass reads the adapted luminance the hdr program stored.
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);

    combineShader.use();
    Passes::bindImage(0, hdrTarget->texture1, 0, GL_READ_ONLY, GL_RGBA16F);
    Passes::bindImage(1, luminanceTexture->id, 0, GL_READ_ONLY, GL_RGBA16F);
    Passes::bindImage(2, gBuffer->gEmissionMetallic, 0, GL_READ_WRITE, GL_RGBA16F);
    combineShader.dispatch(groups);
    // The glow, the reflections and the next frame's light passes sample the new emission; the
    // next frame's geometry pass writes it as an attachment.
    glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_FRAMEBUFFER_BARRIER_BIT);
}

void RenderEngine::applyGlow()
{
    const RenderCore::DebugGroup group("Glow");
    glDisable(GL_DEPTH_TEST);
    {
        const Passes::BlurSize blurSize(*this, glowTarget->width, glowTarget->height);
        glowTarget->use();
        // Two rounds, ping-ponging between the glow target's two textures; the first samples the
        // full-size emission into the half-size target.
        Passes::separableBlur(glowShader, quad, *glowTarget, gBuffer->gEmissionMetallic, 2);
        hdrTarget->use();
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
    }
    // The half-size blur, filtered linearly, added to every pixel of the tone-mapped image.
    textureDebugShader.use();
    textureDebugShader.setTexture(glowTarget->texture1);
    Passes::drawQuad(textureDebugShader, quad);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

} // namespace ZORVA::Engine
