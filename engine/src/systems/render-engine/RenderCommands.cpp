// The executors of the render commands: one RenderEngine::executeCommand overload per
// alternative, and the instanced draws. Before drawing with a material's program or the
// solid-colour program an executor makes it current only when Shader::currentProgram names
// another program; only the use-shader command changes RenderEngine::currentShader, and only the
// plain draw reads it.

#include "systems/render-engine/RenderEngine.hpp"

#include "systems/render-engine/Skybox.hpp"
#include "systems/render-engine/materials/Material.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"
#include "systems/render-engine/render-targets/RenderTarget.hpp"
#include "systems/render-engine/textures/Texture.hpp"

#include "DrawSupport.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>

using namespace gl;

namespace ZORVA::Engine {

namespace {

    constexpr GLsizeiptr matrixBytes = sizeof(glm::mat4);
    static_assert(matrixBytes == 64, "instance matrices are tightly packed mat4");

    // The camera block as the shaders declare it (std140): the position padded to a vec4.
    struct CameraBlock {
        glm::mat4 viewProjection;
        glm::mat4 projection;
        glm::mat4 view;
        glm::vec4 position;
    };
    static_assert(sizeof(CameraBlock) == 208, "the camera block is 208 bytes");

    struct BlendMode {
        GLenum source;
        GLenum destination;
        GLenum equation;
    };
    // Indexed by BlendModeCommand::mode.
    constexpr std::array<BlendMode, 3> blendModes = {{
        {GL_ONE, GL_ONE, GL_FUNC_ADD},
        {GL_ONE, GL_ONE, GL_FUNC_SUBTRACT},
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
    }};
    static_assert(blendModes.size() == BlendModeCommand::alpha + 1, "one entry per blend mode");

    GLsizei indexCount(const RenderCore::Mesh& mesh)
    {
        return static_cast<GLsizei>(mesh.indices.size());
    }

    void makeCurrent(RenderCore::Shader& shader)
    {
        if (static_cast<std::int64_t>(shader.program) != RenderCore::Shader::currentProgram) {
            shader.use();
        }
    }

    // "useInstancing" on the current program, looked up now: the list may have switched programs.
    void setInstancing(int value)
    {
        const auto program = static_cast<GLuint>(RenderCore::Shader::currentProgram);
        glUniform1i(glGetUniformLocation(program, "useInstancing"), value);
    }

    void setEnabled(GLenum capability, bool enabled)
    {
        if (enabled) {
            glEnable(capability);
        } else {
            glDisable(capability);
        }
    }

} // namespace

RenderCore::Material& RenderEngine::prepareMaterial(RenderCore::Material* material)
{
    RenderCore::Material& chosen = material != nullptr ? *material : defaultMaterial;
    makeCurrent(*chosen.shader);
    if (skybox != nullptr) {
        skybox->applyToShader(chosen.shader);
    }
    chosen.use();
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : chosen.polygonMode);
    return chosen;
}

void RenderEngine::drawInstancedMaterial(const RenderCore::Mesh* mesh, RenderCore::Material* material,
                                         const std::vector<glm::mat4>& transforms)
{
    prepareMaterial(material);
    drawInstanced(mesh, transforms);
    // Line mode would otherwise stay on for every later pass, full-screen quads included.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void RenderEngine::drawInstanced(const RenderCore::Mesh* mesh, const std::vector<glm::mat4>& transforms)
{
    const auto program = static_cast<GLuint>(RenderCore::Shader::currentProgram);
    // The instances carry their own matrices; a model matrix left by an earlier draw with this
    // program must not move them.
    const glm::mat4 identity(1.0f);
    glUniformMatrix4fv(glGetUniformLocation(program, "modelMatrix"), 1, GL_FALSE, glm::value_ptr(identity));
    setInstancing(1);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, instanceBinding, instanceBuffer);
    glBindVertexArray(mesh->vao);
    // A list longer than the buffer is drawn in chunks; each upload waits for the draws before it.
    for (std::size_t first = 0; first < transforms.size(); first += maxInstances) {
        const std::size_t count = std::min<std::size_t>(maxInstances, transforms.size() - first);
        glNamedBufferSubData(instanceBuffer, 0, static_cast<GLsizeiptr>(count) * matrixBytes, &transforms[first]);
        glDrawElementsInstanced(GL_TRIANGLES, indexCount(*mesh), GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    }
    glBindVertexArray(0);
    setInstancing(0);
}

void RenderEngine::executeCommand(const UseShaderCommand& command)
{
    RenderCore::Shader& shader = *command.shader;
    const bool alreadyCurrent = currentShader != nullptr && currentShader->program == shader.program
                                && static_cast<std::int64_t>(shader.program) == RenderCore::Shader::currentProgram;
    if (!alreadyCurrent) {
        shader.use();
        currentShader = command.shader;
    }
}

void RenderEngine::executeCommand(const DrawCommand& command)
{
    if (currentShader != nullptr) {
        currentShader->setModelMatrix(command.model);
    }
    RenderCore::drawMesh(*command.mesh);
}

void RenderEngine::executeCommand(const DrawMaterialCommand& command)
{
    RenderCore::Material& material = prepareMaterial(command.material);
    material.shader->setModelMatrix(command.model);
    RenderCore::drawMesh(*command.mesh);
    // Line mode would otherwise stay on for every later pass, full-screen quads included.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void RenderEngine::executeCommand(const DrawInstancedMaterialCommand& command)
{
    drawInstancedMaterial(command.mesh, command.material, command.transforms);
}

void RenderEngine::executeCommand(const DrawInstancedCommand& command)
{
    drawInstanced(command.mesh, command.transforms);
}

void RenderEngine::executeCommand(const DrawBufferInstancedCommand& command)
{
    RenderCore::Material& material = *command.material;
    makeCurrent(*material.shader);
    material.use();
    material.shader->setModelMatrix(command.model);
    // The buffer holds the emitter's capacity of matrices: never draw instances past its end.
    GLint64 bufferBytes = 0;
    glGetNamedBufferParameteri64v(command.buffer, GL_BUFFER_SIZE, &bufferBytes);
    const auto capacity = static_cast<std::uint64_t>(bufferBytes / matrixBytes);
    const auto instances = static_cast<GLsizei>(std::min<std::uint64_t>(command.instanceCount, capacity));

    setInstancing(1);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, instanceBinding, command.buffer);
    glBindVertexArray(command.mesh->vao);
    glDrawElementsInstanced(GL_TRIANGLES, indexCount(*command.mesh), GL_UNSIGNED_INT, nullptr, instances);
    glBindVertexArray(0);
    setInstancing(0);
}

void RenderEngine::executeCommand(const DrawTextCommand& command)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    textRenderer.renderText(command.text, *command.glyphs, glm::vec3(1.0f), command.transform);
    glDisable(GL_BLEND);
}

void RenderEngine::executeCommand(const DrawWireframeCommand& command)
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    makeCurrent(solidColorShader);
    solidColorShader.setModelMatrix(command.model);
    solidColorShader.setColor(command.color);
    glBindVertexArray(command.mesh->vao);
    glDrawElements(GL_LINES, indexCount(*command.mesh), GL_UNSIGNED_INT, nullptr);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void RenderEngine::executeCommand(const BindTargetCommand& command)
{
    command.target->use();
}

void RenderEngine::executeCommand(const BlitDepthCommand& command)
{
    if (command.destination != nullptr) {
        command.source->blitDepth(*command.destination);
    } else {
        command.source->blitDepth(0);
    }
}

void RenderEngine::executeCommand(const ClearCommand& command)
{
    // No accumulation-buffer bit: a core context rejects it, and the whole clear with it.
    ClearBufferMask mask = GL_NONE_BIT;
    if (command.color) {
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (command.depth) {
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (command.stencil) {
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
}

void RenderEngine::executeCommand(const ClearColorCommand& command)
{
    glClearColor(command.color.r, command.color.g, command.color.b, command.color.a);
}

void RenderEngine::executeCommand(const ViewportCommand& command)
{
    glViewport(command.position.x, command.position.y, command.size.x, command.size.y);
}

void RenderEngine::executeCommand(const ResetViewportCommand& command)
{
    (void)command;
    glViewport(0, 0, width, height);
}

void RenderEngine::executeCommand(const CameraCommand& command)
{
    // The position goes up as a vec4 with w = 0, the std140 size of the block's last member.
    const CameraBlock block{command.projection * command.view, command.projection, command.view,
                            glm::vec4(command.position, 0.0f)};
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, cameraBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, cameraBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(block), &block);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void RenderEngine::executeCommand(const StateCommand& command)
{
    switch (command.state) {
    case StateCommand::depthTest:
        setEnabled(GL_DEPTH_TEST, command.enabled);
        break;
    case StateCommand::depthWrite:
        glDepthMask(command.enabled ? GL_TRUE : GL_FALSE);
        break;
    case StateCommand::faceCulling:
        setEnabled(GL_CULL_FACE, command.enabled);
        break;
    case StateCommand::blending:
        setEnabled(GL_BLEND, command.enabled);
        break;
    default:
        break;
    }
}

void RenderEngine::executeCommand(const BlendModeCommand& command)
{
    if (command.mode < 0 || static_cast<std::size_t>(command.mode) >= blendModes.size()) {
        return;
    }
    const BlendMode& mode = blendModes[static_cast<std::size_t>(command.mode)];
    glBlendFunc(mode.source, mode.destination);
    glBlendEquation(mode.equation);
}

void RenderEngine::executeCommand(const BindTextureCommand& command)
{
    command.texture->use(command.unit);
    glProgramUniform1i(command.shader->program, command.location, command.unit);
}

void RenderEngine::executeCommand(const PointLightCommand& command)
{
    renderPointLight(command);
}

void RenderEngine::executeCommand(const DirectionalLightCommand& command)
{
    renderDirectionalLight(command);
}

} // namespace ZORVA::Engine
