/*
 * Handles SDL events along two paths. resolve names the action an event belongs to, and
 * updateState folds the event into that action's stored state for a system to read later.
 * handleEvent bypasses the states and emits engine events directly, on key releases only, so a
 * held key does not repeat them. F11 takes both paths.
 */
#include "FPSCameraInputMapper.hpp"

#include "Actions.hpp"

#include "EventManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "SystemManager.hpp"
#include "systems/WindowSystem.hpp"

using namespace ZORVA::Engine;

std::vector<std::type_index> FPSCameraInputMapper::resolve(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // sym is the key's meaning in the current keyboard layout, not its position, so W, A, S
        // and D move with the layout.
        switch (event.key.keysym.sym) {
        case SDLK_a:
            return {typeid(Actions::MoveLeft)};
        case SDLK_d:
            return {typeid(Actions::MoveRight)};
        case SDLK_s:
            return {typeid(Actions::MoveBackward)};
        case SDLK_w:
            return {typeid(Actions::MoveForward)};
        case SDLK_F11:
            return {typeid(Actions::SetFullscreen)};
        case SDLK_LSHIFT:
            return {typeid(Actions::Sprint)};
        default:
            return {};
        }
    case SDL_MOUSEMOTION:
        return {typeid(Actions::MouseMotion)};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return {typeid(Actions::MouseGrab)};
    default:
        return {};
    }
}

ActionState FPSCameraInputMapper::updateState(std::type_index action, ActionState& state, const SDL_Event& event)
{
    const bool down = event.type == SDL_KEYDOWN;
    if (action == typeid(Actions::MouseGrab)) {
        // Press and release each flip it: true while a button is held.
        state["active"] = !getValue<bool>(state, "active");
    } else if (action == typeid(Actions::MouseMotion)) {
        // Summed over the frame until the camera takes them.
        state["delta_x"] = getValue<int>(state, "delta_x") + event.motion.xrel;
        state["delta_y"] = getValue<int>(state, "delta_y") + event.motion.yrel;
        // The position is overwritten, not summed: motions of 3 and -1 add 2 to delta_x, but only
        // the last x remains.
        state["pos_x"] = static_cast<int>(event.motion.x);
        state["pos_y"] = static_cast<int>(event.motion.y);
        state["active"] = true;
    } else if (action == typeid(Actions::MoveForward) || action == typeid(Actions::MoveBackward) ||
               action == typeid(Actions::MoveLeft) || action == typeid(Actions::MoveRight) ||
               action == typeid(Actions::Sprint)) {
        // A held key repeats its press event, which just writes true again; the release writes
        // false.
        state["active"] = down;
    } else if (action == typeid(Actions::SetFullscreen)) {
        state["fullscreen"] = down;
    }
    return state;
}

void FPSCameraInputMapper::handleEvent(const SDL_Event& event)
{
    // The event is a union, so its key member may be read only after the type is known.
    if (event.type != SDL_KEYUP) {
        return;
    }
    if (event.key.keysym.sym == SDLK_ESCAPE) {
        Runtime::getEventManager().event<RuntimeEvents::Quit>().emit();
    } else if (event.key.keysym.sym == SDLK_F11) {
        // Read from the window at each release, so the toggle follows its present state and not a
        // remembered one.
        const bool fullscreen = Runtime::getSystemManager().getSystem<WindowSystem>()->fullscreen;
        Runtime::getEventManager().event<WindowEvents::SetFullscreen>().emit(!fullscreen);
    }
}
