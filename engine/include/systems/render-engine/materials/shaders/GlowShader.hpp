#pragma once
// One pass of the separable blur used by the glow and by the reflection blur: blurs
// "emissionInput" (unit 4) horizontally or vertically. A member of the render engine.

#include "systems/render-engine/materials/shaders/Shader.hpp"

namespace ZORVA::Engine {

class GlowShader : public RenderCore::Shader {
public:
    GlowShader();

    // The base location, then "emissionInput" and "horizontal" again (after a recompile).
    void updateUniformLocations() override;

    void setHorizontal(bool horizontal);
    // Sampler "emissionInput" = 4 and the texture bound on GL_TEXTURE4.
    void setEmissionInput(gl::GLuint texture);

    gl::GLint emissionInputLocation = -1;
    gl::GLint horizontalLocation = -1;

private:
    void readGlowLocations();
};

} // namespace ZORVA::Engine
