/*
 * Builds the Hi-Z mipmap program; it caches no locations of its own, so refreshing them is left to
 * Shader.
 */
#include "systems/render-engine/materials/shaders/HiZShader.hpp"

namespace ZORVA::RenderCore {

HiZShader::HiZShader()
    : Shader("engine/resources/shaders/post-processing/screen-space-reflections/hi-z-mipmap.vert",
             "engine/resources/shaders/post-processing/screen-space-reflections/hi-z-mipmap.glsl")
{
}

void HiZShader::updateUniformLocations()
{
    Shader::updateUniformLocations();
}

} // namespace ZORVA::RenderCore
