// The last steps of a frame: fog (a compute pass), motion blur against the previous frame's
// camera, and the presentation into the window's framebuffer with sRGB conversion.
//
// The motion blur leaves the motion-blur target bound with depth test and depth writes on; the
// presentation leaves framebuffer 0 bound (its depth the scene's), depth test and depth writes
// on, sRGB conversion off, the scissor test off and the texture-debug program current.

#include "systems/render-engine/RenderEngine.hpp"

#include "systems/render-engine/lights/Light.hpp"

#include "PassSupport.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <SDL2/SDL_video.h>

#include <limits>
#include <stdexcept>

using namespace gl;

namespace ZORVA::Engine {

namespace {
    // The presentation's quad covers the engine's resolution only, but the window's drawable can
    // be larger (a window manager's resize, a full-screen mode at another size) and would show
    // what earlier frames left there. Clears the margin to black: the columns right of the
    // resolution, then the rows above it. A scissor box is cut to the framebuffer, so these reach
    // any drawable. An explicit colour leaves the clear colour the G-buffer's clear relies on;
    // the scissor test ends disabled.
    void clearBeyondResolution(GLint width, GLint height)
    {
        // Nothing to clear when the current window's drawable is known to fit: even empty
        // scissored clears cost the software rasteriser most of a millisecond a frame.
        if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
            int drawableWidth = 0;
            int drawableHeight = 0;
            SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
            if (drawableWidth <= width && drawableHeight <= height) {
                return;
            }
        }
        constexpr GLfloat black[] = {0.0f, 0.0f, 0.0f, 1.0f};
        // The largest reach whose end, origin plus size, still fits an int.
        constexpr GLint farthest = std::numeric_limits<GLint>::max();
        glEnable(GL_SCISSOR_TEST);
        glScissor(width, 0, farthest - width, farthest);
        glClearNamedFramebufferfv(0, GL_COLOR, 0, black);
        glScissor(0, height, width, farthest - height);
        glClearNamedFramebufferfv(0, GL_COLOR, 0, black);
        glDisable(GL_SCISSOR_TEST);
    }
} // namespace

GLuint RenderEngine::applyFog(GLuint input, const RenderCore::Light* light)
{
    if (light == nullptr) {
        throw std::invalid_argument("RenderEngine::applyFog needs the sun's light; without a sun there is no fog.");
    }
    const RenderCore::DebugGroup group("Fog");
    const glm::ivec3 groups = workGroups(width, height);
    fogShader.use();
    Passes::bindImage(0, input, 0, GL_READ_ONLY, GL_RGBA16F);
    Passes::bindImage(1, gBuffer->gPosition, 0, GL_READ_ONLY, GL_RGBA32F);
    Passes::bindImage(2, fogTarget->texture1, 0, GL_WRITE_ONLY, GL_RGBA16F);
    const glm::vec3 direction(light->direction);
    glUniform3fv(RenderCore::getUniformLocation(fogShader.program, "lightDirection"), 1, glm::value_ptr(direction));
    fogShader.dispatch(groups);
    // The next step samples the finished fog image.
    glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT);
    return fogTarget->texture1;
}

GLuint RenderEngine::applyMotionBlur(GLuint input, float deltaTime, glm::mat4 previousView,
                                     glm::mat4 previousProjection)
{
    const RenderCore::DebugGroup group("Motion blur");
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    motionBlurTarget->use();
    motionBlurShader.use();
    const auto program = static_cast<GLuint>(RenderCore::Shader::currentProgram);
    glUniform1f(RenderCore::getUniformLocation(program, "deltaTime"), deltaTime);
    glUniformMatrix4fv(RenderCore::getUniformLocation(program, "previousViewMatrix"), 1, GL_FALSE,
                       glm::value_ptr(previousView));
    glUniformMatrix4fv(RenderCore::getUniformLocation(program, "previousProjectionMatrix"), 1, GL_FALSE,
                       glm::value_ptr(previousProjection));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, input);
    Passes::bindImage(0, gBuffer->gPosition, 0, GL_READ_ONLY, GL_RGBA32F);
    Passes::drawQuad(motionBlurShader, quad);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    return motionBlurTarget->texture1;
}

void RenderEngine::present(GLuint texture)
{
    const RenderCore::DebugGroup group("Presentation");
    // The window keeps the scene's depth for what is drawn after the presentation.
    gBuffer->blitDepth(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    clearBeyondResolution(width, height);
    // The passes work in linear colour; the window's framebuffer stores sRGB.
    glEnable(GL_FRAMEBUFFER_SRGB);
    textureDebugShader.use();
    textureDebugShader.setTexture(texture);
    Passes::drawQuad(textureDebugShader, quad);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_FRAMEBUFFER_SRGB);
}

} // namespace ZORVA::Engine
