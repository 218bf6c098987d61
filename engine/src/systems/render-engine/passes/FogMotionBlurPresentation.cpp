// The last steps of a frame: fog (a compute pass), motion blur against the previous frame's
// camera, and the presentation into the window's framebuffer with sRGB conversion.

#include "systems/render-engine/RenderEngine.hpp"

#include <stdexcept>

namespace ZORVA::Engine {

gl::GLuint RenderEngine::applyFog(gl::GLuint input, const RenderCore::Light* light)
{
    (void)input;
    (void)light;
    throw std::logic_error("RenderEngine::applyFog is not built yet.");
}

gl::GLuint RenderEngine::applyMotionBlur(gl::GLuint input, float deltaTime, glm::mat4 previousView,
                                         glm::mat4 previousProjection)
{
    (void)input;
    (void)deltaTime;
    (void)previousView;
    (void)previousProjection;
    throw std::logic_error("RenderEngine::applyMotionBlur is not built yet.");
}

void RenderEngine::present(gl::GLuint texture)
{
    (void)texture;
    throw std::logic_error("RenderEngine::present is not built yet.");
}

} // namespace ZORVA::Engine
