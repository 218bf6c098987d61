#pragma once
// Material: how a mesh's surface is drawn, the abstract base of every material (PBRMaterial for
// scene geometry, Glyph for text). It names the program that draws it and the polygon mode the
// render engine sets for each material draw; use() sends the subclass's values and textures to
// the program the caller made current. Held through std::shared_ptr (cache, components,
// batches) or as a member; never copied.

#include <glbinding/gl/enum.h>
#include <glbinding/gl/types.h>

#include <memory>

namespace ZORVA::RenderCore {

class Shader;

class Material {
public:
    Material() = default;
    virtual ~Material() = default;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Sets the material's uniforms and binds its textures on the current program.
    virtual void use() = 0;

    std::shared_ptr<Shader> shader;         // null until the subclass sets it
    gl::GLenum polygonMode = gl::GL_FILL;   // passed to glPolygonMode unless wireframe is on
};

} // namespace ZORVA::RenderCore
