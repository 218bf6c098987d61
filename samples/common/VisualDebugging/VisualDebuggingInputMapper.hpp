#pragma once
// The physics debug lines' key: F8 up switches the PhysicsSystem's debug-line building (a debug
// message when no physics system is registered); Esc up quits. No actions.

#include "systems/input/InputMapper.hpp"

class VisualDebuggingInputMapper : public ZORVA::Engine::InputMapper {
public:
    void handleEvent(const SDL_Event& event) override;
};
