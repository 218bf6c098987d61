#pragma once
// The engine's only reader of SDL's event queue, run second every frame (after the WindowSystem
// has opened the overlay frame). Each event goes to the overlay first; a close request (the
// window's close button, or SDL_QUIT: Ctrl+C in the terminal, the desktop ending the program)
// emits RuntimeEvents::Quit; then, unless the overlay wants the mouse, every input mapper in
// order sees it and updates the ActionStates of the entities of InputSignature.
// Registers InputSignature; owns the mappers added with addInputMapper.

#include "System.hpp"
#include "systems/input/InputMapper.hpp"

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace ZORVA::Engine {

class InputSystem : public System {
public:
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Appends the mapper; a null mapper is refused with std::invalid_argument.
    void addInputMapper(std::shared_ptr<InputMapper> mapper);

    // Drains SDL's event queue (the frame time is not used). An exception from a mapper or an
    // event callback leaves here; the events after it stay queued.
    void process(std::int64_t frameTime) override;

    // In the order they were added; released in that order with the system.
    std::vector<std::shared_ptr<InputMapper>> inputMappers;

private:
    // Every mapper: handleEvent (unless commands is false), resolve, updateState per listener.
    void dispatch(const SDL_Event& event, bool commands);
    // Keeps track of the keys and buttons whose press the mappers saw and not yet the release.
    void notePressOrRelease(const SDL_Event& event);
    bool releasesHeldInput(const SDL_Event& event) const;

    std::unordered_set<SDL_Keycode> heldKeys;
    std::unordered_set<Uint8> heldButtons;
};

} // namespace ZORVA::Engine
