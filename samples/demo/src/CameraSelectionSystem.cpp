/*
 * Runs a table of cameras one after another in key order and lets a free debug camera take over
 * the view. The constructor starts with the first entry, and process() moves on once the current
 * flight has ended. Three event subscriptions toggle the debug camera, restart the animations or
 * pause them. These paths share the current entry, kept as a key and entity ids, and the flags for
 * debug view and pause.
 */
#include "CameraSelectionSystem.hpp"

#include "Actions.hpp"
#include "CameraSelectionInputMapper.hpp"

#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Runtime.hpp"
#include "components/AnimationComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/InputComponent.hpp"
#include "components/TransformComponent.hpp"
#include "systems/AnimationSystem.hpp"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <utility>

using namespace ZORVA::Engine;

namespace {
    // A field resolves to the component of the registered entity it names, else to nothing.
    template <typename T>
    T* resolve(const std::optional<EntityID>& id)
    {
        if (!id) {
            return nullptr;
        }
        Entity* entity = Runtime::getEntityManager().getEntity(*id);
        return entity == nullptr ? nullptr : entity->findComponent<T>();
    }

    // The entity is only built here; the constructor registers it and keeps the pointer for
    // onToggleDebugCamera().
    std::shared_ptr<Entity> makeDebugCamera()
    {
        auto camera = std::make_shared<Entity>();
        camera->add<TransformComponent>();
        auto* transform = camera->component<TransformComponent>();
        transform->position = glm::vec3(10.0f, 10.0f, 50.0f);
        // Pitch 0, yaw 30 degrees, roll 5 degrees.
        transform->rotation = glm::quat(glm::vec3(0.0f, glm::radians(30.0f), glm::radians(5.0f)));
        // 60 degrees horizontally, as the single-precision pi / 3.
        camera->add<CameraComponent>(static_cast<double>(glm::radians(60.0f)), 0.1, 10000.0, 1024, 768);
        camera->add<InputComponent>();
        auto& states = camera->component<InputComponent>()->actionStates;
        for (const std::type_index action :
             {std::type_index(typeid(Actions::MoveForward)), std::type_index(typeid(Actions::MoveBackward)),
              std::type_index(typeid(Actions::MoveLeft)), std::type_index(typeid(Actions::MoveRight)),
              std::type_index(typeid(Actions::Sprint)), std::type_index(typeid(Actions::MouseMotion)),
              std::type_index(typeid(Actions::MouseGrab))}) {
            states.emplace(action, ActionState{});
        }
        return camera;
    }
} // namespace

CameraSelectionSystem::CameraSelectionSystem(CameraTable table)
    : cameras(std::move(table))
{
    EntityManager& entities = Runtime::getEntityManager();
    // Restart and pause walk every animation, with or without the AnimationSystem.
    entities.addSignature<TransformAnimationSignature>();

    // The start-up set every animation to loop: the flights play once, all keep playing.
    for (const auto& [number, entry] : cameras) {
        if (auto* flight = resolve<TransformAnimationComponent>(entry.animated)) {
            for (TransformAnimation& animation : flight->animations) {
                animation.playMode = 0;
            }
        }
    }
    if (!cameras.empty()) {
        // makeCurrent() must come first, since setCurrentCameraActive() acts on the ids it stores.
        makeCurrent(cameras.begin());
        setCurrentCameraActive(true);
    }

    EventManager& events = Runtime::getEventManager();
    // The handlers capture this, so the object has to stay alive at the same address for as long
    // as these events can reach them.
    events.event<CameraEvents::ToggleDebugCamera>().subscribe([this]() { onToggleDebugCamera(); });
    events.event<CameraEvents::RestartDemo>().subscribe([this]() { onRestartDemo(); });
    events.event<CameraEvents::PauseDemo>().subscribe([this]() { onPauseDemo(); });

    debugCamera = makeDebugCamera();
    entities.addEntity(debugCamera);
}

void CameraSelectionSystem::process(std::int64_t frameTime)
{
    (void)frameTime;
    if (cameras.empty() || !flightFinished()) {
        return;
    }
    setCurrentCameraActive(false);
    // Keys may have gaps: upper_bound takes the first one above the current, so with 1, 2 and 5
    // the step after 2 goes to 5.
    const auto next = cameras.upper_bound(currentKey);
    if (next == cameras.end()) {
        return;
    }
    makeCurrent(next);
    // The sequence goes on behind the debug camera; the new camera stays inactive until
    // onToggleDebugCamera() switches back.
    if (!debugCameraActive) {
        setCurrentCameraActive(true);
    }
}

void CameraSelectionSystem::onToggleDebugCamera()
{
    debugCameraActive = !debugCameraActive;
    if (!cameras.empty()) {
        setCurrentCameraActive(!debugCameraActive);
    }
    debugCamera->component<CameraComponent>()->active = debugCameraActive;
}

void CameraSelectionSystem::onRestartDemo()
{
    forEveryAnimation([](TransformAnimation& animation) {
        animation.translation.currentKey = 0;
        animation.rotation.currentKey = 0;
        animation.scale.currentKey = 0;
        animation.time = 0.0f;
        animation.playing = true;
    });
    if (!cameras.empty()) {
        makeCurrent(cameras.begin());
    }
}

void CameraSelectionSystem::onPauseDemo()
{
    paused = !paused;
    // All get the same value instead of each being flipped, so a mix of playing and stopped
    // animations ends up alike.
    forEveryAnimation([playing = !paused](TransformAnimation& animation) { animation.playing = playing; });
}

// Stores ids, not component pointers: each use resolves them afresh, and an entity no longer
// registered resolves to nothing.
void CameraSelectionSystem::makeCurrent(CameraTable::const_iterator entry)
{
    currentKey = entry->first;
    currentCamera = entry->second.camera;
    currentAnimated = entry->second.animated;
}

void CameraSelectionSystem::setCurrentCameraActive(bool active) const
{
    if (auto* camera = resolve<CameraComponent>(currentCamera)) {
        camera->active = active;
    }
}

// True once every animation has reached its duration: with durations 4 and 10, the longer one
// decides. A missing flight, or one without animations, also counts as finished, so process()
// moves past such a camera on its next call.
bool CameraSelectionSystem::flightFinished() const
{
    const auto* flight = resolve<TransformAnimationComponent>(currentAnimated);
    if (flight == nullptr) {
        return true;
    }
    for (const TransformAnimation& animation : flight->animations) {
        // A time or duration that is not a number never ends.
        if (!(animation.time >= animation.duration)) {
            return false;
        }
    }
    return true;
}

// Visits all entities with transform animations, not only the cameras' flights, through the
// signature the constructor registers.
template <typename Change>
void CameraSelectionSystem::forEveryAnimation(Change change)
{
    for (Entity* entity : Runtime::getEntityManager().getEntities<TransformAnimationSignature>()->entities) {
        for (TransformAnimation& animation : entity->component<TransformAnimationComponent>()->animations) {
            change(animation);
        }
    }
}
