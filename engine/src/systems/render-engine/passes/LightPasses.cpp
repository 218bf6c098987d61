// The deferred light passes: point and spot lights as stencil-tested light volumes, directional
// lights as one full-screen quad over the shadow cascades.

#include "systems/render-engine/RenderEngine.hpp"

#include <stdexcept>

namespace ZORVA::Engine {

void RenderEngine::renderPointLight(const PointLightCommand& command)
{
    (void)command;
    throw std::logic_error("RenderEngine::renderPointLight is not built yet.");
}

void RenderEngine::renderDirectionalLight(const DirectionalLightCommand& command)
{
    (void)command;
    throw std::logic_error("RenderEngine::renderDirectionalLight is not built yet.");
}

} // namespace ZORVA::Engine
