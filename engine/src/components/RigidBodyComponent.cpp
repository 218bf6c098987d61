/*
 * Builds Bullet rigid bodies for boxes and spheres, and takes a body out of its world when its
 * component is destroyed. The two public factories differ only in the collision shape they make; a
 * shared helper then sets up motion state, shape, inertia and body in that order, because each
 * later step uses the earlier ones.
 */
#include "components/RigidBodyComponent.hpp"

namespace ZORVA::Engine {

namespace {
    std::shared_ptr<RigidBodyComponent> createBody(std::unique_ptr<btCollisionShape> shape, float mass,
                                                   const glm::vec3& position, bool kinematic)
    {
        auto component = std::make_shared<RigidBodyComponent>();

        const btTransform start(btQuaternion(0.0, 0.0, 0.0, 1.0), btVector3(position.x, position.y, position.z));
        component->motionState = std::make_unique<btDefaultMotionState>(start);
        component->shape = std::move(shape);

        btVector3 localInertia(0.0, 0.0, 0.0);
        // A mass of 0 leaves the inertia at zero, which Bullet treats as a body that forces cannot
        // move.
        component->shape->calculateLocalInertia(mass, localInertia);

        // The body keeps the raw motion state and shape pointers passed here, so the component has
        // to hold both for as long as the body is in use.
        const btRigidBody::btRigidBodyConstructionInfo info(mass, component->motionState.get(),
                                                            component->shape.get(), localInertia);
        component->body = std::make_unique<btRigidBody>(info);
        // Leads from a Bullet query result back to the component; it is a plain pointer and does
        // not keep the component alive.
        component->body->setUserPointer(component.get());

        if (kinematic) {
            component->body->setCollisionFlags(component->body->getCollisionFlags() |
                                               btCollisionObject::CF_KINEMATIC_OBJECT);
            // A sleeping kinematic body would no longer have its motion state polled, so moves
            // made by the program would go unnoticed.
            component->body->setActivationState(DISABLE_DEACTIVATION);
        }
        return component;
    }
} // namespace

RigidBodyComponent::~RigidBodyComponent()
{
    // Bullet keeps plain pointers to the bodies of its world: never leave freed memory there.
    if (world != nullptr && body) {
        world->removeRigidBody(body.get());
        world = nullptr;
    }
}

std::shared_ptr<RigidBodyComponent> createBox(float sizeX, float sizeY, float sizeZ, float mass,
                                              const glm::vec3& position, bool kinematic)
{
    // Bullet measures a box from its centre: sizes 2, 4, 6 become half extents 1, 2, 3.
    const btVector3 halfExtents(sizeX * 0.5f, sizeY * 0.5f, sizeZ * 0.5f);
    return createBody(std::make_unique<btBoxShape>(halfExtents), mass, position, kinematic);
}

std::shared_ptr<RigidBodyComponent> createSphere(float radius, float mass, const glm::vec3& position, bool kinematic)
{
    return createBody(std::make_unique<btSphereShape>(radius), mass, position, kinematic);
}

} // namespace ZORVA::Engine
