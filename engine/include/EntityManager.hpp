#pragma once
// The one registry of the entities that take part in the frame (Runtime::getEntityManager).
// It owns the registered entities and every signature, keeps each signature's list current on
// registration, removal and component change, and announces these as RuntimeEvents.

#include "Entity.hpp"
#include "EntityID.hpp"
#include "Signature.hpp"

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ZORVA::Engine {

class EntityManager {
public:
    // Registers the entity in every matching signature, then emits RuntimeEvents::EntityAdded.
    // An entity that is already registered is refused with std::invalid_argument.
    void addEntity(std::shared_ptr<Entity> entity);
    void addEntities(std::vector<std::shared_ptr<Entity>> entities);

    // Emits RuntimeEvents::EntityRemoved while the entity is still registered, then drops it.
    // Unknown identifiers are ignored; so is a nested removal of an entity whose removal is
    // already under way (the outer removal completes it).
    void removeEntity(EntityID id);
    void removeEntities(const std::vector<EntityID>& ids);

    // Refreshes the entity in every signature, then emits RuntimeEvents::EntityModified.
    void updateEntity(EntityID id);

    Entity* getEntity(EntityID id) const;

    // Unregisters everything without events; signatures stay registered with empty lists.
    void clearEntities();

    template <typename T>
    void addSignature()
    {
        auto signature = std::make_unique<T>();
        for (const auto& entity : entities) {
            signature->refresh(entity.get());
        }
        signatures.try_emplace(std::type_index(typeid(T)), std::move(signature));
    }

    template <typename T>
    T* getEntities() const
    {
        const auto found = signatures.find(std::type_index(typeid(T)));
        if (found == signatures.end()) {
            throw std::invalid_argument("Signature not registered.");
        }
        return static_cast<T*>(found->second.get());
    }

    std::vector<std::shared_ptr<Entity>> entities;
    std::unordered_map<EntityID, Entity*> entityMap;
    std::unordered_map<std::type_index, std::unique_ptr<SignatureBase>> signatures;

private:
    // Identifiers whose EntityRemoved announcement is running.
    std::unordered_set<EntityID> removing;
};

} // namespace ZORVA::Engine
