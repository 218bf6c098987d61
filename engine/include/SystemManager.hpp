#pragma once
// Owns one instance per system type (Runtime::getSystemManager), runs them every frame in
// registration order, times each one and hands a registered system out by type.

#include "System.hpp"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace ZORVA::Engine {

// "class " and the class name with all its namespaces, e.g. "class ZORVA::Engine::RenderSystem".
std::string systemDisplayName(const std::type_info& type);

class SystemManager {
public:
    // Creates a T from the arguments. A type that is already registered is refused with
    // std::invalid_argument before anything is constructed, so no system runs twice.
    template <typename T, typename... Args>
    void registerSystem(Args&&... args)
    {
        const std::type_index type(typeid(T));
        if (systems.count(type) != 0) {
            throw std::invalid_argument("SystemManager already contains the system " + systemDisplayName(typeid(T)) + ".");
        }
        std::shared_ptr<System> system = std::make_shared<T>(std::forward<Args>(args)...);
        systems.emplace(type, std::move(system));
        systemOrder.push_back(type);
        systemNames.emplace(type, systemDisplayName(typeid(T)));
    }

    template <typename T>
    T* getSystem() const
    {
        const auto found = systems.find(std::type_index(typeid(T)));
        if (found == systems.end()) {
            throw std::invalid_argument("SystemManager does not contain the requested system.");
        }
        return static_cast<T*>(found->second.get());
    }

    // Runs every system once with the frame time (microseconds) and stores its duration in
    // whole milliseconds. Systems registered meanwhile first run in the next frame.
    void updateSystems(std::int64_t frameTime);

    // The last measured times in milliseconds, keyed by the systems' display names.
    std::unordered_map<std::string, float> getSystemTimes() const;

    // Releases the systems in reverse registration order; the times are kept.
    void cleanup();

    // Takes the first registered system out of the manager and hands its owner to the caller.
    // The Runtime's shut-down keeps the window system (registered first: it owns the window and
    // the OpenGL context) alive this way until entities and caches are gone. Null when empty.
    std::shared_ptr<System> detachFirst();

    std::int64_t timerStart = 0;
    std::unordered_map<std::type_index, float> systemTimes;
    std::unordered_map<std::type_index, std::shared_ptr<System>> systems;
    std::vector<std::type_index> systemOrder;

private:
    std::unordered_map<std::type_index, std::string> systemNames;
};

} // namespace ZORVA::Engine
