#pragma once
// The skybox program: the sky's radiance into the lighting image and the sky's position and
// linear depth into the G-buffer. One shared instance from Resources::loadShader; the Skybox keeps
// its own uniform locations.

#include "systems/render-engine/materials/shaders/Shader.hpp"

namespace ZORVA::Engine {

class SkyboxShader : public RenderCore::Shader {
public:
    SkyboxShader();
};

} // namespace ZORVA::Engine
