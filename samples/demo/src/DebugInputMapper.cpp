/*
 * Turns the release of F8 into one event, so holding the key down does not repeat it.
 */
#include "DebugInputMapper.hpp"

#include "EventManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"

using namespace ZORVA::Engine;

void DebugInputMapper::handleEvent(const SDL_Event& event)
{
    if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_F8) {
        Runtime::getEventManager().event<DebugEvents::ToggleInterface>().emit();
    }
}
