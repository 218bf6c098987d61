/*
 * Adds per-cascade shadow uniforms to the light shader: a projection matrix and an end depth for
 * cascades 0 to 3. Locations are cached once per linked program, and the setters write to the
 * current program, so use() has to come first.
 */
#include "systems/render-engine/materials/shaders/DirectionalLightShader.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <stdexcept>
#include <string>

using namespace gl;

namespace ZORVA::Engine {

namespace {
    // Checks before the cast, since a negative int would become a huge std::size_t and index far
    // outside the location arrays.
    std::size_t cascadeIndex(int cascade)
    {
        if (cascade < 0 || cascade > 3) {
            throw std::invalid_argument("Cascade index " + std::to_string(cascade)
                                        + " is outside 0..3.");
        }
        return static_cast<std::size_t>(cascade);
    }
} // namespace

DirectionalLightShader::DirectionalLightShader()
    : LightShader("engine/resources/shaders/deferred-shading/light-shaders/directional_light.vert",
                  "engine/resources/shaders/deferred-shading/light-shaders/directional_light.frag")
{
    // The base constructors read just their own locations, so the cascade ones are read here.
    readCascadeLocations();
}

void DirectionalLightShader::updateUniformLocations()
{
    LightShader::updateUniformLocations();
    readCascadeLocations();
}

void DirectionalLightShader::readCascadeLocations()
{
    for (std::size_t i = 0; i < depthShadowProjectionLocations.size(); ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        depthShadowProjectionLocations[i] =
            RenderCore::getUniformLocation(program, "depthShadowProjection" + index);
        cascadeEndLocations[i] = RenderCore::getUniformLocation(program, "cascadeEnd" + index);
    }
}

void DirectionalLightShader::setDepthShadowProjection(int cascade, const glm::mat4& matrix)
{
    glUniformMatrix4fv(depthShadowProjectionLocations[cascadeIndex(cascade)], 1, GL_FALSE,
                       glm::value_ptr(matrix));
}

// Converts a view-space distance in front of the camera, which looks down -z, into normalized
// device depth. With an OpenGL perspective of near 1 and far 3, end 2 gives z = 1 and w = 2, so
// 0.5 is uploaded.
void DirectionalLightShader::setCascadeEnd(int cascade, glm::mat4 projection, double end)
{
    const std::size_t index = cascadeIndex(cascade);
    const glm::vec4 projected = projection * glm::vec4(0.0f, 0.0f, -static_cast<float>(end), 1.0f);
    glUniform1f(cascadeEndLocations[index], projected.z / projected.w);
}

} // namespace ZORVA::Engine
