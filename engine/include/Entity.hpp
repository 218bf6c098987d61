#pragma once
// An entity: an identifier and at most one component of each type, held by shared pointer.
// Entities are made with std::make_shared<Entity>() and registered with EntityManager::addEntity;
// every component change of a registered entity reaches the signatures at once.

#include "EntityID.hpp"

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace ZORVA::Engine {

class Entity {
public:
    // Takes the next identifier of the process-wide counter.
    Entity();

    // Creates the component from constructor arguments, replacing one of the same type.
    template <typename T, typename... Args,
              typename = std::enable_if_t<!(sizeof...(Args) == 1 &&
                                            (std::is_same_v<std::decay_t<Args>, std::shared_ptr<T>> && ...))>>
    void add(Args&&... args)
    {
        components[std::type_index(typeid(T))] = std::make_shared<T>(std::forward<Args>(args)...);
        notifyEntityModified();
    }

    // Stores the given component, shared with the caller, replacing one of the same type.
    template <typename T>
    void add(std::shared_ptr<T> component)
    {
        components[std::type_index(typeid(T))] = std::move(component);
        notifyEntityModified();
    }

    template <typename T>
    T* component() const
    {
        T* found = findComponent<T>();
        if (found == nullptr) {
            throw std::invalid_argument("Entity does not contain the requested component.");
        }
        return found;
    }

    template <typename T>
    T* findComponent() const
    {
        const auto found = components.find(std::type_index(typeid(T)));
        return found == components.end() ? nullptr : static_cast<T*>(found->second.get());
    }

    template <typename T>
    bool hasComponent() const
    {
        return components.count(std::type_index(typeid(T))) != 0;
    }

    // Re-evaluates this entity in every signature when it is registered.
    void notifyEntityModified();

    const EntityID id;
    std::unordered_map<std::type_index, std::shared_ptr<void>> components;
};

} // namespace ZORVA::Engine
