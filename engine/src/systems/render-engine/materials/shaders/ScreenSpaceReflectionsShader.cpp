/*
 * Builds the screen-space reflections program from its own vertex and fragment sources; the
 * location refresh passes straight through to the base class.
 */
#include "systems/render-engine/materials/shaders/ScreenSpaceReflectionsShader.hpp"

namespace ZORVA::RenderCore {

ScreenSpaceReflectionsShader::ScreenSpaceReflectionsShader()
    : Shader("engine/resources/shaders/post-processing/screen_space_reflections.vert",
             "engine/resources/shaders/post-processing/screen_space_reflections.frag")
{
}

void ScreenSpaceReflectionsShader::updateUniformLocations()
{
    Shader::updateUniformLocations();
}

} // namespace ZORVA::RenderCore
