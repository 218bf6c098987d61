#include "systems/render-engine/lights/DirectionalLight.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace ZORVA::RenderCore {

DirectionalLight::DirectionalLight()
    : Light(glm::vec3(0.0f), glm::vec3(1.0f), glm::vec3(1.0f), glm::vec3(0.2f), 1.0f, 0.0f, 0.0f,
            360.0f, 0.0f, glm::vec3(0.0f, 1.0f, 0.0f), true)
{
}

glm::mat4 DirectionalLight::getViewMatrix() const
{
    const glm::vec3 target(direction);
    const float length = glm::length(target);
    if (!(length > 0.0f)) {
        return glm::mat4(1.0f);
    }
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    // A direction along the up vector leaves look-at without a side axis (a matrix of NaNs that
    // the cascades would spread into every shadow lookup).
    if (glm::length(glm::cross(target / length, up)) < 1.0e-4f) {
        up = glm::vec3(0.0f, 0.0f, 1.0f);
    }
    return glm::lookAt(glm::vec3(0.0f), target, up);
}

glm::mat4 DirectionalLight::getProjectionMatrix(AABB box) const
{
    box.transform(getViewMatrix());
    return glm::ortho(box.min.x, box.max.x, box.min.y, box.max.y, -box.max.z - shadowDepthMargin,
                      -box.min.z);
}

} // namespace ZORVA::RenderCore
