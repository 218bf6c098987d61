#pragma once
// The timing overlay's key: F8 up emits DebugEvents::ToggleInterface. The last of the demo's
// mappers, added once the DebugSystem is registered. No actions.

#include "systems/input/InputMapper.hpp"

class DebugInputMapper : public ZORVA::Engine::InputMapper {
public:
    void handleEvent(const SDL_Event& event) override;
};
