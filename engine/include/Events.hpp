#pragma once
// The engine's event types. Each tag fixes the payload its subscribers receive.

#include "EntityID.hpp"
#include "EventManager.hpp"

#include <cstdint>

namespace ZORVA::Engine {

namespace RuntimeEvents {
    struct Quit : Event<> {};                        // end the frame loop after this frame
    struct EntityAdded : Event<EntityID> {};         // an entity was registered
    struct EntityRemoved : Event<EntityID> {};       // an entity is being removed (still registered)
    struct EntityModified : Event<EntityID> {};      // a registered entity's components changed
} // namespace RuntimeEvents

namespace WindowEvents {
    struct SetResolution : Event<std::uint32_t, std::uint32_t> {}; // width, height in pixels
    struct SetFullscreen : Event<bool> {};
    struct CaptureMouse : Event<bool> {};                          // relative mouse mode on or off
} // namespace WindowEvents

namespace DebugEvents {
    struct ToggleInterface : Event<> {};             // show or hide the timing overlay
} // namespace DebugEvents

namespace RenderEvents {
    struct ReloadShaders : Event<> {};               // recompile the render engine's shaders
} // namespace RenderEvents

} // namespace ZORVA::Engine
