/*
 * Common base for light shaders: caches the locations of the G-buffer and shadow map samplers and
 * copies a Light into the shader's light struct. The sampler locations are refreshed with each
 * relink, while the light members are looked up by name on every call. The setters need this
 * program to be current.
 */
#include "systems/render-engine/materials/shaders/LightShader.hpp"

#include <glbinding/gl/gl.h>

#include <utility>

#include <glm/gtc/type_ptr.hpp>

using namespace gl;

namespace ZORVA::RenderCore {

LightShader::LightShader(std::string vertex, std::string fragment)
    : Shader(std::move(vertex), std::move(fragment))
{
    readLightShaderLocations();
}

void LightShader::updateUniformLocations()
{
    Shader::updateUniformLocations();
    readLightShaderLocations();
}

// Reads from the current value of program, so it has to run again whenever that program is
// replaced; locations belong to one link.
void LightShader::readLightShaderLocations()
{
    gPositionLocation = getUniformLocation(program, "gPosition");
    gNormalLocation = getUniformLocation(program, "gNormal");
    gAlbedoRoughnessLocation = getUniformLocation(program, "gAlbedoRoughness");
    gEmissionMetallicLocation = getUniformLocation(program, "gEmissionMetallic");
    for (std::size_t i = 0; i < shadowMapLocations.size(); ++i) {
        shadowMapLocations[i] = getUniformLocation(program, "shadowMap[" + std::to_string(i) + "]");
    }
}

// GLSL struct members are addressed by their dotted name: "diffuse" becomes "light.diffuse".
std::string LightShader::lightUniformName(const std::string& member)
{
    return "light." + member;
}

void LightShader::setLightUniform(const std::string& member, float value)
{
    glUniform1f(getUniformLocation(program, lightUniformName(member)), value);
}

void LightShader::setLightUniform(const std::string& member, const glm::vec4& value)
{
    glUniform4fv(getUniformLocation(program, lightUniformName(member)), 1, glm::value_ptr(value));
}

// The type of each Light field picks the float or vec4 overload, which has to match the type
// declared in GLSL. A member the shader does not use yields location -1, which OpenGL ignores.
void LightShader::setLight(const Light& light)
{
    setLightUniform("lightPosition", light.position);
    setLightUniform("direction", light.direction);
    setLightUniform("diffuse", light.diffuse);
    setLightUniform("ambient", light.ambient);
    setLightUniform("specular", light.specular);
    setLightUniform("attConstant", light.attConstant);
    setLightUniform("attLinear", light.attLinear);
    setLightUniform("attQuadratic", light.attQuadratic);
    setLightUniform("coneAngle", light.coneAngle);
    setLightUniform("coneBlend", light.coneBlend);
    // Any nonzero flag is sent as 1, so the shader sees just 0 or 1.
    glUniform1i(getUniformLocation(program, lightUniformName("directional")),
                light.directional != 0 ? 1 : 0);
}

} // namespace ZORVA::RenderCore
