/*
 * Builds its program from the two pbr sources and otherwise behaves as Shader.
 */
#include "systems/render-engine/materials/shaders/PBRShader.hpp"

namespace ZORVA::Engine {

PBRShader::PBRShader()
    : Shader("engine/resources/shaders/deferred-shading/pbr.vert",
             "engine/resources/shaders/deferred-shading/pbr.frag")
{
}

} // namespace ZORVA::Engine
