#pragma once
// The full-screen light program of directional lights (and every light that is neither a point
// nor a spot light), with the four shadow cascades: keeps the locations of the cascades'
// light-space matrices and of the depths at which they end. A member of the render engine.

#include "systems/render-engine/materials/shaders/LightShader.hpp"

#include <array>

namespace ZORVA::Engine {

class DirectionalLightShader : public RenderCore::LightShader {
public:
    // Reads "depthShadowProjection[i]" then "cascadeEnd[i]" for i = 0 to 3.
    DirectionalLightShader();

    // LightShader's locations, then the cascade locations again (after a recompile).
    void updateUniformLocations() override;

    // Cascade i's light-space matrix (projection x view). Throws std::invalid_argument for an
    // index outside 0..3.
    void setDepthShadowProjection(int cascade, const glm::mat4& matrix);
    // The normalised-device depth at which cascade i ends: z / w of projection x (0, 0, -end, 1).
    // Throws std::invalid_argument for an index outside 0..3.
    void setCascadeEnd(int cascade, glm::mat4 projection, double end);

    std::array<gl::GLint, 4> depthShadowProjectionLocations{-1, -1, -1, -1};
    std::array<gl::GLint, 4> cascadeEndLocations{-1, -1, -1, -1};

private:
    void readCascadeLocations();
};

} // namespace ZORVA::Engine
