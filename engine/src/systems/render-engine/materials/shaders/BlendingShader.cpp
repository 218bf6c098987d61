/*
 * Builds a program from the Hi-Z vertex stage and the blending fragment stage; it has no uniforms
 * beyond those of the base Shader.
 */
#include "systems/render-engine/materials/shaders/BlendingShader.hpp"

namespace ZORVA::RenderCore {

BlendingShader::BlendingShader()
    : Shader("engine/resources/shaders/post-processing/screen-space-reflections/hi-z-mipmap.vert",
             "engine/resources/shaders/post-processing/screen-space-reflections/blending.frag")
{
}

void BlendingShader::updateUniformLocations()
{
    Shader::updateUniformLocations();
}

} // namespace ZORVA::RenderCore
