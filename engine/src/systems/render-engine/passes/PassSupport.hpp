#pragma once
// What the post-processing passes share and nothing else uses: the full-screen quad draw, the
// screen block held at a blur target's size, the separable blur, and the image bindings of the
// compute passes.

#include "systems/render-engine/RenderEngine.hpp"

#include "../DrawSupport.hpp"

#include <glbinding/gl/gl.h>

namespace ZORVA::Engine::Passes {

// The engine's quad over the whole viewport with the current program, which is `shader`:
// "modelMatrix" identity, then one indexed draw of its six indices.
inline void drawQuad(RenderCore::Shader& shader, const RenderCore::Plane& quad)
{
    shader.setModelMatrix(glm::mat4(1.0f));
    RenderCore::drawMesh(quad);
}

// `rounds` rounds of the glow program's separable blur into `target`, the target bound: each a
// horizontal pass into attachment 0 and a vertical one from it into attachment 1. The first
// round samples `source` (any size: the quad covers the target), later ones the last result.
// Leaves the result in texture1 and the target drawing into attachment 0.
inline void separableBlur(GlowShader& shader, const RenderCore::Plane& quad, PostProcessingTarget& target,
                          gl::GLuint source, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        gl::glDrawBuffer(gl::GL_COLOR_ATTACHMENT0);
        shader.use();
        shader.setHorizontal(true);
        shader.setEmissionInput(round == 0 ? source : target.texture1);
        drawQuad(shader, quad);
        gl::glDrawBuffer(gl::GL_COLOR_ATTACHMENT1);
        shader.use();
        shader.setHorizontal(false);
        shader.setEmissionInput(target.texture0);
        drawQuad(shader, quad);
    }
    gl::glDrawBuffer(gl::GL_COLOR_ATTACHMENT0);
}

// Level `level` of a 2D texture on an image unit (not layered).
inline void bindImage(gl::GLuint unit, gl::GLuint texture, gl::GLint level, gl::GLenum access, gl::GLenum format)
{
    gl::glBindImageTexture(unit, texture, level, gl::GL_FALSE, 0, access, format);
}

// While it lives, the viewport and the screen block hold a blur target's size, so the blur's
// steps are pixels of that target; its end restores the engine's resolution in both.
class BlurSize {
public:
    BlurSize(RenderEngine& engine, int width, int height)
        : engine(engine)
        , fullWidth(engine.width)
        , fullHeight(engine.height)
    {
        gl::glViewport(0, 0, width, height);
        engine.width = width;
        engine.height = height;
        engine.updateScreenBuffer();
    }

    ~BlurSize()
    {
        engine.width = fullWidth;
        engine.height = fullHeight;
        engine.updateScreenBuffer();
        gl::glViewport(0, 0, fullWidth, fullHeight);
    }

    BlurSize(const BlurSize&) = delete;
    BlurSize& operator=(const BlurSize&) = delete;

private:
    RenderEngine& engine;
    int fullWidth;
    int fullHeight;
};

} // namespace ZORVA::Engine::Passes
