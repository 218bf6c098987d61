#pragma once
// Draws one texture over the full-screen quad: the glow composite and the presentation into the
// window. A member of the render engine.

#include "systems/render-engine/materials/shaders/Shader.hpp"

namespace ZORVA::Engine {

class TextureDebugShader : public RenderCore::Shader {
public:
    TextureDebugShader();

    // The base location, then "isMultiSampled" and "debugTexture" again (after a recompile).
    void updateUniformLocations() override;

    // "isMultiSampled" 0, sampler "debugTexture" = 1 and the texture bound on GL_TEXTURE1.
    void setTexture(gl::GLuint texture);

    gl::GLint isMultiSampledLocation = -1;
    gl::GLint debugTextureLocation = -1;

private:
    void readTextureLocations();
};

} // namespace ZORVA::Engine
