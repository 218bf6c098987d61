#pragma once
// One flat colour ("color") for the wireframe draws of debug line meshes. A member of the
// render engine.

#include "systems/render-engine/materials/shaders/Shader.hpp"

namespace ZORVA::Engine {

class SolidColorShader : public RenderCore::Shader {
public:
    SolidColorShader();

    // The base location, then "color" again (after a recompile).
    void updateUniformLocations() override;

    void setColor(const glm::vec3& color);

    gl::GLint colorLocation = -1;
};

} // namespace ZORVA::Engine
