#pragma once
// A light from infinitely far away along its direction: the sun. Its view matrix looks from the
// origin along the direction; the cascaded shadow mapper fits its cascades in that view.

#include "systems/render-engine/lights/Light.hpp"

namespace ZORVA::RenderCore {

class DirectionalLight : public Light {
public:
    // Diffuse and specular 1, ambient 0.2, attenuation 1, 0, 0, cone 360, 0,
    // direction (0, 1, 0), directional 1.
    DirectionalLight();

    // Look-at from the origin towards the direction with up (0, 1, 0); a direction parallel to
    // that up vector uses (0, 0, 1) instead, so the matrix stays a rotation. A zero direction
    // gives the identity.
    glm::mat4 getViewMatrix() const override;
    // Orthographic projection around the box as seen in the light's view; the near plane lies
    // shadowDepthMargin further towards the light. The caller's box is not changed.
    glm::mat4 getProjectionMatrix(AABB box) const override;

    float shadowDepthMargin = 500.0f;
};

} // namespace ZORVA::RenderCore
