#pragma once
// A signature: the standing query of a system (the component types an entity must carry) and
// the list of registered entities that carry them, in the order they were added. The
// EntityManager keeps every list current; systems only read SignatureBase::entities.

#include "Entity.hpp"

#include <typeindex>
#include <unordered_set>
#include <vector>

namespace ZORVA::Engine {

struct SignatureBase {
    virtual ~SignatureBase() = default;

    virtual bool matches(Entity* entity) = 0;
    // Appends without looking for the entity first.
    virtual void insert(Entity* entity);
    // Removes the first occurrence, keeping the order of the others.
    virtual void erase(Entity* entity);
    // Drops the entity when it no longer matches, appends it when it newly matches.
    virtual void refresh(Entity* entity);
    virtual std::type_index getType() = 0;

    // Empties the list (the shut-down's EntityManager::clearEntities).
    void clear();

    std::vector<Entity*> entities;

private:
    // The same entities as the list, so refresh answers "is it listed?" without a scan.
    std::unordered_multiset<Entity*> listed;
};

template <typename... Components>
struct Signature : SignatureBase {
    bool matches(Entity* entity) override
    {
        return (entity->hasComponent<Components>() && ...);
    }

    std::type_index getType() override
    {
        return std::type_index(typeid(Signature<Components...>*));
    }
};

} // namespace ZORVA::Engine
