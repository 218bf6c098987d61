/*
 * Builds the text program from its two sources and otherwise behaves as Shader.
 */
#include "systems/render-engine/materials/shaders/TextShader.hpp"

namespace ZORVA::RenderCore {

TextShader::TextShader()
    : Shader("engine/resources/shaders/text/text.vert",
             "engine/resources/shaders/text/text.frag")
{
}

} // namespace ZORVA::RenderCore
