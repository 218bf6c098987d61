/*
 * Acts on two key releases and ignores other events. SDL repeats key-down while a key is held but
 * sends one key-up, so each press acts once.
 */
#include "VisualDebugging/VisualDebuggingInputMapper.hpp"

#include "EventManager.hpp"
#include "Events.hpp"
#include "Logger.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "systems/physics/PhysicsSystem.hpp"

#include <stdexcept>

using namespace ZORVA::Engine;

void VisualDebuggingInputMapper::handleEvent(const SDL_Event& event)
{
    if (event.type != SDL_KEYUP) {
        return;
    }
    if (event.key.keysym.sym == SDLK_ESCAPE) {
        Runtime::getEventManager().event<RuntimeEvents::Quit>().emit();
    } else if (event.key.keysym.sym == SDLK_F8) {
        PhysicsSystem* physics = nullptr;
        // getSystem() reports a missing system by throwing; the return in the handler keeps the
        // null pointer away from toggleDebug().
        try {
            physics = Runtime::getSystemManager().getSystem<PhysicsSystem>();
        } catch (const std::invalid_argument&) {
            ZORVA_LOG_DEBUG("console", "No physics system in use.");
            return;
        }
        physics->toggleDebug();
    }
}
