/*
 * Keeps the registry of entities: a vector that shares ownership, a map from id to plain pointer
 * for lookup, and signatures that list the entities matching them. EntityAdded and EntityModified
 * go out once the signature lists are up to date, while EntityRemoved goes out first, so that
 * subscribers can still look the entity up. The set of ids in removal stops a removal that is
 * started again from within its own event.
 */
#include "EntityManager.hpp"

#include "Events.hpp"
#include "Runtime.hpp"

#include <algorithm>
#include <string>

namespace ZORVA::Engine {

void EntityManager::addEntity(std::shared_ptr<Entity> entity)
{
    if (!entity) {
        throw std::invalid_argument("EntityManager::addEntity needs an entity, not a null pointer.");
    }
    const EntityID id = entity->id;
    // A second registration would list the entity twice in every signature and announce it again.
    if (entityMap.count(id) != 0) {
        throw std::invalid_argument("Entity " + std::to_string(id) + " is already registered.");
    }
    // Taken before the move, which leaves the parameter null; the map and the signatures hold this
    // plain pointer.
    Entity* raw = entity.get();
    entities.push_back(std::move(entity));
    entityMap.emplace(id, raw);
    for (auto& [type, signature] : signatures) {
        if (signature->matches(raw)) {
            signature->insert(raw);
        }
    }
    Runtime::getEventManager().event<RuntimeEvents::EntityAdded>().emit(id);
}

void EntityManager::addEntities(std::vector<std::shared_ptr<Entity>> newEntities)
{
    // A null or duplicate entity throws midway; those before it stay registered and announced.
    for (const auto& entity : newEntities) {
        addEntity(entity);
    }
}

void EntityManager::removeEntity(EntityID id)
{
    // A subscriber that removes the same entity again would otherwise recurse without end.
    if (entityMap.count(id) == 0 || removing.count(id) != 0) {
        return;
    }

    removing.insert(id);
    try {
        Runtime::getEventManager().event<RuntimeEvents::EntityRemoved>().emit(id);
    } catch (...) {
        // The entity stays registered, and a mark left behind would make later removals do
        // nothing.
        removing.erase(id);
        throw;
    }
    removing.erase(id);

    // A subscriber may have changed the registry (even cleared it): look the entity up again.
    const auto found = entityMap.find(id);
    if (found == entityMap.end()) {
        return;
    }
    Entity* raw = found->second;
    for (auto& [type, signature] : signatures) {
        if (signature->matches(raw)) {
            signature->erase(raw);
        }
    }
    entityMap.erase(found);

    // Released last: the registry may hold the entity's only owner.
    const auto owner = std::find_if(entities.begin(), entities.end(),
                                    [raw](const std::shared_ptr<Entity>& entity) { return entity.get() == raw; });
    if (owner != entities.end()) {
        // Destroyed at the end of this block, after the empty slot has left the vector.
        std::shared_ptr<Entity> released = std::move(*owner);
        entities.erase(owner);
    }
}

void EntityManager::removeEntities(const std::vector<EntityID>& ids)
{
    for (const EntityID id : ids) {
        removeEntity(id);
    }
}

void EntityManager::updateEntity(EntityID id)
{
    const auto found = entityMap.find(id);
    if (found == entityMap.end()) {
        return;
    }
    Entity* raw = found->second;
    for (auto& [type, signature] : signatures) {
        signature->refresh(raw);
    }
    Runtime::getEventManager().event<RuntimeEvents::EntityModified>().emit(id);
}

Entity* EntityManager::getEntity(EntityID id) const
{
    const auto found = entityMap.find(id);
    return found == entityMap.end() ? nullptr : found->second;
}

void EntityManager::clearEntities()
{
    // Moved out first, so an entity's destruction never sees a half-emptied registry.
    std::vector<std::shared_ptr<Entity>> released;
    released.swap(entities);
    entityMap.clear();
    for (auto& [type, signature] : signatures) {
        signature->clear();
    }
    removing.clear();
    released.clear();
}

} // namespace ZORVA::Engine
