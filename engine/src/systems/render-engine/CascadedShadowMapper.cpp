#include "systems/render-engine/CascadedShadowMapper.hpp"

#include "components/CameraComponent.hpp"
#include "systems/render-engine/CommandListWriter.hpp"
#include "systems/render-engine/lights/Light.hpp"
#include "systems/render-engine/meshes/Mesh.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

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
    // The volumes of the last fit are refitted in place rather than rebuilt.
    const bool refit = cullingVolumes.size() == cascades.size();
    if (!refit) {
        cullingVolumes.clear();
    }
    lightView = light->getViewMatrix();
    std::array<glm::vec4, 8> corners;
    for (std::size_t i = 0; i < cascades.size(); ++i) {
        Cascade& cascade = cascades[i];
        // A mesh that cast last time keeps its entry, emptied, so a steady scene registers it
        // again without allocating; one that cast nothing since the fit before is dropped, so
        // the entries of meshes gone from the scene do not pile up.
        for (auto caster = instances[i].begin(); caster != instances[i].end();) {
            if (caster->second.empty()) {
                caster = instances[i].erase(caster);
            } else {
                caster->second.clear();
                ++caster;
            }
        }
        camera->frustum.cornersBetween(cascade.zNear, cascade.zFar, corners);
        // Always the eight corners of a slice, never an empty box, so the fit stays finite.
        glm::vec3 low(std::numeric_limits<float>::infinity());
        glm::vec3 high(-std::numeric_limits<float>::infinity());
        for (const glm::vec4& corner : corners) {
            const glm::vec3 p(lightView * corner);
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        if (refit) {
            cullingVolumes[i].refit(corners, lightView, depthPullBack);
        } else {
            cullingVolumes.emplace_back(std::vector<glm::vec4>(corners.begin(), corners.end()), lightView, depthPullBack);
        }

        cascade.view = lightView;
        // The light looks along its -Z: the near plane lies depthPullBack beyond the slice's side
        // nearest the light, so casters outside the slice still reach its map.
        cascade.projection = glm::ortho(low.x, high.x, low.y, high.y, -high.z - depthPullBack, -low.z);
    }
    fittedThisFrame = true;
}

void CascadedShadowMapper::addInstance(const Mesh* mesh, const glm::mat4& model, const AABB& box)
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
    std::vector<Engine::RenderCommand> list;
    render(list);
    return list;
}

void CascadedShadowMapper::render(std::vector<Engine::RenderCommand>& list)
{
    using namespace Engine;
    list.reserve(reserveHint);
    CommandListWriter writer(list);
    writer.add(StateCommand{StateCommand::depthTest, true});
    writer.add(StateCommand{StateCommand::faceCulling, false});
    for (std::size_t i = 0; i < cascades.size(); ++i) {
        const Cascade& cascade = cascades[i];
        writer.add(BindTargetCommand{cascade.shadowMap});
        writer.add(ClearCommand{true, true, false, false});
        writer.add(UseShaderCommand{&shadowShader});
        writer.add(CameraCommand{cascade.view, cascade.projection, glm::vec3(0.0f)});
        writer.add(ViewportCommand{glm::ivec2(0), glm::ivec2(cascade.shadowMap->width, cascade.shadowMap->height)});
        if (!fittedThisFrame) {
            // The casters of an earlier fitting may name meshes that have gone since.
            continue;
        }
        for (const auto& [mesh, models] : instances[i]) {
            if (models.size() < 2) {
                for (const glm::mat4& model : models) {
                    writer.add(DrawCommand{mesh, model});
                }
            } else {
                DrawInstancedCommand& draw = writer.next<DrawInstancedCommand>();
                draw.mesh = mesh;
                draw.transforms.assign(models.begin(), models.end());
            }
        }
    }
    writer.add(StateCommand{StateCommand::faceCulling, true});
    writer.add(ResetViewportCommand{});
    reserveHint = std::max(reserveHint, writer.size());
    fittedThisFrame = false;
    debugLinesUsed = 0;
}

std::vector<Engine::RenderCommand> CascadedShadowMapper::renderDebug()
{
    std::vector<Engine::RenderCommand> list;
    list.reserve(cullingVolumes.size());
    for (const Frustum& volume : cullingVolumes) {
        // A copy of the volume's lines: the next update rewrites the volume's own mesh in place,
        // before the list that draws these runs.
        const std::vector<glm::vec3>& ends = volume.debugMesh->positions;
        if (debugLinesUsed == debugLines.size()) {
            std::vector<std::pair<glm::vec3, glm::vec3>> lines;
            for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
                lines.emplace_back(ends[i], ends[i + 1]);
            }
            debugLines.push_back(std::make_unique<Mesh>(std::move(lines)));
        } else {
            debugLines[debugLinesUsed]->rewritePositions(ends.data(), ends.size());
        }
        list.emplace_back(Engine::DrawWireframeCommand{debugLines[debugLinesUsed].get(), glm::mat4(1.0f), debugColour});
        ++debugLinesUsed;
    }
    return list;
}

void CascadedShadowMapper::discardFit()
{
    fittedThisFrame = false;
}

} // namespace ZORVA::RenderCore
