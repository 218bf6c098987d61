/*
 * Turns the entities' components into one presented frame. process picks a camera and a sun, fits
 * the shadow cascades, sorts meshes into batches, then has each builder write a command list that
 * the engine executes, before the screen-space passes run on the result. The builders take no
 * scene arguments: they read the camera, sun, batches and cascades that earlier steps left in the
 * members, so the order in process matters. The geometry list fills the G-buffer, and the light
 * list copies its depth. Window and shader events reach the engine through two callbacks.
 */
#include "systems/RenderSystem.hpp"

#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Events.hpp"
#include "Logger.hpp"
#include "Runtime.hpp"
#include "Signatures.hpp"
#include "components/AABBComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/MaterialComponent.hpp"
#include "systems/WindowSystem.hpp"
#include "systems/render-engine/CommandListWriter.hpp"
#include "systems/render-engine/lights/PointLight.hpp"
#include "systems/render-engine/lights/SpotLight.hpp"

#include "render-engine/DrawSupport.hpp"

#include <glbinding/gl/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <stdexcept>
#include <typeindex>

namespace ZORVA::Engine {

namespace {

    // The intensity below which a point light's volume ends (PointLight::getRange).
    const glm::vec3 rangeThreshold(100.0f);

    // The box of an entity, or null when it has none.
    const RenderCore::AABB* boxOf(const Entity& entity)
    {
        const AABBComponent* box = entity.findComponent<AABBComponent>();
        return box != nullptr ? &box->aabb : nullptr;
    }

    // Dereferences the component unchecked, so the entity must have a CameraComponent; callers
    // pass entities taken from the CameraSignature set.
    const CameraComponent& cameraOf(const Entity& camera)
    {
        return *camera.component<CameraComponent>();
    }

    // The global matrix takes camera space to world space, so its inverse takes the world into the
    // camera's space: for an unrotated camera at (0, 0, 5) the world origin lands at (0, 0, -5).
    // The matrix must already be computed for this frame.
    glm::mat4 viewOf(const Entity& camera)
    {
        return glm::inverse(camera.component<TransformComponent>()->globalMatrix);
    }

    // Compares the recorded type exactly, so a class derived from either light would not match.
    // renderLights treats whatever fails this test as directional.
    bool isVolumeLight(const LightComponent& light)
    {
        return light.type == std::type_index(typeid(RenderCore::PointLight))
               || light.type == std::type_index(typeid(RenderCore::SpotLight));
    }

    // The point light a volume light's component holds (a SpotLight is one too).
    const RenderCore::PointLight& pointLightOf(const LightComponent& light)
    {
        // A dynamic_cast of a null pointer gives null, so an empty component ends in the same
        // exception as a wrong light type. renderLights skips empty components before it gets
        // here.
        const auto* point = dynamic_cast<const RenderCore::PointLight*>(light.light.get());
        if (point == nullptr) {
            throw std::invalid_argument("A LightComponent records a point or spot light but holds no PointLight.");
        }
        return *point;
    }

} // namespace

RenderSystem::RenderSystem()
    : RenderSystem(std::make_shared<RenderEngine>())
{
}

RenderSystem::RenderSystem(std::shared_ptr<RenderEngine> renderEngine)
    : engine(std::move(renderEngine))
    , shadowMapper(std::make_unique<RenderCore::CascadedShadowMapper>())
{
    // Checked before the subscriptions below, so a constructor that throws here leaves no callback
    // pointing at this object.
    if (!engine) {
        throw std::invalid_argument("RenderSystem needs a RenderEngine.");
    }
    EntityManager& entities = Runtime::getEntityManager();
    // The sets that the methods below fetch with getEntities are registered here, ahead of the
    // first frame, because those methods dereference the result without a check.
    entities.addSignature<SunSignature>();
    entities.addSignature<LightSignature>();
    entities.addSignature<GeometrySignature>();
    entities.addSignature<CameraSignature>();
    entities.addSignature<DebugDrawSignature>();
    entities.addSignature<VisualSignature>();
    entities.addSignature<ParticleRenderSignature>();
    EventManager& events = Runtime::getEventManager();
    // The callbacks capture this, so the system has to stay alive for as long as these events can
    // be raised.
    events.event<WindowEvents::SetResolution>().subscribe(
        [this](std::uint32_t width, std::uint32_t height) { onSetResolution(width, height); });
    events.event<RenderEvents::ReloadShaders>().subscribe([this]() { onReloadShaders(); });
}

RenderSystem::~RenderSystem() = default;

// The first active camera wins, and without one the first camera of the set stands in. With A
// inactive and B and C active the result is B; with all three inactive it is A. Null means that
// there is no camera at all.
Entity* RenderSystem::chooseCamera() const
{
    const auto& cameras = Runtime::getEntityManager().getEntities<CameraSignature>()->entities;
    if (cameras.empty()) {
        return nullptr;
    }
    const auto active = std::find_if(cameras.begin(), cameras.end(),
                                     [](const Entity* entity) { return cameraOf(*entity).active; });
    return active != cameras.end() ? *active : cameras.front();
}

// Returns the first entity whose light is present and flagged directional. A non-null sun
// therefore has a light, which process and renderDebugDraw rely on.
Entity* RenderSystem::chooseSun() const
{
    for (Entity* entity : Runtime::getEntityManager().getEntities<SunSignature>()->entities) {
        const LightComponent* light = entity->component<LightComponent>();
        if (light->light != nullptr && light->light->directional != 0) {
            return entity;
        }
    }
    return nullptr;
}

void RenderSystem::process(std::int64_t frameTime)
{
    engine->setSkybox(&skybox);
    camera = chooseCamera();
    sun = chooseSun();
    // Nothing is presented without a camera, and the previous matrices keep the values of the last
    // frame that was drawn. The builders dereference camera unchecked, so none of them may run
    // before this test.
    if (camera == nullptr) {
        ZORVA_LOG_WARN("console", "No active camera found.");
        return;
    }
    const RenderCore::Light* sunLight = sun != nullptr ? sun->component<LightComponent>()->light.get() : nullptr;
    // The fit has to precede collectInstances, which registers casters with the mapper while it
    // sorts the meshes. Without a sun there is no new fit in this frame.
    if (sunLight != nullptr) {
        shadowMapper->update(&cameraOf(*camera), sunLight);
    }

    collectInstances();
    {
        const RenderCore::DebugGroup group("Shadow maps");
        // The list is a member filled by reference, so its storage can serve again in the next
        // frame.
        shadowMapper->render(shadowList);
        engine->execute(shadowList);
    }
    {
        const RenderCore::DebugGroup group("Geometry");
        renderGeometry(geometryList);
        engine->execute(geometryList);
    }
    {
        const RenderCore::DebugGroup group("Mesh particles");
        renderParticles(particleList);
        engine->execute(particleList);
    }
    {
        const RenderCore::DebugGroup group("Lights");
        renderLights(lightList);
        engine->execute(lightList);
    }
    engine->renderSkybox();

    // Frame times come in microseconds: 16667 becomes about 0.0167 seconds.
    const float deltaTime = static_cast<float>(frameTime) / 1000000.0f;
    engine->applyHDR(deltaTime);
    engine->applyGlow();
    // image names the texture that the next step reads. Reflections replace it with their own
    // target, while fog and motion blur take it as input and return the texture to go on with, so
    // a disabled pass simply leaves it unchanged.
    gl::GLuint image = engine->hdrTarget->texture1;
    if (screenSpaceReflections) {
        engine->applyScreenSpaceReflections();
        image = engine->reflectionTarget->texture1;
    }
    // Fog takes the sun's light as an argument, so it is left out when there is no sun even if it
    // is switched on.
    if (fog && sunLight != nullptr) {
        image = engine->applyFog(image, sunLight);
    }
    if (motionBlur) {
        image = engine->applyMotionBlur(image, deltaTime, previousView, previousProjection);
    }
    engine->present(image);
    // Has to stay behind the shadow and light passes: renderDebugDraw refits the shadow mapper to
    // other cameras and so overwrites the cascades those passes use. Coming after present, the
    // lines land on top of the finished picture.
    if (debugDraw) {
        const RenderCore::DebugGroup group("Debug lines");
        engine->execute(renderDebugDraw());
    }

    // Stored last, because motion blur above still needs the matrices of the frame before.
    previousView = viewOf(*camera);
    previousProjection = cameraOf(*camera).getProjection();
}

void RenderSystem::onSetResolution(std::uint32_t width, std::uint32_t height)
{
    // WindowSystem applies the same test to the same event, so a refused size changes neither the
    // window nor the render targets.
    if (!acceptWindowSize(width, height)) {
        return;
    }
    engine->resize(static_cast<int>(width), static_cast<int>(height), 1);
}

void RenderSystem::onReloadShaders()
{
    engine->screenSpaceReflectionsShader.recompile();
    engine->hiZShader.recompile();
    engine->blendingShader.recompile();
    engine->pointLightShader.recompile();
    engine->directionalLightShader.recompile();
    engine->hdrShader.recompile();
}

// True only when the box is known to lie outside the view. A missing camera component, a missing
// box or a box that encloses nothing gives false, so in doubt the entity is drawn. Neither pointer
// may be null.
bool RenderSystem::isCulled(const Entity* cameraEntity, const Entity* entity) const
{
    const CameraComponent* view = cameraEntity->findComponent<CameraComponent>();
    const RenderCore::AABB* box = boxOf(*entity);
    return view != nullptr && box != nullptr && !box->enclosesNothing() && !view->frustum.intersects(*box);
}

// Files one primitive under its mesh and material, so that primitives sharing both can be drawn
// together: the same pair at three places gives one key with three matrices. Without a box the
// primitive is always drawn and casts no shadow; without a frustum nothing is culled. A null
// material is accepted and becomes part of the key.
void RenderSystem::collect(const RenderCore::Mesh* mesh, RenderCore::Material* material, const glm::mat4& model,
                           const RenderCore::AABB* box, const RenderCore::Frustum* frustum)
{
    // A primitive without a mesh draws nothing.
    if (mesh == nullptr) {
        return;
    }
    // A box that bounds nothing is no box: never culled, never a caster.
    if (box != nullptr && box->enclosesNothing()) {
        box = nullptr;
    }
    if (box != nullptr) {
        // Casters are registered whether or not the camera sees them.
        shadowMapper->addInstance(mesh, model, *box);
        if (frustum != nullptr && !frustum->intersects(*box)) {
            return;
        }
    }
    batches[BatchKey(mesh, material)].push_back(model);
}

void RenderSystem::collectInstances()
{
    // Only the matrices go; keys and vector capacity stay for reuse. A key consists of raw
    // pointers and may outlive its mesh, so it must not be followed while its batch is empty.
    // renderGeometry keeps to this, as an empty batch yields no command.
    for (auto& batch : batches) {
        batch.second.clear();
    }
    const CameraComponent* view = camera != nullptr ? camera->findComponent<CameraComponent>() : nullptr;
    const RenderCore::Frustum* frustum = view != nullptr ? &view->frustum : nullptr;
    EntityManager& entities = Runtime::getEntityManager();

    for (const Entity* entity : entities.getEntities<GeometrySignature>()->entities) {
        const MaterialComponent* material = entity->findComponent<MaterialComponent>();
        collect(entity->component<MeshComponent>()->mesh.get(), material != nullptr ? material->material.get() : nullptr,
                entity->component<TransformComponent>()->globalMatrix, boxOf(*entity), frustum);
    }

    for (const Entity* entity : entities.getEntities<VisualSignature>()->entities) {
        const VisualComponent* visual = entity->component<VisualComponent>();
        const glm::mat4& model = entity->component<TransformComponent>()->globalMatrix;
        const RenderCore::AABB* box = boxOf(*entity);
        // Meshes and materials are paired by index and the surplus is dropped: three meshes with
        // two materials give two primitives. All of them share the entity's matrix and box, so
        // they are culled together.
        const std::size_t count = std::min(visual->meshes.size(), visual->materials.size());
        for (std::size_t i = 0; i < count; ++i) {
            collect(visual->meshes[i].get(), visual->materials[i].get(), model, box, frustum);
        }
    }
}

// Builds a fresh list through the overload below. As there, camera and batches must have been set
// beforehand.
std::vector<RenderCommand> RenderSystem::renderGeometry()
{
    std::vector<RenderCommand> list;
    renderGeometry(list);
    return list;
}

void RenderSystem::renderGeometry(std::vector<RenderCommand>& list)
{
    // geometryReserve remembers the largest command count so far, so a frame no bigger than
    // earlier ones fills the list without reallocating.
    list.reserve(geometryReserve);
    CommandListWriter writer(list);
    writer.add(BindTargetCommand{engine->gBuffer.get()});
    writer.add(StateCommand{StateCommand::faceCulling, true});
    writer.add(StateCommand{StateCommand::depthTest, true});
    writer.add(ClearCommand{true, true, false, false});
    writer.add(CameraCommand{viewOf(*camera), cameraOf(*camera).getProjection(),
                             camera->component<TransformComponent>()->worldPosition});
    for (const auto& [key, models] : batches) {
        // Batches of 0, 1 and 5 matrices give no command, one plain draw and one instanced draw
        // with five transforms.
        if (models.size() < 2) {
            for (const glm::mat4& model : models) {
                writer.add(DrawMaterialCommand{key.first, key.second, model});
            }
        } else {
            DrawInstancedMaterialCommand& draw = writer.next<DrawInstancedMaterialCommand>();
            draw.mesh = key.first;
            draw.material = key.second;
            // assign replaces whatever the command held, so no transforms from an earlier use can
            // remain.
            draw.transforms.assign(models.begin(), models.end());
        }
    }
    geometryReserve = std::max(geometryReserve, writer.size());
}

std::vector<RenderCommand> RenderSystem::renderParticles()
{
    std::vector<RenderCommand> list;
    renderParticles(list);
    return list;
}

// Writes draws only, with no target, state or camera commands, so the list has to be executed
// after the geometry list has set these. Particles are not tested against the frustum.
void RenderSystem::renderParticles(std::vector<RenderCommand>& list)
{
    list.reserve(particleReserve);
    CommandListWriter writer(list);
    for (const Entity* entity : Runtime::getEntityManager().getEntities<ParticleRenderSignature>()->entities) {
        const MeshParticleComponent* particles = entity->component<MeshParticleComponent>();
        if (particles->mesh == nullptr || particles->material == nullptr) {
            continue;
        }
        writer.add(DrawBufferInstancedCommand{particles->mesh.get(), particles->material.get(),
                                              entity->component<TransformComponent>()->globalMatrix,
                                              particles->liveCount, particles->transformBuffer});
    }
    particleReserve = std::max(particleReserve, writer.size());
}

std::vector<RenderCommand> RenderSystem::renderLights()
{
    std::vector<RenderCommand> list;
    renderLights(list);
    return list;
}

// Each light is blended additively over a cleared target: contributions of 0.3 and 0.5 at one
// pixel add up to 0.8. The G-buffer's depth is copied in so that the light volumes are tested
// against the scene, and depth writes are off so that one volume cannot hide another.
void RenderSystem::renderLights(std::vector<RenderCommand>& list)
{
    list.reserve(lightReserve);
    CommandListWriter writer(list);
    writer.add(BindTargetCommand{engine->lightingTarget.get()});
    writer.add(ClearColorCommand{glm::vec4(0.0f)});
    writer.add(ClearCommand{true, true, false, false});
    // Follows the clear, so that the copied depth is not cleared again.
    writer.add(BlitDepthCommand{engine->gBuffer.get(), engine->lightingTarget.get()});
    writer.add(StateCommand{StateCommand::depthTest, true});
    writer.add(StateCommand{StateCommand::depthWrite, false});
    writer.add(StateCommand{StateCommand::blending, true});
    writer.add(BlendModeCommand{BlendModeCommand::additive});

    const glm::mat4 projection = cameraOf(*camera).getProjection();
    for (const Entity* entity : Runtime::getEntityManager().getEntities<LightSignature>()->entities) {
        const LightComponent* component = entity->component<LightComponent>();
        RenderCore::Light* light = component->light.get();
        if (light == nullptr) {
            continue;
        }
        if (!isVolumeLight(*component)) {
            // A directional light shines everywhere: its entity's box never hides it.
            DirectionalLightCommand& command = writer.next<DirectionalLightCommand>();
            command.light = light;
            command.cascades.assign(shadowMapper->cascades.begin(), shadowMapper->cascades.end());
            command.projection = projection;
            continue;
        }
        if (isCulled(camera, entity)) {
            // Keeps last frame's position and direction.
            continue;
        }
        const TransformComponent* transform = entity->component<TransformComponent>();
        const glm::mat4& model = transform->globalMatrix;
        // Column 3 of the matrix is the translation, so an entity at (2, 3, 4) gives (2, 3, 4, 1).
        // This writes into the component's own light object, not into a copy.
        light->position = glm::vec4(glm::vec3(model[3]), 1.0f);
        if (component->type == std::type_index(typeid(RenderCore::SpotLight))) {
            // A spot light shines along its local negative Z axis: unrotated that is (0, 0, -1),
            // and after a quarter turn of +90 degrees about Y it is (-1, 0, 0).
            light->direction = glm::vec4(transform->worldRotation * glm::vec3(0.0f, 0.0f, -1.0f), 1.0f);
        }
        const float range = pointLightOf(*component).getRange(rangeThreshold);
        // The range multiplies the entity's own scale: a range of 10 on an entity scaled by 2
        // enlarges the volume 20 times.
        writer.add(PointLightCommand{light, glm::scale(model, glm::vec3(range))});
    }

    // Undone for the passes that follow. OpenGL's depth clear obeys the write mask, so leaving it
    // off would make the next frame's depth clears ineffective.
    writer.add(StateCommand{StateCommand::depthWrite, true});
    writer.add(StateCommand{StateCommand::blending, false});
    lightReserve = std::max(lightReserve, writer.size());
}

std::vector<RenderCommand> RenderSystem::renderDebugDraw()
{
    EntityManager& entities = Runtime::getEntityManager();
    std::vector<RenderCommand> list;
    list.emplace_back(BlitDepthCommand{engine->gBuffer.get(), nullptr});
    for (Entity* entity : entities.getEntities<DebugDrawSignature>()->entities) {
        PhysicsDebugComponent* lines = entity->component<PhysicsDebugComponent>();
        // The identity matrix means that the debug mesh is already in world coordinates.
        list.emplace_back(DrawWireframeCommand{&lines->mesh, glm::mat4(1.0f), lines->color});
    }
    // From here on the shadow volumes are drawn over everything, even where scene geometry lies in
    // front of them.
    list.emplace_back(StateCommand{StateCommand::depthTest, false});
    if (sun != nullptr) {
        const RenderCore::Light* sunLight = sun->component<LightComponent>()->light.get();
        for (Entity* entity : entities.getEntities<CameraSignature>()->entities) {
            const CameraComponent& other = cameraOf(*entity);
            if (other.active) {
                continue;
            }
            // renderDebug draws the current fit, so each camera needs its own update directly
            // before it. This overwrites the fit made for the main camera.
            shadowMapper->update(&other, sunLight);
            std::vector<RenderCommand> volumes = shadowMapper->renderDebug();
            list.insert(list.end(), std::make_move_iterator(volumes.begin()), std::make_move_iterator(volumes.end()));
        }
        // These fits are only looked at: a next frame without a sun must not cast into them.
        shadowMapper->discardFit();
    }
    list.emplace_back(StateCommand{StateCommand::depthTest, true});
    return list;
}

} // namespace ZORVA::Engine
