#pragma once
// What the post-processing passes share and nothing else uses: the full-screen quad draw, the
// screen block held at a blur target's size, and the image bindings of the compute passes.

#include "systems/render-engine/RenderEngine.hpp"

#include <glbinding/gl/gl.h>

namespace ZORVA::Engine::Passes {

// The engine's quad over the whole viewport with the current program, which is `shader`:
// "modelMatrix" identity, then one indexed draw of its six indices.
inline void drawQuad(RenderCore::Shader& shader, const RenderCore::Plane& quad)
{
    shader.setModelMatrix(glm::mat4(1.0f));
    gl::glBindVertexArray(quad.vao);
    gl::glDrawElements(gl::GL_TRIANGLES, 6, gl::GL_UNSIGNED_INT, nullptr);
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
