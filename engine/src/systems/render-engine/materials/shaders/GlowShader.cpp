/*
 * Drives the glow pass with a direction flag and an emission texture. Both setters write to the
 * current program, so use() has to come first.
 */
#include "systems/render-engine/materials/shaders/GlowShader.hpp"

#include <glbinding/gl/gl.h>

using namespace gl;

namespace ZORVA::Engine {

GlowShader::GlowShader()
    : Shader("engine/resources/shaders/deferred-shading/glow-shaders/glow.vert",
             "engine/resources/shaders/deferred-shading/glow-shaders/glow.frag")
{
    readGlowLocations();
}

void GlowShader::updateUniformLocations()
{
    Shader::updateUniformLocations();
    readGlowLocations();
}

void GlowShader::readGlowLocations()
{
    emissionInputLocation = RenderCore::getUniformLocation(program, "emissionInput");
    horizontalLocation = RenderCore::getUniformLocation(program, "horizontal");
}

void GlowShader::setHorizontal(bool horizontal)
{
    glUniform1i(horizontalLocation, horizontal ? 1 : 0);
}

void GlowShader::setEmissionInput(GLuint texture)
{
    // The sampler holds a unit number, not a texture name, so this 4 has to match GL_TEXTURE4
    // below. Unit 4 stays active afterwards.
    glUniform1i(emissionInputLocation, 4);
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, texture);
}

} // namespace ZORVA::Engine
