/*
 * Shows a texture through the debug shader. The locations are cached per link, and setTexture()
 * both writes uniforms and binds the texture, so use() has to come first.
 */
#include "systems/render-engine/materials/shaders/TextureDebugShader.hpp"

#include <glbinding/gl/gl.h>

using namespace gl;

namespace ZORVA::Engine {

TextureDebugShader::TextureDebugShader()
    : Shader("engine/resources/shaders/deferred-shading/ds_debug.vert",
             "engine/resources/shaders/deferred-shading/ds_debug.frag")
{
    readTextureLocations();
}

void TextureDebugShader::updateUniformLocations()
{
    Shader::updateUniformLocations();
    readTextureLocations();
}

void TextureDebugShader::readTextureLocations()
{
    isMultiSampledLocation = RenderCore::getUniformLocation(program, "isMultiSampled");
    debugTextureLocation = RenderCore::getUniformLocation(program, "debugTexture");
}

void TextureDebugShader::setTexture(GLuint texture)
{
    // The texture is bound as GL_TEXTURE_2D below, hence 0 here. The sampler's 1 has to match
    // GL_TEXTURE1.
    glUniform1i(isMultiSampledLocation, 0);
    glUniform1i(debugTextureLocation, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture);
}

} // namespace ZORVA::Engine
