#pragma once
// CascadedShadowMapper: the sun's shadows in four cascades. The camera's view volume is cut into
// four depth slices (short near the camera, long far away); each slice gets a 2048 x 2048 depth
// map seen through an orthographic projection fitted to the slice in the sun's view, and a
// light-aligned culling volume that picks the casters drawn into that map.
//
// The render system owns one and, every frame: update() when there is a sun, addInstance() for
// every drawn entity with a bounding box, then executes render() before any other list; the
// light list copies `cascades` into its directional-light commands, whose pass samples the maps
// with these matrices. Its debug list refits with update() per inactive camera, appends
// renderDebug() after each, then discardFit(). Owns the shadow maps, the depth program and the
// debug lines, so it lives only while the OpenGL context exists.

#include "systems/render-engine/Cascade.hpp"
#include "systems/render-engine/Frustum.hpp"
#include "systems/render-engine/ShadowMapper.hpp"
#include "systems/render-engine/materials/shaders/ShadowShader.hpp"
#include "systems/render-engine/render-targets/ShadowMap.hpp"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace ZORVA::Engine {
class CameraComponent;
}

namespace ZORVA::RenderCore {

class Light;

class CascadedShadowMapper : public ShadowMapper {
public:
    // How far each cascade reaches beyond its slice towards the light, in the culling volume and
    // in the map's depth range alike: casters up to this far away still cast into the slice.
    static constexpr float depthPullBack = 500.0f;

    // The four cascades (slices [0, 60], [60, 140], [140, 600], [600, 2000] of the camera's view
    // depth, each 2048 x 2048), the depth program and one shadow map per cascade. A depth program
    // that does not build throws std::runtime_error.
    CascadedShadowMapper();
    ~CascadedShadowMapper() override;
    CascadedShadowMapper(const CascadedShadowMapper&) = delete;
    CascadedShadowMapper& operator=(const CascadedShadowMapper&) = delete;

    // Fits every cascade to the camera's slices in the light's view, refits the culling volumes
    // and drops the casters registered so far (the meshes stay as keys with no matrices, so a
    // steady scene registers them again without allocating). Null pointers throw
    // std::invalid_argument.
    void update(const Engine::CameraComponent* camera, const Light* light);
    // Registers the caster in every cascade whose culling volume its world box meets. Only
    // between an update and the next render(): in a frame without an update nothing is
    // registered, so casters never pile up in the cascades of an old fitting. A null mesh or an
    // empty box (a mesh without positions) registers nothing.
    void addInstance(const Mesh* mesh, const glm::mat4& model, const AABB& box) override;
    // The shadow list: depth test on, culling off (both faces cast); per cascade its map bound
    // and cleared, the depth program, the cascade's camera and viewport, one draw per caster (one
    // instanced draw for a mesh registered twice or more); culling on and the full viewport.
    // Only casters registered since this frame's update are drawn: without an update since the
    // last list, every map is only cleared, so a caster whose mesh has gone since an earlier
    // fitting is never drawn. The registered casters stay until the next update.
    std::vector<Engine::RenderCommand> render() override;
    // The same list written into `list` in place (the render system keeps its list).
    void render(std::vector<Engine::RenderCommand>& list);
    // The culling volumes' axes as magenta lines, one wireframe command per volume; empty before
    // the first update. Every call until the next render() draws through line meshes of its own,
    // so the fits of several cameras in one list each keep their lines.
    std::vector<Engine::RenderCommand> renderDebug();
    // Until the next update, registers no caster and draws none: for fits made only to be looked
    // at, after the frame's shadow list.
    void discardFit();

    // Fields in declaration order, so destruction releases the casters, the culling volumes, the
    // maps, the program and the cascades in this order.
    std::vector<Cascade> cascades;
    Engine::ShadowShader shadowShader;
    std::vector<std::unique_ptr<ShadowMap>> shadowMaps;            // one per cascade
    glm::mat4 lightView{1.0f};                                     // of the last update
    std::vector<Frustum> cullingVolumes;                           // one per cascade after an update
    std::vector<std::map<const Mesh*, std::vector<glm::mat4>>> instances; // per cascade, by mesh
    std::size_t reserveHint = 10;                                  // largest shadow list so far

private:
    // Set by update, cleared by render and discardFit: casters are registered and drawn only in
    // between.
    bool fittedThisFrame = false;
    // The lines renderDebug drew since the last render(), the first debugLinesUsed of them;
    // kept for later calls, so a steady debug list allocates nothing.
    std::vector<std::unique_ptr<Mesh>> debugLines;
    std::size_t debugLinesUsed = 0;
};

} // namespace ZORVA::RenderCore
