#pragma once
// An input mapper: the application's translation of raw SDL events. The InputSystem owns the
// mappers and hands each event to them in the order they were added: first handleEvent (side
// effects of the raw event, such as emitting events), then resolve (the abstract actions the
// event means) and, for every entity listening to one of those actions, updateState.

#include "components/ActionState.hpp"

#include <SDL2/SDL_events.h>

#include <typeindex>
#include <vector>

namespace ZORVA::Engine {

class InputMapper {
public:
    virtual ~InputMapper() = default;

    // The action tag types this event means, in the mapper's order. Base: none.
    virtual std::vector<std::type_index> resolve(const SDL_Event& event);

    // Updates state (the entity's state for action) in place for this event and returns a copy
    // of it, which the input system discards. Base: leaves the state as it is.
    virtual ActionState updateState(std::type_index action, ActionState& state, const SDL_Event& event);

    // Side effects of the raw event. Every mapper provides its own.
    virtual void handleEvent(const SDL_Event& event) = 0;
};

} // namespace ZORVA::Engine
