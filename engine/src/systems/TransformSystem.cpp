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

namespace {
    // Translation, rotation and scale of an affine matrix, by Gram-Schmidt on its columns. Unlike
    // glm::decompose it has no absolute determinant threshold, so chains of small scales (a file
    // in centimetres) still decompose; only a singular or non-finite matrix is refused.
    bool decomposeAffine(const glm::mat4& matrix, glm::vec3& scale, glm::quat& rotation, glm::vec3& translation)
    {
        const double w = matrix[3][3];
        if (w == 0.0 || !std::isfinite(w)) {
            return false;
        }
        glm::dvec3 column[3];
        for (int i = 0; i < 3; ++i) {
            column[i] = glm::dvec3(matrix[i]) / w;
        }
        glm::dvec3 size;
        size.x = glm::length(column[0]);
        if (!(size.x > 0.0) || !std::isfinite(size.x)) {
            return false;
        }
        column[0] /= size.x;
        column[1] -= glm::dot(column[0], column[1]) * column[0];
        size.y = glm::length(column[1]);
        column[2] -= glm::dot(column[0], column[2]) * column[0];
        // Relative tests: a column that lost (almost) all of its length is dependent on the others.
        const double originalY = glm::length(glm::dvec3(matrix[1]) / w);
        if (!(size.y > originalY * 1e-7) || !std::isfinite(size.y)) {
            return false;
        }
        column[1] /= size.y;
        column[2] -= glm::dot(column[1], column[2]) * column[1];
        size.z = glm::length(column[2]);
        const double originalZ = glm::length(glm::dvec3(matrix[2]) / w);
        if (!(size.z > originalZ * 1e-7) || !std::isfinite(size.z)) {
            return false;
        }
        column[2] /= size.z;
        if (glm::dot(column[0], glm::cross(column[1], column[2])) < 0.0) {
            size = -size;
            for (auto& axis : column) {
                axis = -axis;
            }
        }
        const glm::dmat3 orthonormal(column[0], column[1], column[2]);
        scale = glm::vec3(size);
        rotation = glm::quat(glm::quat_cast(orthonormal));
        translation = glm::vec3(glm::dvec3(matrix[3]) / w);
        return true;
    }
} // namespace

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
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        transform->rotation = length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        // The normalised rotation enters the matrices next frame; this frame's planes use the stored one.
        entity->component<CameraComponent>()->frustum.updatePlanes(transform->globalMatrix);
    }
}

void TransformSystem::computeLocalMatrix(TransformComponent& transform)
{
    transform.localMatrix = glm::translate(glm::mat4(1.0f), transform.position) * glm::mat4_cast(transform.rotation) *
                            glm::scale(glm::mat4(1.0f), transform.scale);
    transform.globalMatrix = transform.localMatrix;
    transform.worldPosition = transform.position;
    transform.worldRotation = transform.rotation;
    transform.worldScale = transform.scale;
}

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
        if (removing.count(entity->id) != 0) {
            reportCycle(entity->id);
            continue;
        }
        children.push_back(entity->id);
    }
    try {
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
