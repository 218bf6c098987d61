#include "systems/render-engine/CascadedShadowMapper.hpp"

#include "components/CameraComponent.hpp"
#include "systems/render-engine/lights/Light.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

using namespace gl;

namespace ZORVA::RenderCore {

namespace {

    struct Slice {
        float zNear;
        float zFar;
    };
    // View-space distances along the camera's viewing direction: short slices near the camera
    // keep close shadows sharp.
    constexpr std::array<Slice, 4> slices = {{{0.0f, 60.0f}, {60.0f, 140.0f}, {140.0f, 600.0f}, {600.0f, 2000.0f}}};
    constexpr int mapSize = 2048;

    const glm::vec3 debugColour(1.0f, 0.0f, 1.0f);

} // namespace

CascadedShadowMapper::CascadedShadowMapper()
{
    cascades.reserve(slices.size());
    shadowMaps.reserve(slices.size());
    for (std::size_t i = 0; i < slices.size(); ++i) {
        Cascade cascade;
        cascade.resolution = glm::vec2(static_cast<float>(mapSize));
        cascade.zNear = slices[i].zNear;
        cascade.zFar = slices[i].zFar;
        shadowMaps.push_back(std::make_unique<ShadowMap>(mapSize, mapSize));
        const std::string name = "Shadow cascade " + std::to_string(i);
        glObjectLabel(GL_FRAMEBUFFER, shadowMaps.back()->framebuffer, static_cast<GLsizei>(name.size()), name.c_str());
        cascade.shadowMap = shadowMaps.back().get();
        cascades.push_back(cascade);
    }
    instances.resize(slices.size());
}

CascadedShadowMapper::~CascadedShadowMapper() = default;

void CascadedShadowMapper::update(const Engine::CameraComponent* camera, const Light* light)
{
    if (camera == nullptr || light == nullptr) {
        throw std::invalid_argument("CascadedShadowMapper::update needs a camera and a light.");
    }
    cullingVolumes.clear();
    lightView = light->getViewMatrix();
    for (std::size_t i = 0; i < cascades.size(); ++i) {
        Cascade& cascade = cascades[i];
        instances[i].clear();
        std::vector<glm::vec4> corners = camera->frustum.cornersBetween(cascade.zNear, cascade.zFar);
        std::vector<glm::vec4> lightSpaceCorners;
        lightSpaceCorners.reserve(corners.size());
        for (const glm::vec4& corner : corners) {
            lightSpaceCorners.push_back(lightView * corner);
        }
        // Always the eight corners of a slice, never an empty box, so the fit stays finite.
        const AABB bounds(lightSpaceCorners);
        cullingVolumes.emplace_back(std::move(corners), lightView, depthPullBack);

        cascade.view = lightView;
        // The light looks along its -Z: the near plane lies depthPullBack beyond the slice's side
        // nearest the light, so casters outside the slice still reach its map.
        cascade.projection = glm::ortho(bounds.min.x, bounds.max.x, bounds.min.y, bounds.max.y,
                                        -bounds.max.z - depthPullBack, -bounds.min.z);
    }
    fittedThisFrame = true;
}

void CascadedShadowMapper::addInstance(const Mesh* mesh, const glm::mat4& model, AABB box)
{
    if (!fittedThisFrame || mesh == nullptr || box.enclosesNothing()) {
        return;
    }
    for (std::size_t i = 0; i < cullingVolumes.size(); ++i) {
        if (cullingVolumes[i].intersects(box)) {
            instances[i][mesh].push_back(model);
        }
    }
}

std::vector<Engine::RenderCommand> CascadedShadowMapper::render()
{
    using namespace Engine;
    std::vector<RenderCommand> list;
    list.reserve(reserveHint);
    list.emplace_back(StateCommand{StateCommand::depthTest, true});
    list.emplace_back(StateCommand{StateCommand::faceCulling, false});
    for (std::size_t i = 0; i < cascades.size(); ++i) {
        const Cascade& cascade = cascades[i];
        list.emplace_back(BindTargetCommand{cascade.shadowMap});
        list.emplace_back(ClearCommand{true, true, false, false});
        list.emplace_back(UseShaderCommand{&shadowShader});
        list.emplace_back(CameraCommand{cascade.view, cascade.projection, glm::vec3(0.0f)});
        list.emplace_back(ViewportCommand{glm::ivec2(0), glm::ivec2(cascade.shadowMap->width, cascade.shadowMap->height)});
        for (const auto& [mesh, models] : instances[i]) {
            if (models.size() < 2) {
                for (const glm::mat4& model : models) {
                    list.emplace_back(DrawCommand{mesh, model});
                }
            } else {
                list.emplace_back(DrawInstancedCommand{mesh, models});
            }
        }
    }
    list.emplace_back(StateCommand{StateCommand::faceCulling, true});
    list.emplace_back(ResetViewportCommand{});
    reserveHint = std::max(reserveHint, list.size());
    fittedThisFrame = false;
    return list;
}

std::vector<Engine::RenderCommand> CascadedShadowMapper::renderDebug()
{
    std::vector<Engine::RenderCommand> list;
    list.reserve(cullingVolumes.size());
    for (const Frustum& volume : cullingVolumes) {
        list.emplace_back(Engine::DrawWireframeCommand{volume.debugMesh.get(), glm::mat4(1.0f), debugColour});
    }
    return list;
}

} // namespace ZORVA::RenderCore
