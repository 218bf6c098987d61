#pragma once
// Base of the two deferred light programs: keeps the locations of the four G-buffer samplers and
// of the shadow-map sampler array, and sets the GLSL struct "light" from a Light. The G-buffer
// binds its textures through these locations (DeferredRenderTarget::bindTextures); the light
// passes call setLight on the current program.

#include "systems/render-engine/lights/Light.hpp"
#include "systems/render-engine/materials/shaders/Shader.hpp"

#include <glbinding/gl/enum.h>

#include <array>
#include <string>

namespace ZORVA::RenderCore {

class LightShader : public Shader {
public:
    // Reads "gPosition", "gNormal", "gAlbedoRoughness", "gEmissionMetallic", then "shadowMap[0]"
    // to "shadowMap[3]".
    LightShader(std::string vertexPath, std::string fragmentPath);

    // The base locations, then the G-buffer and shadow-map sampler locations again (after a
    // recompile).
    void updateUniformLocations() override;

    // Sets the eleven members of "light" on the current program, each looked up by name now.
    void setLight(const Light& light);

    static std::string lightUniformName(const std::string& member);
    void setLightUniform(const std::string& member, float value);
    void setLightUniform(const std::string& member, const glm::vec4& value);

    std::array<gl::GLint, 4> shadowMapLocations{-1, -1, -1, -1};
    gl::GLint gPositionLocation = -1;
    gl::GLint gNormalLocation = -1;
    gl::GLint gAlbedoRoughnessLocation = -1;
    gl::GLint gEmissionMetallicLocation = -1;
    // Units of gPosition, gNormal, gAlbedoRoughness, gEmissionMetallic and the first shadow map
    // (cascade i uses GL_TEXTURE5 + i); unit 3 is not used by the light passes.
    std::array<gl::GLenum, 5> textureUnits{gl::GLenum::GL_TEXTURE0, gl::GLenum::GL_TEXTURE1,
                                           gl::GLenum::GL_TEXTURE2, gl::GLenum::GL_TEXTURE4,
                                           gl::GLenum::GL_TEXTURE5};

private:
    void readLightShaderLocations();
};

} // namespace ZORVA::RenderCore
