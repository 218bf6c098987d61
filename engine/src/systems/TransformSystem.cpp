/*
 * Brings positions, rotations and scales up to date as matrices once per frame. process first
 * treats each entity as a root, then walks the parent chains to correct the parented ones, and
 * only then moves boxes and frustum planes, which need the final global matrices. Chains that loop
 * are cut and reported once per entity. Removing an entity also removes its children.
 */
#include "systems/TransformSystem.hpp"

#include "EntityManager.hpp"
#include "Events.hpp"
#include "Logger.hpp"
#include "Runtime.hpp"
#include "Signatures.hpp"
#include "components/AABBComponent.hpp"
#include "components/CameraComponent.hpp"
#include "components/ParentComponent.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace ZORVA::Engine {

TransformSystem::TransformSystem()
{
    EntityManager& entities = Runtime::getEntityManager();
    entities.addSignature<TransformSignature>();
    entities.addSignature<ParentSignature>();
    entities.addSignature<AABBSignature>();
    entities.addSignature<CameraSignature>();
    Runtime::getEventManager().event<RuntimeEvents::EntityRemoved>().subscribe([this](EntityID id) { onEntityRemoved(id); });
}

void TransformSystem::process(std::int64_t)
{
    EntityManager& entities = Runtime::getEntityManager();
    for (Entity* entity : entities.getEntities<TransformSignature>()->entities) {
        computeLocalMatrix(*entity->component<TransformComponent>());
    }
    const auto& parented = entities.getEntities<ParentSignature>()->entities;
    // Reset in a loop of its own: resolving one entity also resolves its ancestors, and clearing
    // flags during that loop would throw their results away.
    for (Entity* entity : parented) {
        entity->component<ParentComponent>()->computed = false;
    }
    for (Entity* entity : parented) {
        computeGlobalMatrix(entity);
    }
    for (Entity* entity : entities.getEntities<AABBSignature>()->entities) {
        entity->component<AABBComponent>()->aabb.transform(entity->component<TransformComponent>()->globalMatrix);
    }
    for (Entity* entity : entities.getEntities<CameraSignature>()->entities) {
        TransformComponent* transform = entity->component<TransformComponent>();
        const glm::quat q = transform->rotation;
        // Normalises by hand to catch length 0, where dividing would give NaN; the identity,
        // written w first, takes its place.
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        transform->rotation = length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        // The normalised rotation enters the matrices next frame; this frame's planes use the stored one.
        entity->component<CameraComponent>()->frustum.updatePlanes(transform->globalMatrix);
    }
}

void TransformSystem::computeLocalMatrix(TransformComponent& transform)
{
    // Scale applies first, then rotation, then translation: with scale 2 and position (5, 0, 0)
    // the unrotated point (1, 0, 0) goes to (7, 0, 0). The world values assume a root;
    // computeGlobalMatrix overwrites them for parented entities.
    transform.localMatrix = glm::translate(glm::mat4(1.0f), transform.position) * glm::mat4_cast(transform.rotation) *
                            glm::scale(glm::mat4(1.0f), transform.scale);
    transform.globalMatrix = transform.localMatrix;
    transform.worldPosition = transform.position;
    transform.worldRotation = transform.rotation;
    transform.worldScale = transform.scale;
}

// Returns the entity's global matrix, resolving its ancestors first. For unrotated, unscaled
// entities at local x of 1, 2 and 3, each the child of the one before, the last ends at x = 6. A
// null entity gives the identity, and an entity without a transform passes its parent's matrix on.
glm::mat4 TransformSystem::computeGlobalMatrix(Entity* entity)
{
    if (entity == nullptr) {
        return glm::mat4(1.0f);
    }
    ParentComponent* parent = entity->findComponent<ParentComponent>();
    TransformComponent* transform = entity->findComponent<TransformComponent>();
    if (parent == nullptr) {
        return transform != nullptr ? transform->localMatrix : glm::mat4(1.0f);
    }

    glm::mat4 m(1.0f);
    // Already resolved in this frame, so the stored parent matrix saves another walk up the chain.
    if (parent->computed) {
        m = parent->parentMatrix;
    } else if (std::find(walk.begin(), walk.end(), entity) != walk.end()) {
        // Reached again while walking up from itself: the chain is a cycle. Passing on the
        // identity makes the child that closed the loop a root.
        reportCycle(walk.back()->id);
        return glm::mat4(1.0f);
    } else {
        walk.push_back(entity);
        m = computeGlobalMatrix(Runtime::getEntityManager().getEntity(parent->parent));
        walk.pop_back();
        parent->parentMatrix = m;
    }

    if (transform != nullptr) {
        transform->parentMatrix = m;
        m = m * transform->localMatrix;
        transform->globalMatrix = m;
        glm::vec3 scale;
        glm::quat rotation;
        glm::vec3 translation;
        // If the matrix cannot be decomposed, the world values stay as computeLocalMatrix set
        // them.
        if (decomposeAffine(transform->globalMatrix, scale, rotation, translation)) {
            transform->worldScale = scale;
            transform->worldRotation = rotation;
            transform->worldPosition = translation;
        }
    }
    parent->computed = true;
    return m;
}

void TransformSystem::onEntityRemoved(EntityID id)
{
    EntityManager& entities = Runtime::getEntityManager();
    removing.insert(id);
    std::vector<EntityID> children;
    for (Entity* entity : entities.getEntities<ParentSignature>()->entities) {
        if (entity->component<ParentComponent>()->parent != id) {
            continue;
        }
        // Its removal is already under way further up, as in a loop of parents or an entity that
        // is its own parent; asking again would never end.
        if (removing.count(entity->id) != 0) {
            reportCycle(entity->id);
            continue;
        }
        children.push_back(entity->id);
    }
    try {
        // Called after the loop, because removing entities changes the set being iterated.
        entities.removeEntities(children);
    } catch (...) {
        removing.erase(id);
        throw;
    }
    removing.erase(id);
}

void TransformSystem::reportCycle(EntityID id)
{
    if (reportedCycles.insert(id).second) {
        ZORVA_LOG_WARN("logger", "The parent chain of entity {} leads back to itself; treating it as a root.", id);
    }
}

} // namespace ZORVA::Engine
