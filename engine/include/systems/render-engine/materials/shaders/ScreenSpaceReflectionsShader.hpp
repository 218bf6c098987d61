#pragma once
// The reflection search: marches reflected rays through the Hi-Z chain and writes the raw
// reflections to output location 1. A member of the render engine; the pass sets its uniforms
// by name.

#include "systems/render-engine/materials/shaders/Shader.hpp"

namespace ZORVA::RenderCore {

class ScreenSpaceReflectionsShader : public Shader {
public:
    ScreenSpaceReflectionsShader();

    // Refreshes only the base locations.
    void updateUniformLocations() override;
};

} // namespace ZORVA::RenderCore
