#pragma once
// Once per frame, after everything that moves entities and before particles and rendering:
// local and global matrices along the parent chains, world position, rotation and scale,
// world-space bounding boxes and camera frusta. Removing an entity removes its children.

#include "Entity.hpp"
#include "EntityID.hpp"
#include "System.hpp"
#include "components/TransformComponent.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace ZORVA::Engine {

class TransformSystem : public System {
public:
    TransformSystem();

    void process(std::int64_t frameTime) override;

    static void computeLocalMatrix(TransformComponent& transform);
    // The matrix the entity passes on to its children (identity for null).
    glm::mat4 computeGlobalMatrix(Entity* entity);
    void onEntityRemoved(EntityID id);

private:
    // A parent chain that leads back to itself: warned about once per entity, which is then
    // treated as a root.
    void reportCycle(EntityID id);

    std::vector<Entity*> walk;               // entities whose parent chain is being walked
    std::unordered_set<EntityID> removing;   // entities whose children are being removed
    std::unordered_set<EntityID> reportedCycles;
};

} // namespace ZORVA::Engine
