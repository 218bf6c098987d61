#include "systems/input/InputSystem.hpp"

#include "EntityManager.hpp"
#include "EventManager.hpp"
#include "Events.hpp"
#include "Runtime.hpp"
#include "Signatures.hpp"
#include "components/InputComponent.hpp"

#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <stdexcept>

namespace ZORVA::Engine {

namespace {
    bool isCloseRequest(const SDL_Event& event)
    {
        return event.type == SDL_QUIT ||
               (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
    }
} // namespace

InputSystem::InputSystem()
{
    Runtime::getEntityManager().addSignature<InputSignature>();
}

InputSystem::~InputSystem()
{
    // In list order: the vector's own destruction promises no order.
    for (auto& mapper : inputMappers) {
        mapper.reset();
    }
}

void InputSystem::addInputMapper(std::shared_ptr<InputMapper> mapper)
{
    if (!mapper) {
        throw std::invalid_argument("InputSystem::addInputMapper needs a mapper.");
    }
    inputMappers.push_back(std::move(mapper));
}

void InputSystem::process(std::int64_t frameTime)
{
    (void)frameTime;
    // Without the WindowSystem there is no overlay to feed or to ask.
    const bool overlay = ImGui::GetCurrentContext() != nullptr;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (overlay) {
            ImGui_ImplSDL2_ProcessEvent(&event);
        }
        if (isCloseRequest(event)) {
            Runtime::getEventManager().event<RuntimeEvents::Quit>().emit();
        }
        if (overlay && ImGui::GetIO().WantCaptureMouse) {
            // The overlay keeps the event, but a key or button the mappers saw go down must not
            // stay down in the action states: its release updates them, without the key-up
            // commands of handleEvent.
            if (releasesHeldInput(event)) {
                notePressOrRelease(event);
                dispatch(event, false);
            }
            continue;
        }
        notePressOrRelease(event);
        dispatch(event, true);
    }
}

void InputSystem::dispatch(const SDL_Event& event, bool commands)
{
    SignatureBase* listeners = Runtime::getEntityManager().getEntities<InputSignature>();
    // By index: a mapper's event callbacks may add mappers.
    for (std::size_t index = 0; index < inputMappers.size(); ++index) {
        const std::shared_ptr<InputMapper> mapper = inputMappers[index];
        if (commands) {
            mapper->handleEvent(event);
        }
        const std::vector<std::type_index> actions = mapper->resolve(event);
        for (Entity* entity : listeners->entities) {
            InputComponent* input = entity->component<InputComponent>();
            for (const std::type_index& action : actions) {
                const auto state = input->actionStates.find(action);
                if (state != input->actionStates.end()) {
                    mapper->updateState(action, state->second, event);
                }
            }
        }
    }
}

void InputSystem::notePressOrRelease(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        heldKeys.insert(event.key.keysym.sym);
        break;
    case SDL_KEYUP:
        heldKeys.erase(event.key.keysym.sym);
        break;
    case SDL_MOUSEBUTTONDOWN:
        heldButtons.insert(event.button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        heldButtons.erase(event.button.button);
        break;
    default:
        break;
    }
}

bool InputSystem::releasesHeldInput(const SDL_Event& event) const
{
    if (event.type == SDL_KEYUP) {
        return heldKeys.count(event.key.keysym.sym) != 0;
    }
    if (event.type == SDL_MOUSEBUTTONUP) {
        return heldButtons.count(event.button.button) != 0;
    }
    return false;
}

} // namespace ZORVA::Engine
