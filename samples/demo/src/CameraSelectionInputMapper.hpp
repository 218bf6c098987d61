#pragma once
// The camera sequence's keys: key-ups of Backspace, Space and F1 become CameraEvents, which the
// CameraSelectionSystem hears (without it they reach nobody). No actions.

#include "EventManager.hpp"
#include "systems/input/InputMapper.hpp"

namespace CameraEvents {
struct RestartDemo : ZORVA::Engine::Event<> {};       // Backspace: every animation from 0, first camera current
struct ToggleDebugCamera : ZORVA::Engine::Event<> {}; // Space: the debug camera's view, or back
struct PauseDemo : ZORVA::Engine::Event<> {};         // F1: stop or resume every animation
} // namespace CameraEvents

class CameraSelectionInputMapper : public ZORVA::Engine::InputMapper {
public:
    void handleEvent(const SDL_Event& event) override;
};
