/*
 * Holds a light's colours, attenuation and cone, and supplies neutral defaults, identity matrices
 * and no shadows, for lights that do not replace them.
 */
#include "systems/render-engine/lights/Light.hpp"

namespace ZORVA::RenderCore {

Light::Light() = default;

// Colours and direction are widened to vec4 with w = 1, so code that needs the bare direction has
// to drop w, as DirectionalLight::getViewMatrix does.
Light::Light(glm::vec3 /*position*/, glm::vec3 diffuseColour, glm::vec3 specularColour,
             glm::vec3 ambientColour, float constant, float linear, float quadratic, float angle,
             float blend, glm::vec3 lightDirection, bool isDirectional)
    : position(0.0f)
    , specular(specularColour, 1.0f)
    , diffuse(diffuseColour, 1.0f)
    , ambient(ambientColour, 1.0f)
    , direction(lightDirection, 1.0f)
    , attConstant(constant)
    , attLinear(linear)
    , attQuadratic(quadratic)
    , coneAngle(angle)
    , coneBlend(blend)
    , directional(isDirectional ? 1 : 0)
{
}

glm::mat4 Light::getViewMatrix() const
{
    return glm::mat4(1.0f);
}

glm::mat4 Light::getProjectionMatrix(AABB /*box*/) const
{
    return glm::mat4(1.0f);
}

glm::mat4 Light::getLightSpaceMatrix() const
{
    return glm::mat4(1.0f);
}

bool Light::castsShadows() const
{
    return false;
}

} // namespace ZORVA::RenderCore
