#pragma once
// The contacts of the rigid body of the same entity during the last physics step, refilled every
// frame by the PhysicsSystem (its CollisionSignature). Nothing in the engine adds one: an
// application adds it beside RigidBodyComponent and TransformComponent to receive contacts.
// The three lists are index-aligned, one entry per penetrating contact point.

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace ZORVA::Engine {

class CollisionComponent {
public:
    std::vector<glm::vec3> contactPoints;          // world-space position on this entity's body
    std::vector<glm::vec3> contactNormals;         // from this entity's body towards the other body
    std::vector<std::uint64_t> collidingEntities;  // the EntityID of the other body's entity
};

} // namespace ZORVA::Engine
