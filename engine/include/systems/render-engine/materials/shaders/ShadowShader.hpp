#pragma once
// The depth-only program of every shadow cascade; a member of the cascaded shadow mapper.

#include "systems/render-engine/materials/shaders/Shader.hpp"

namespace ZORVA::Engine {

class ShadowShader : public RenderCore::Shader {
public:
    ShadowShader();
};

} // namespace ZORVA::Engine
