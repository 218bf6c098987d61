#pragma once
// A light at a position, drawn as a light volume (the engine's unit sphere scaled by getRange).

#include "systems/render-engine/lights/Light.hpp"

namespace ZORVA::RenderCore {

class PointLight : public Light {
public:
    // Colour (1, 1, 1).
    PointLight();
    // The colour becomes diffuse, specular and ambient alike; attenuation 1, 0.7, 1.8, cone 360, 0.
    PointLight(glm::vec3 position, glm::vec3 colour);

    // Radius of the light volume: sqrt(max(diffuse.rgb) / ((t.x + t.y + t.z) * 0.01)).
    // The attenuation terms take no part in it.
    float getRange(glm::vec3 threshold) const;
};

} // namespace ZORVA::RenderCore
