#pragma once
// Command lists as the render system builds them, for tests that drive the render engine the
// way a frame does. Both clear to (0, 0, 0, 0).

#include "systems/render-engine/RenderCommands.hpp"

#include <vector>

namespace ZORVA::Engine {
class RenderEngine;
}

namespace ZORVA::Testing {

// The geometry list: the engine's full viewport (as the shadow list leaves it), the G-buffer
// bound and cleared, culling and the depth test on, the camera; then the draws.
std::vector<Engine::RenderCommand> geometryList(Engine::RenderEngine& engine, const Engine::CameraCommand& camera,
                                                const std::vector<Engine::RenderCommand>& draws);

// The light list: the lighting target bound and cleared, the G-buffer's depth blitted into it,
// depth test on, depth writes off, additive blending; then the lights; then depth writes on and
// blending off.
std::vector<Engine::RenderCommand> lightList(Engine::RenderEngine& engine,
                                             const std::vector<Engine::RenderCommand>& lights);

} // namespace ZORVA::Testing
