#pragma once

#include "components/ActionState.hpp"

#include <typeindex>
#include <unordered_map>

namespace ZORVA::Engine {

// The actions an entity listens to, each with its state. Whoever builds the entity lists the
// actions; the input system only updates the states of actions that are listed.
class InputComponent {
public:
    // Action tag type -> its state. Empty by default.
    std::unordered_map<std::type_index, ActionState> actionStates;
};

} // namespace ZORVA::Engine
