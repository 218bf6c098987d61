/*
 * Draws a background cube, textured or in a flat colour, and passes the same texture choice on to
 * other shaders. Both constructors end in initShader, which loads the shader and stores the
 * uniform locations that draw writes to. draw makes its own program current, whereas applyToShader
 * leaves that to its caller: its uniform calls reach whichever program is current, so target must
 * be in use already.
 */
#include "systems/render-engine/Skybox.hpp"

#include "Resources.hpp"
#include "systems/render-engine/materials/shaders/Shader.hpp"
#include "systems/render-engine/materials/shaders/SkyboxShader.hpp"
#include "systems/render-engine/meshes/SkyboxMesh.hpp"
#include "systems/render-engine/textures/SkyboxTexture.hpp"

#include "DrawSupport.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <cstdint>

using namespace gl;

namespace ZORVA::RenderCore {

Skybox::Skybox(const std::string& name, std::vector<std::string> facePaths)
    : mesh(std::make_shared<SkyboxMesh>(10.0f, 10.0f, 10.0f))
    , texture(Engine::Resources::loadSkyboxTexture(name, std::move(facePaths)))
    , useTexture(true)
{
    initShader();
}

Skybox::Skybox(glm::vec3 backgroundColor_)
    : mesh(std::make_shared<SkyboxMesh>(10.0f, 10.0f, 10.0f))
    , backgroundColor(backgroundColor_)
{
    initShader();
}

void Skybox::initShader()
{
    shader = Engine::Resources::loadShader<Engine::SkyboxShader>();
    backgroundColorLocation = getUniformLocation(shader->program, "backgroundColor");
    useSkyboxTextureLocation = getUniformLocation(shader->program, "useSkyboxTexture");
    skyboxTextureLocation = getUniformLocation(shader->program, "skyboxTexture");
    brightnessLocation = getUniformLocation(shader->program, "brightness");
}

void Skybox::draw() const
{
    if (static_cast<std::int64_t>(shader->program) != Shader::currentProgram) {
        shader->use();
    }
    shader->setModelMatrix(model);
    if (texturing()) {
        glUniform1i(useSkyboxTextureLocation, 1);
        glUniform1i(skyboxTextureLocation, textureUnit);
        texture->use(textureUnit);
    } else {
        glUniform1i(useSkyboxTextureLocation, 0);
    }
    glUniform3fv(backgroundColorLocation, 1, glm::value_ptr(backgroundColor));
    glUniform1f(brightnessLocation, brightness);
    // Texture calls that rely on the active unit expect unit 0 after this, whichever unit the sky
    // used.
    glActiveTexture(GL_TEXTURE0);

    // The cube lies at depth 1: it shows only where the scene's depth left nothing nearer.
    glDepthMask(GL_FALSE);
    // A fragment at depth 1 would fail GL_LESS against a buffer cleared to 1, and the sky would
    // vanish.
    glDepthFunc(GL_LEQUAL);
    drawMesh(*mesh);
    // Puts back GL_LESS and depth writes, without which later geometry would leave no depth.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

void Skybox::applyToShader(std::shared_ptr<Shader> target) const
{
    const GLint useLocation = getUniformLocation(target->program, "useSkyboxTexture");
    if (texturing()) {
        glUniform1i(useLocation, 1);
        glUniform1i(getUniformLocation(target->program, "skyboxTexture"), textureUnit);
    } else {
        glUniform1i(useLocation, 0);
    }
}

} // namespace ZORVA::RenderCore
