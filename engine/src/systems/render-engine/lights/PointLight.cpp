/*
 * Sets up a non-directional light with fixed attenuation and derives its reach from its brightest
 * diffuse channel.
 */
#include "systems/render-engine/lights/PointLight.hpp"

#include <algorithm>
#include <cmath>

namespace ZORVA::RenderCore {

PointLight::PointLight()
    : PointLight(glm::vec3(0.0f), glm::vec3(1.0f))
{
}

PointLight::PointLight(glm::vec3 lightPosition, glm::vec3 colour)
    : Light(lightPosition, colour, colour, colour, 1.0f, 0.7f, 1.8f, 360.0f, 0.0f, glm::vec3(0.0f),
            false)
{
}

// Works out as sqrt(100 * brightest / sum): brightness 1 and a threshold sum of 1 give 10.
float PointLight::getRange(glm::vec3 threshold) const
{
    const float sum = (threshold.y + threshold.x) + threshold.z;
    const float k = std::pow(sum * 0.01f, -1.0f);
    const float brightest = std::max(std::max(diffuse.r, diffuse.g), diffuse.b);
    return std::sqrt(k * brightest);
}

} // namespace ZORVA::RenderCore
