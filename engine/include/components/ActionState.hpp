#pragma once
// The state of one action on one entity: named values that input mappers write and game
// systems read. Keys and value types are agreed between the mapper that writes a key and the
// systems that read it (the demo uses bool and int values).

#include "Logger.hpp"

#include <any>
#include <string>
#include <unordered_map>

namespace ZORVA::Engine {

using ActionState = std::unordered_map<std::string, std::any>;

// The value under key as a T. A missing key gives T's zero value (0, false) silently; a value of
// another type, or an empty one, gives the zero value and the warning "Bad any cast".
template <typename T>
T getValue(const ActionState& state, const std::string& key)
{
    const auto found = state.find(key);
    if (found == state.end()) {
        return T{};
    }
    if (const T* value = std::any_cast<T>(&found->second)) {
        return *value;
    }
    ZORVA_LOG_WARN("console", "Bad any cast");
    return T{};
}

} // namespace ZORVA::Engine
