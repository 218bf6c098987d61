#pragma once
// RenderSystem: draws one frame. Each frame it picks the camera (the first camera entity whose
// CameraComponent is active, else the first camera entity) and the sun (the first light whose
// directional flag is set), fits the shadow cascades to them, culls the drawable entities
// against the camera's frustum, batches the survivors by mesh and material and hands the
// RenderEngine its command lists (shadows, geometry, mesh particles, lights), then the skybox
// and the post-processing chain (tone mapping and glow, reflections, fog, motion blur) and the
// presentation into the window's framebuffer; the window system shows it at its next swap.
//
// Registered after the transform system (global matrices, world boxes and frusta) and the GPU
// particle system, and after the WindowSystem, whose context the engine's GPU objects need. It
// owns the skybox the engine draws (the application assigns its own) and hears
// WindowEvents::SetResolution (every render target resized) and RenderEvents::ReloadShaders.
// Imported geometry arrives through VisualComponent, hand-made geometry through MeshComponent.

#include "Entity.hpp"
#include "Signature.hpp"
#include "System.hpp"
#include "components/LightComponent.hpp"
#include "components/MeshComponent.hpp"
#include "components/MeshParticleComponent.hpp"
#include "components/PhysicsDebugComponent.hpp"
#include "components/TransformComponent.hpp"
#include "components/VisualComponent.hpp"
#include "systems/render-engine/CascadedShadowMapper.hpp"
#include "systems/render-engine/RenderCommands.hpp"
#include "systems/render-engine/RenderEngine.hpp"
#include "systems/render-engine/Skybox.hpp"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ZORVA::Engine {

// The render system's signatures, registered in this order (CameraSignature, which it also
// uses, is the transform system's).
struct SunSignature : Signature<LightComponent> {};
struct LightSignature : Signature<LightComponent, TransformComponent> {};
struct GeometrySignature : Signature<TransformComponent, MeshComponent> {};
struct DebugDrawSignature : Signature<PhysicsDebugComponent> {};
struct VisualSignature : Signature<TransformComponent, VisualComponent> {};
struct ParticleRenderSignature : Signature<TransformComponent, MeshParticleComponent> {};

class RenderSystem : public System {
public:
    // The key of a batch: the mesh and the material (null: the engine's default material).
    using BatchKey = std::pair<const RenderCore::Mesh*, RenderCore::Material*>;

    // A new RenderEngine of 1024 x 768 (the demo's way).
    RenderSystem();
    // Registers the signatures, subscribes the two handlers; makes the shadow mapper and the
    // plain grey skybox. Needs the OpenGL context.
    explicit RenderSystem(std::shared_ptr<RenderEngine> renderEngine);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // One frame; frameTime is the previous frame's duration in microseconds. Without a camera
    // entity it warns "No active camera found." and draws nothing.
    void process(std::int64_t frameTime) override;

    // Every render target at the new size. A zero or negative size (a payload above the int
    // range) is refused with the window system's message and changes nothing.
    void onSetResolution(std::uint32_t width, std::uint32_t height);
    // Recompiles the reflection, Hi-Z, blending, point-light, directional-light and tone-mapping
    // programs; a program that does not build keeps drawing as before.
    void onReloadShaders();

    // The steps of a frame, public for the application and the tests. collectInstances fills
    // the batches (and registers the shadow casters) from this frame's camera, skipping entities
    // and visual primitives without a mesh; the list builders read camera, sun, batches and the
    // shadow mapper's cascades.
    void collectInstances();
    // True only when the camera has a CameraComponent, the entity a box that bounds something,
    // and the camera's frustum misses that box. An empty box (a mesh without positions) never
    // culls.
    bool isCulled(const Entity* cameraEntity, const Entity* entity) const;
    // Each list builder returns a new list, or refills one in place: the frame keeps its lists,
    // so a steady scene builds them without allocating.
    std::vector<RenderCommand> renderGeometry();
    void renderGeometry(std::vector<RenderCommand>& list);
    std::vector<RenderCommand> renderParticles();
    void renderParticles(std::vector<RenderCommand>& list);
    std::vector<RenderCommand> renderLights();
    void renderLights(std::vector<RenderCommand>& list);
    std::vector<RenderCommand> renderDebugDraw();

    // Switches of the post-processing chain; fog also needs a sun.
    bool motionBlur = true;
    bool screenSpaceReflections = true;
    bool fog = true;
    std::shared_ptr<RenderEngine> engine;
    std::unique_ptr<RenderCore::CascadedShadowMapper> shadowMapper;
    // Handed to the engine every frame, so an assigned skybox shows from the next frame on.
    RenderCore::Skybox skybox{glm::vec3(0.3f)};
    // Model matrices of this frame per mesh and material; keys and capacities stay between
    // frames, so a steady scene allocates no map nodes.
    std::map<BatchKey, std::vector<glm::mat4>> batches;
    Entity* camera = nullptr;                 // this frame's; not owned
    Entity* sun = nullptr;                    // this frame's; not owned
    glm::mat4 previousView{1.0f};             // the previous frame's camera, for the motion blur
    glm::mat4 previousProjection{1.0f};
    // Draws the physics debug lines and the cascade volumes of inactive cameras over the
    // presented picture; off unless the application sets it.
    bool debugDraw = false;
    // Capacity hints of the lists, grown to the largest list seen.
    std::size_t geometryReserve = 100;
    std::size_t particleReserve = 100;
    std::size_t lightReserve = 10;

private:
    // This frame's lists, refilled in place every frame.
    std::vector<RenderCommand> shadowList;
    std::vector<RenderCommand> geometryList;
    std::vector<RenderCommand> particleList;
    std::vector<RenderCommand> lightList;

    Entity* chooseCamera() const;
    Entity* chooseSun() const;
    // One drawn primitive: its shadow caster, its culling and its batch; none without a mesh.
    void collect(const RenderCore::Mesh* mesh, RenderCore::Material* material, const glm::mat4& model,
                 const RenderCore::AABB* box, const RenderCore::Frustum* frustum);
};

} // namespace ZORVA::Engine
