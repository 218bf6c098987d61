// Screen-space reflections: the Hi-Z chain from the G-buffer's linear depth, the reflection
// search through it, the half-size blur and the blend over the tone-mapped image.

#include "systems/render-engine/RenderEngine.hpp"

#include <stdexcept>

namespace ZORVA::Engine {

void RenderEngine::applyScreenSpaceReflections()
{
    throw std::logic_error("RenderEngine::applyScreenSpaceReflections is not built yet.");
}

} // namespace ZORVA::Engine
