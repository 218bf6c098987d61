#pragma once
// One Bullet rigid body of an entity with its motion state and collision shape, all owned here.
// Applications make it with createBox or createSphere and add it beside a TransformComponent
// before registering the entity; the PhysicsSystem puts the body into its world on
// RuntimeEvents::EntityAdded and takes it out on RuntimeEvents::EntityRemoved.
//
// The body's user pointer is this component (the PhysicsSystem finds components from the
// world's objects through it); its user index is set to the entity's id on registration.

#include "systems/physics/Bullet.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace ZORVA::Engine {

class RigidBodyComponent {
public:
    RigidBodyComponent() = default;
    // Takes the body out of the world it is still in (the component was replaced on its entity,
    // or its last holder let go) before deleting shape, motion state and body, in that order.
    ~RigidBodyComponent();
    RigidBodyComponent(const RigidBodyComponent&) = delete;
    RigidBodyComponent& operator=(const RigidBodyComponent&) = delete;

    // Declared in this order so that the shape goes first and the body last.
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btMotionState> motionState;     // a btDefaultMotionState
    std::unique_ptr<btCollisionShape> shape;        // a btBoxShape or btSphereShape
    std::int32_t collisionGroup = -1;               // all bits; used when the body enters a world
    std::int32_t collisionMask = -1;                // all bits

    // The world the body is in, null when it is in none; kept by the PhysicsSystem.
    btDynamicsWorld* world = nullptr;
};

// Sizes are full edge lengths. Mass 0 gives a static body; kinematic bodies follow their
// TransformComponent and never sleep.
std::shared_ptr<RigidBodyComponent> createBox(float sizeX, float sizeY, float sizeZ, float mass,
                                              const glm::vec3& position, bool kinematic);
std::shared_ptr<RigidBodyComponent> createSphere(float radius, float mass, const glm::vec3& position, bool kinematic);

} // namespace ZORVA::Engine
