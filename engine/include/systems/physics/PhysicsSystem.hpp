#pragma once
// The rigid-body simulation: owns one single-threaded Bullet world and advances it once per frame
// in fixed 1/60 s substeps (at most four), then exchanges poses with the entities'
// TransformComponents (static and kinematic bodies follow their transform, dynamic bodies drive
// it) and refills their CollisionComponents. Bodies enter the world only through
// RuntimeEvents::EntityAdded of an entity carrying a RigidBodyComponent and leave it on
// RuntimeEvents::EntityRemoved. It owns the BulletDebugDrawer, whose line entities it rebuilds
// after each substep while debug drawing is on (toggleDebug; the demo's F8).
// Registered by the application through SystemManager::registerSystem.

#include "EntityID.hpp"
#include "Signature.hpp"
#include "System.hpp"
#include "components/CollisionComponent.hpp"
#include "components/RigidBodyComponent.hpp"
#include "components/TransformComponent.hpp"
#include "systems/physics/Bullet.hpp"
#include "systems/physics/PhysicsTickListener.hpp"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace ZORVA::Engine {

class BulletDebugDrawer;
class Entity;

// The bodies whose poses are exchanged with their transforms.
struct RigidBodySignature : Signature<RigidBodyComponent, TransformComponent> {};
// The entities whose contact lists are emptied every frame.
struct CollisionSignature : Signature<RigidBodyComponent, CollisionComponent, TransformComponent> {};

class PhysicsSystem : public System {
public:
    PhysicsSystem();
    // Tells the tick listeners, takes every body out of the world, then deletes the world.
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    void process(std::int64_t frameTime) override;

    // Switches debug drawing: on registers the debug entities, off unregisters them.
    void toggleDebug();

    // Adds a listener, one per type, told of substeps in registration order. A second listener
    // of a type already present is refused with std::invalid_argument.
    template <typename T>
    void addTickListener(std::shared_ptr<T> listener)
    {
        static_assert(std::is_base_of_v<PhysicsTickListener, T>, "A tick listener derives from PhysicsTickListener.");
        if (!listener) {
            throw std::invalid_argument("PhysicsSystem::addTickListener needs a listener, not a null pointer.");
        }
        const std::type_index type(typeid(T));
        if (tickListeners.count(type) != 0) {
            throw std::invalid_argument("PhysicsSystem already has a tick listener of this type.");
        }
        tickListeners.emplace(type, std::move(listener));
        tickListenerOrder.push_back(type);
    }

    // Bullet's internal tick callback (after each substep); the world's user info is the system.
    static void tickCallback(btDynamicsWorld* world, btScalar timeStep);

    void internalTick(std::int64_t microseconds);
    void gatherCollisions();
    void onEntityAdded(EntityID id);
    void onEntityRemoved(EntityID id);

    // Owned only to be deleted after the world, whose pair cache points to it.
    std::unique_ptr<btGhostPairCallback> ghostPairCallback;
    // Declared in this order so that, once the bodies are out, the world goes last.
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    double fixedTimeStep = 1.0 / 60.0;                          // 0.016666666666666666 s
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<BulletDebugDrawer> debugDrawer;
    std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::vector<Entity*> bodies;                                // registered entities whose body is in the world
    bool debugDrawing = false;
    std::unordered_map<std::type_index, std::shared_ptr<PhysicsTickListener>> tickListeners;
    std::vector<std::type_index> tickListenerOrder;

private:
    // What the event subscriptions call through; the destructor empties it, since channels
    // cannot be unsubscribed and may outlive the system.
    std::shared_ptr<PhysicsSystem*> eventTarget;
};

} // namespace ZORVA::Engine
