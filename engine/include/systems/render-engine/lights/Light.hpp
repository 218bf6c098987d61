#pragma once
// The parameters of one light as the deferred light passes read them (the GLSL struct "light"
// that LightShader::setLight fills). Plain public data: the importer, the demo and the render
// system write the fields in place. Held through std::shared_ptr made for the concrete class.

#include "systems/render-engine/AABB.hpp"

#include <glm/glm.hpp>

namespace ZORVA::RenderCore {

class Light {
public:
    // The default light (diffuse and specular 1, ambient 0.5, attenuation 1, 1, 1, cone 1, 1,
    // no direction, not directional).
    Light();
    // Stores every argument (colours and direction with w = 1, the flag as 0 or 1) except the
    // position, which always starts at (0, 0, 0, 0): the render system writes it every frame.
    Light(glm::vec3 position, glm::vec3 diffuse, glm::vec3 specular, glm::vec3 ambient,
          float attConstant, float attLinear, float attQuadratic, float coneAngle, float coneBlend,
          glm::vec3 direction, bool directional);
    virtual ~Light() = default;

    // Identity for every light without a shadow view.
    virtual glm::mat4 getViewMatrix() const;
    virtual glm::mat4 getProjectionMatrix(AABB box) const;
    // Nothing calls these two; kept for lights that would carry one shadow matrix.
    virtual glm::mat4 getLightSpaceMatrix() const;
    virtual bool castsShadows() const;

    glm::vec4 position{0.0f};               // "lightPosition"; world space
    glm::vec4 specular{1.0f};               // "specular"
    glm::vec4 diffuse{1.0f};                // "diffuse"; also the intensity PointLight::getRange uses
    glm::vec4 ambient{0.5f, 0.5f, 0.5f, 1.0f}; // "ambient"
    glm::vec4 direction{0.0f, 0.0f, 0.0f, 1.0f}; // "direction": where the light shines
    float attConstant = 1.0f;               // "attConstant"
    float attLinear = 1.0f;                 // "attLinear"
    float attQuadratic = 1.0f;              // "attQuadratic"
    float coneAngle = 1.0f;                 // "coneAngle": full cone in degrees, 360 = no cone
    float coneBlend = 1.0f;                 // "coneBlend": fraction of the cone that fades
    int directional = 0;                    // "directional": non-zero marks a directional light
};

} // namespace ZORVA::RenderCore
