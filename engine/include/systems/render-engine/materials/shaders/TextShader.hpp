#pragma once
// Draws glyph quads in one colour ("textColor"); a member of the TextRenderer, which keeps the
// colour's location.

#include "systems/render-engine/materials/shaders/Shader.hpp"

namespace ZORVA::RenderCore {

class TextShader : public Shader {
public:
    TextShader();
};

} // namespace ZORVA::RenderCore
