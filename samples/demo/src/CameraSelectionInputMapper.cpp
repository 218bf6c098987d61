/*
 * Turns three key releases into events, so the mapper needs no link to whoever acts on them.
 * Waiting for key-up yields one event per press, however long the key is held.
 */
#include "CameraSelectionInputMapper.hpp"

#include "Runtime.hpp"

using namespace ZORVA::Engine;

void CameraSelectionInputMapper::handleEvent(const SDL_Event& event)
{
    if (event.type != SDL_KEYUP) {
        return;
    }
    EventManager& events = Runtime::getEventManager();
    switch (event.key.keysym.sym) {
    case SDLK_BACKSPACE:
        events.event<CameraEvents::RestartDemo>().emit();
        break;
    case SDLK_SPACE:
        events.event<CameraEvents::ToggleDebugCamera>().emit();
        break;
    case SDLK_F1:
        events.event<CameraEvents::PauseDemo>().emit();
        break;
    default:
        break;
    }
}
