/*
 * Builds the skybox program from its two sources and otherwise behaves as Shader.
 */
#include "systems/render-engine/materials/shaders/SkyboxShader.hpp"

namespace ZORVA::Engine {

SkyboxShader::SkyboxShader()
    : Shader("engine/resources/shaders/skybox/skybox.vert",
             "engine/resources/shaders/skybox/skybox.frag")
{
}

} // namespace ZORVA::Engine
