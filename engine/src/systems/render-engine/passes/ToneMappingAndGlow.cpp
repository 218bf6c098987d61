// Tone mapping with automatic exposure (luminance, its mip chain, the hdr program, the glow
// extraction) and the half-size glow blur added onto the tone-mapped image.

#include "systems/render-engine/RenderEngine.hpp"

#include <stdexcept>

namespace ZORVA::Engine {

void RenderEngine::applyHDR(float deltaTime)
{
    (void)deltaTime;
    throw std::logic_error("RenderEngine::applyHDR is not built yet.");
}

void RenderEngine::applyGlow()
{
    throw std::logic_error("RenderEngine::applyGlow is not built yet.");
}

} // namespace ZORVA::Engine
