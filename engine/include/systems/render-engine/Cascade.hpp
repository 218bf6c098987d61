#pragma once
// Cascade: one slice of the sun's cascaded shadow maps, a plain value. The cascaded shadow mapper
// fits it every frame and owns its shadow map; the light list copies the cascades into its
// directional-light command, whose pass samples the map with these matrices up to zFar.

#include <glm/glm.hpp>

namespace ZORVA::RenderCore {

class ShadowMap;

struct Cascade {
    glm::vec2 resolution{0.0f};     // shadow-map size in texels
    float zNear = 0.0f;             // view-space distance where the slice starts
    float zFar = 0.0f;              // view-space distance where it ends, the light pass's cascade end
    glm::mat4 view{1.0f};           // light view of the last fitting
    glm::mat4 projection{1.0f};     // orthographic projection of the last fitting
    ShadowMap* shadowMap = nullptr; // not owned
};

} // namespace ZORVA::RenderCore
