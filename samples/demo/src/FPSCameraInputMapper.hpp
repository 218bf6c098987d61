#pragma once
// The debug camera's bindings: W, S, A, D, left Shift, F11 and the mouse become action states
// (Actions); key-ups of Esc quit and of F11 switch full screen. The first of the demo's mappers.

#include "systems/input/InputMapper.hpp"

class FPSCameraInputMapper : public ZORVA::Engine::InputMapper {
public:
    // One action or none: keys W, S, A, D, F11, left Shift (down or up), mouse motion, any button.
    std::vector<std::type_index> resolve(const SDL_Event& event) override;
    ZORVA::Engine::ActionState updateState(std::type_index action, ZORVA::Engine::ActionState& state,
                                           const SDL_Event& event) override;
    // Esc up: RuntimeEvents::Quit. F11 up: WindowEvents::SetFullscreen with the window's flag negated.
    void handleEvent(const SDL_Event& event) override;
};
