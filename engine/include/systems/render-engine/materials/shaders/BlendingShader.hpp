#pragma once
// Blends the blurred reflections over the tone-mapped image. A member of the render engine; the
// pass sets its uniforms by name.

#include "systems/render-engine/materials/shaders/Shader.hpp"

namespace ZORVA::RenderCore {

class BlendingShader : public Shader {
public:
    BlendingShader();

    // Refreshes only the base locations.
    void updateUniformLocations() override;
};

} // namespace ZORVA::RenderCore
