// The deferred light passes: point and spot lights as stencil-tested light volumes, directional
// lights as one full-screen quad over the shadow cascades. Both expect what the light list sets
// up: the lighting target bound with the G-buffer's depth, depth writes off, additive blending.

#include "systems/render-engine/RenderEngine.hpp"

#include "systems/render-engine/lights/Light.hpp"
#include "systems/render-engine/render-targets/ShadowMap.hpp"

#include "../DrawSupport.hpp"

#include <glbinding/gl/gl.h>

#include <stdexcept>
#include <string>

using namespace gl;

namespace ZORVA::Engine {

namespace {

    // The directional program declares four of each: shadow map, light-space matrix, cascade end.
    constexpr std::size_t maxCascades = 4;
    // Cascade i's shadow map is sampled on this unit + i.
    constexpr GLint firstShadowMapUnit = 5;

    void requireDrawableCascades(const std::vector<RenderCore::Cascade>& cascades)
    {
        if (cascades.size() > maxCascades) {
            throw std::invalid_argument("A directional light command carries " + std::to_string(cascades.size())
                                        + " cascades; the directional light pass takes at most 4.");
        }
        for (std::size_t i = 0; i < cascades.size(); ++i) {
            if (cascades[i].shadowMap == nullptr) {
                throw std::invalid_argument("Cascade " + std::to_string(i)
                                            + " of a directional light command has no shadow map.");
            }
        }
    }

} // namespace

// Leaves: depth test on, back faces culled, stencil test off, the point-light program current.
void RenderEngine::renderPointLight(const PointLightCommand& command)
{
    const RenderCore::DebugGroup group("Point light");
    // Stencil pass: a pixel ends non-zero exactly when one face of the volume fails the depth
    // test and the other passes, that is when its surface lies inside the volume. The null
    // program writes zero colour, which additive blending leaves as it was.
    glEnable(GL_STENCIL_TEST);
    nullShader.use();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glStencilMask(0xFF);
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
    nullShader.setModelMatrix(command.transform);
    RenderCore::drawMesh(lightVolume);

    // Shading pass: back faces only and no depth test, so every selected pixel is shaded once,
    // also with the camera inside the volume.
    pointLightShader.use();
    pointLightShader.setDebugLightVolumes(debugLightVolumes);
    glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    gBuffer->bindTextures(pointLightShader);
    pointLightShader.setLight(*command.light);
    pointLightShader.setModelMatrix(command.transform);
    RenderCore::drawMesh(lightVolume);

    glEnable(GL_DEPTH_TEST);
    glCullFace(GL_BACK);
    glDisable(GL_STENCIL_TEST);
}

// Leaves: depth test on, stencil test off, face culling as it was, the directional-light program
// current with the cascades' shadow maps on units 5 and up.
void RenderEngine::renderDirectionalLight(const DirectionalLightCommand& command)
{
    requireDrawableCascades(command.cascades);
    const RenderCore::DebugGroup group("Directional light");
    // No stencil test: it would pass everywhere and keep the stencil, yet cost a read of the
    // depth-stencil buffer in every pixel.
    directionalLightShader.use();
    glDisable(GL_DEPTH_TEST);
    gBuffer->bindTextures(directionalLightShader);
    directionalLightShader.setLight(*command.light);
    for (std::size_t i = 0; i < command.cascades.size(); ++i) {
        const RenderCore::Cascade& cascade = command.cascades[i];
        const int index = static_cast<int>(i);
        const GLint unit = firstShadowMapUnit + index;
        glUniform1i(directionalLightShader.shadowMapLocations[i], unit);
        glActiveTexture(GL_TEXTURE0 + static_cast<unsigned>(unit));
        glBindTexture(GL_TEXTURE_2D, cascade.shadowMap->depthTexture);
        directionalLightShader.setDepthShadowProjection(index, cascade.projection * cascade.view);
        directionalLightShader.setCascadeEnd(index, command.projection, cascade.zFar);
    }
    // The quad is in clip space already and faces the viewer, so back-face culling keeps it.
    RenderCore::drawMesh(quad);

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
}

} // namespace ZORVA::Engine
