/*
 * Builds the shadow map program from its two sources and otherwise behaves as Shader.
 */
#include "systems/render-engine/materials/shaders/ShadowShader.hpp"

namespace ZORVA::Engine {

ShadowShader::ShadowShader()
    : Shader("engine/resources/shaders/shadows/shadow-map.vert",
             "engine/resources/shaders/shadows/shadow-map.frag")
{
}

} // namespace ZORVA::Engine
