/*
 * Runs the registered systems in order, records how long each took, and takes them down in reverse
 * order. The order list and the map of systems share the type as key, so a system leaves both
 * together.
 */
#include "SystemManager.hpp"

#include "Clock.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace ZORVA::Engine {

std::string systemDisplayName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below, which accepts null
    // after a failure.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    return "class " + name;
}

void SystemManager::updateSystems(std::int64_t frameTime)
{
    // By index and up to the size seen now: registering from inside a system appends.
    const std::size_t count = systemOrder.size();
    for (std::size_t index = 0; index < count; ++index) {
        // Copied, because a registration during process() may reallocate the order list.
        const std::type_index type = systemOrder[index];
        timerStart = clockNanoseconds();
        systems.at(type)->process(frameTime);
        // Integer division drops fractions: 2,700,000 ns is recorded as 2 ms, anything below 1 ms
        // as 0.
        const std::int64_t elapsed = (clockNanoseconds() - timerStart) / 1000000;
        systemTimes[type] = static_cast<float>(elapsed);
    }
}

std::unordered_map<std::string, float> SystemManager::getSystemTimes() const
{
    std::unordered_map<std::string, float> times;
    for (const auto& [type, milliseconds] : systemTimes) {
        const auto name = systemNames.find(type);
        times.emplace(name != systemNames.end() ? name->second : std::string(type.name()), milliseconds);
    }
    return times;
}

void SystemManager::cleanup()
{
    for (auto type = systemOrder.rbegin(); type != systemOrder.rend(); ++type) {
        const auto found = systems.find(*type);
        if (found != systems.end()) {
            // Reset in place: the system is destroyed now, in this order, not when the map goes.
            found->second.reset();
        }
    }
    systemOrder.clear();
    systems.clear();
}

std::shared_ptr<System> SystemManager::detachFirst()
{
    if (systemOrder.empty()) {
        return nullptr;
    }
    // Copied before the erase, which would invalidate a reference. Afterwards updateSystems and
    // cleanup no longer reach this system, and the caller holds the manager's share of it.
    const std::type_index first = systemOrder.front();
    systemOrder.erase(systemOrder.begin());
    const auto found = systems.find(first);
    std::shared_ptr<System> system = std::move(found->second);
    systems.erase(found);
    return system;
}

} // namespace ZORVA::Engine
