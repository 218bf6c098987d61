#pragma once
// The geometry-pass program of every PBRMaterial: writes the G-buffer (layout in
// engine/resources/shaders/README.md). One shared instance from Resources::loadShader; the
// material keeps its own uniform locations.

#include "systems/render-engine/materials/shaders/Shader.hpp"

namespace ZORVA::Engine {

class PBRShader : public RenderCore::Shader {
public:
    PBRShader();
};

} // namespace ZORVA::Engine
