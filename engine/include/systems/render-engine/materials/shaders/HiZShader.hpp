#pragma once
// Builds the hierarchical depth chain: level 0 from the G-buffer's linear depth ("first" 1), each
// further level the minimum and maximum of the level below. A member of the render engine; the
// pass sets its uniforms by name.

#include "systems/render-engine/materials/shaders/Shader.hpp"

namespace ZORVA::RenderCore {

class HiZShader : public Shader {
public:
    HiZShader();

    // Refreshes only the base locations.
    void updateUniformLocations() override;
};

} // namespace ZORVA::RenderCore
