#pragma once
// RenderCommand: one OpenGL action with its data, an alternative of a 20-way variant. The render
// system and the shadow mapper build lists of them every frame; RenderEngine::execute runs a list
// in order (its executors are in RenderCommands.cpp), so the producers never call OpenGL and the
// engine never sees an entity. Pointers are not owned: what they point to outlives the list,
// which runs in the frame it is built. The index of an alternative is its place in the variant.

#include "systems/render-engine/Cascade.hpp"
#include "systems/render-engine/text/Glyph.hpp"

#include <glbinding/gl/types.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ZORVA::RenderCore {
class Light;
class Material;
class Mesh;
class Shader;
class Texture;
} // namespace ZORVA::RenderCore

namespace ZORVA::Engine {

class RenderTarget;

// 0: makes the shader current (skipped when it already is) and the engine's current shader.
struct UseShaderCommand {
    RenderCore::Shader* shader = nullptr;
};

// 1: draws the mesh, "modelMatrix" set on the engine's current shader if there is one.
struct DrawCommand {
    const RenderCore::Mesh* mesh = nullptr;
    glm::mat4 model{1.0f};
};

// 2: draws the mesh with the material (null: the engine's default material).
struct DrawMaterialCommand {
    const RenderCore::Mesh* mesh = nullptr;
    RenderCore::Material* material = nullptr;
    glm::mat4 model{1.0f};
};

// 3: one instanced draw of the mesh with the material (null: the default), one instance per matrix.
struct DrawInstancedMaterialCommand {
    const RenderCore::Mesh* mesh = nullptr;
    RenderCore::Material* material = nullptr;
    std::vector<glm::mat4> transforms;
};

// 4: one instanced draw of the mesh with the current program, one instance per matrix.
struct DrawInstancedCommand {
    const RenderCore::Mesh* mesh = nullptr;
    std::vector<glm::mat4> transforms;
};

// 5: the mesh drawn instanceCount times with the material, the instance matrices read from
// buffer (a shader storage buffer of one mat4 per instance); at most as many instances as the
// buffer holds matrices are drawn.
struct DrawBufferInstancedCommand {
    const RenderCore::Mesh* mesh = nullptr;
    RenderCore::Material* material = nullptr;
    glm::mat4 model{1.0f};
    std::uint32_t instanceCount = 0;
    gl::GLuint buffer = 0;
};

// 6: white text from the glyph table, alpha-blended.
struct DrawTextCommand {
    RenderCore::GlyphTable* glyphs = nullptr;
    std::string text;
    glm::mat4 transform{1.0f};
};

// 7: the mesh's indices as lines in one colour (the solid-colour program).
struct DrawWireframeCommand {
    const RenderCore::Mesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    glm::vec3 color{1.0f};
};

// 8: binds the target's framebuffer.
struct BindTargetCommand {
    RenderTarget* target = nullptr;
};

// 9: copies the source's depth into the destination (null: the window's framebuffer).
struct BlitDepthCommand {
    RenderTarget* source = nullptr;
    RenderTarget* destination = nullptr;
};

// 10: clears the buffers whose flags are set. The accumulation buffer does not exist in a core
// context, so that flag clears nothing.
struct ClearCommand {
    bool color = false;
    bool depth = false;
    bool stencil = false;
    bool accumulation = false;
};

// 11: glClearColor.
struct ClearColorCommand {
    glm::vec4 color{0.0f};
};

// 12: glViewport.
struct ViewportCommand {
    glm::ivec2 position{0};
    glm::ivec2 size{0};
};

// 13: the viewport back to the engine's full resolution.
struct ResetViewportCommand {
};

// 14: uploads the camera block (binding point 1).
struct CameraCommand {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f}; // world space
};

// 15: switches one piece of state on or off; other values of state change nothing.
struct StateCommand {
    static constexpr int depthTest = 0;
    static constexpr int depthWrite = 1;
    static constexpr int faceCulling = 2;
    static constexpr int blending = 3;

    int state = depthTest;
    bool enabled = false;
};

// 16: sets the blend function and equation; other values of mode change nothing.
struct BlendModeCommand {
    static constexpr int additive = 0;    // one, one, add
    static constexpr int subtractive = 1; // one, one, subtract
    static constexpr int alpha = 2;       // source alpha, one minus source alpha, add

    int mode = additive;
};

// 17: binds the texture on the unit and sets the shader's sampler at location to that unit.
struct BindTextureCommand {
    RenderCore::Texture* texture = nullptr;
    int unit = 0;
    RenderCore::Shader* shader = nullptr;
    gl::GLint location = -1;
};

// 18: a point or spot light drawn as its light volume (the unit sphere under transform).
struct PointLightCommand {
    const RenderCore::Light* light = nullptr;
    glm::mat4 transform{1.0f};
};

// 19: a directional light over the whole screen with the shadow cascades (at most four).
struct DirectionalLightCommand {
    const RenderCore::Light* light = nullptr;
    std::vector<RenderCore::Cascade> cascades;
    glm::mat4 projection{1.0f}; // the camera's
};

using RenderCommand = std::variant<UseShaderCommand, DrawCommand, DrawMaterialCommand, DrawInstancedMaterialCommand,
                                   DrawInstancedCommand, DrawBufferInstancedCommand, DrawTextCommand,
                                   DrawWireframeCommand, BindTargetCommand, BlitDepthCommand, ClearCommand,
                                   ClearColorCommand, ViewportCommand, ResetViewportCommand, CameraCommand,
                                   StateCommand, BlendModeCommand, BindTextureCommand, PointLightCommand,
                                   DirectionalLightCommand>;
static_assert(std::variant_size_v<RenderCommand> == 20, "the command indices are part of the interface");

} // namespace ZORVA::Engine
