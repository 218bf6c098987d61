#pragma once
// The stencil pass of the point-light volumes: draws the volume and writes zero colour, so under
// additive blending only the stencil buffer changes. A member of the render engine.

#include "systems/render-engine/materials/shaders/Shader.hpp"

namespace ZORVA::Engine {

class NullShader : public RenderCore::Shader {
public:
    NullShader();
};

} // namespace ZORVA::Engine
