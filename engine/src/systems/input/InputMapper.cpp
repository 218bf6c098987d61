/*
 * Resolves no event to an action and returns the state unchanged, so InputSystem::dispatch finds
 * nothing to update here.
 */
#include "systems/input/InputMapper.hpp"

namespace ZORVA::Engine {

std::vector<std::type_index> InputMapper::resolve(const SDL_Event& event)
{
    (void)event;
    return {};
}

ActionState InputMapper::updateState(std::type_index action, ActionState& state, const SDL_Event& event)
{
    (void)action;
    (void)event;
    return state;
}

} // namespace ZORVA::Engine
