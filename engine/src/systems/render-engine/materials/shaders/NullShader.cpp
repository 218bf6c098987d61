/*
 * Pairs the light volume vertex stage, shared with the point light, with null.frag.
 */
#include "systems/render-engine/materials/shaders/NullShader.hpp"

namespace ZORVA::Engine {

NullShader::NullShader()
    : Shader("engine/resources/shaders/deferred-shading/light-shaders/light_volume.vert",
             "engine/resources/shaders/deferred-shading/light-shaders/null.frag")
{
}

} // namespace ZORVA::Engine
