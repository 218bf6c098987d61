/*
 * Adds one RGB color uniform to the base shader. Its location is read after construction and after
 * each relink, and setColor() writes to the current program, so use() has to come first.
 */
#include "systems/render-engine/materials/shaders/SolidColorShader.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>

using namespace gl;

namespace ZORVA::Engine {

SolidColorShader::SolidColorShader()
    : Shader("engine/resources/shaders/simple_vertex_shader.glsl",
             "engine/resources/shaders/color_fragment_shader.glsl")
{
    colorLocation = RenderCore::getUniformLocation(program, "color");
}

void SolidColorShader::updateUniformLocations()
{
    Shader::updateUniformLocations();
    colorLocation = RenderCore::getUniformLocation(program, "color");
}

void SolidColorShader::setColor(const glm::vec3& color)
{
    glUniform3fv(colorLocation, 1, glm::value_ptr(color));
}

} // namespace ZORVA::Engine
