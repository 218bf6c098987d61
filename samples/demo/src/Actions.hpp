#pragma once
// The demo's actions: tag types that key InputComponent::actionStates. FPSCameraInputMapper
// writes their states, FPSCameraMovementSystem reads them; the debug camera listens to all of
// them but SetFullscreen.

namespace Actions {
struct MoveForward {};   // "active": W is down
struct MoveBackward {};  // "active": S is down
struct MoveLeft {};      // "active": A is down
struct MoveRight {};     // "active": D is down
struct Sprint {};        // "active": left Shift is down
struct SetFullscreen {}; // "fullscreen": F11 is down
struct MouseMotion {};   // "delta_x", "delta_y" summed over the frame, "pos_x", "pos_y", "active"
struct MouseGrab {};     // "active": flipped by every button press and release; "grabbed": the capture sent
} // namespace Actions
